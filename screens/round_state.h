/*
 * Declares the banner view, which listens for the round-start check, and the state that loads it
 * and repeats its two events. The view's work is split between that check, which starts the
 * animation, and the animation cues, which finish it.
 */
#pragma once
// The round banner: "Round N" at the start of every round of a played game;
// when its animation reaches the deal it lets the round state deal.
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Text;
}  // namespace platform

namespace hearts {

class RoundStateView : public UIView {
public:
    // A bool and not a trigger: it is set when the banner starts and has to be cleared again by
    // ProceedToDeal().
    static constexpr const char* newRoundAnimatorBool = "newRound";
    // The round number fills {0}, so 3 gives Round 3.
    static constexpr const char* roundTitleText = "Round {0}";

    platform::Event<> OnRoundAnimationEnd;
    platform::Event<> OnShowRound;

    void Initialize() override;
    void Uninitialize() override;

    // Animation cues.
    void OnRoundTextAnimationStart();
    void ProceedToDeal();
    static void RegisterCues(platform::CueTable<RoundStateView>& table);

    platform::Text* RoundText() const { return roundText_; }
    std::vector<std::string> MissingReferences() const override;
    // Names the cue that releases the deal. The text must stay equal to the one given in
    // RegisterCues().
    std::vector<std::string> EndCues() const override { return {"ProceedToDeal"}; }
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnDestroy() override;

private:
    void OnRoundStartCheck(bool show, int round);

    platform::Text* roundText_ = nullptr;
    platform::Animator* animator_ = nullptr;
    AudioClipData roundTextAudio_;
    // Ties the view to the game's event and is reset both on Uninitialize() and on destruction.
    platform::Subscription roundStartCheck_;
};

class RoundState : public UIGameObjectState {
public:
    platform::Event<> OnShowRound;
    platform::Event<> OnRoundAnimationEnd;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::RoundStateView; }
    void LoadCanvasView(bool loadChildren) override;
    RoundStateView* View() const { return roundStateView_; }

private:
    RoundStateView* roundStateView_ = nullptr;
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
