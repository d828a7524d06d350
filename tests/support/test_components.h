/*
 * Gives tests components whose public fields show what the engine did to them: lifecycle counts,
 * loaded values and references, and the cues received in order. TestHolder also notes during Awake
 * whether its reference had been filled by then, which fixes the order of loading and waking.
 */
#pragma once
// Components the template, scene and animator tests build from data.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"

namespace testing_support {

// Counts its lifecycle calls.
class TestRecorder : public platform::Component {
public:
    int awakes = 0;
    int destroys = 0;
    // Shared by all instances and reset nowhere here, so compare it with a starting value rather
    // than with zero.
    static int live;

protected:
    void Awake() override {
        ++awakes;
        ++live;
    }
    void OnDestroy() override {
        ++destroys;
        --live;
    }
};

// Holds authored values and references to other objects of its template.
class TestHolder : public platform::Component {
public:
    std::string label;
    int count = 0;
    std::vector<float> weights;
    TestRecorder* hand = nullptr;
    platform::Transform* pile = nullptr;
    std::vector<TestRecorder*> all;
    // False also when Awake never ran, not just when hand was still null.
    bool handSeenInAwake = false;

    void LoadFields(platform::FieldReader& r) override {
        r.Field("label", label);
        r.Field("count", count);
        r.Field("weights", weights);
        r.Ref("hand", hand);
        r.Ref("pile", pile);
        r.Refs("all", all);
    }

protected:
    void Awake() override { handSeenInAwake = hand != nullptr; }
};

// Receives animation cues in order.
class TestCueReceiver : public platform::Component {
public:
    std::vector<std::string> calls;

    void OnNamed(std::string s) { calls.push_back("OnNamed(" + s + ")"); }
    // Cuts the six-decimal text to three characters without rounding: 1.5 becomes "1.500000" and
    // is logged as OnValue(1.5), while 12.5 would be logged as OnValue(12.).
    void OnValue(float f) { calls.push_back("OnValue(" + std::to_string(f).substr(0, 3) + ")"); }
    void OnEnd() { calls.push_back("OnEnd"); }
    void OnDone() { calls.push_back("OnDone"); }

    static void RegisterCues(platform::CueTable<TestCueReceiver>& cues) {
        cues.Add("OnNamed", &TestCueReceiver::OnNamed);
        cues.Add("OnValue", &TestCueReceiver::OnValue);
        cues.Add("OnEnd", &TestCueReceiver::OnEnd);
        cues.Add("OnDone", &TestCueReceiver::OnDone);
    }
};

void RegisterTestComponents();

}  // namespace testing_support
