#pragma once
// Animator model: a controller asset (parameters, states with clips,
// transitions on conditions, an entry state) driving keyframed clips on an
// object and its children, with timed cues that call registered methods of
// components on the animator's own object.
//
// Controller asset:
//   { "parameters": [ {"name": "playIntro", "type": "Bool", "default": false} ],
//     "entry": "Idle",
//     "states": [ {"name": "Idle", "clip": "Clips/Idle" | {inline clip}, "speed": 1} ],
//     "transitions": [ {"from": "Idle" | "Any", "to": "In", "hasExitTime": false,
//                       "exitTime": 1, "conditions": [ {"parameter": "playIntro",
//                       "mode": "If" | "IfNot" | "Greater" | "Less" | "Equals" | "NotEqual",
//                       "threshold": 0} ] } ] }
// Clip asset:
//   { "length": 1.0, "loop": false,
//     "tracks": [ {"path": "Panel/Title", "property": "localPosition.y", "curve": {...}} ],
//     "events": [ {"time": 0.5, "function": "OnFadeInFinished", "string": "x" | "bool": true
//                  | "float": 1.5} ] }
// Properties: localPosition, localScale, localEulerAngles (".x", ".y", ".z" for one axis),
// color (".r" ".g" ".b" ".a"), alpha, active, anchoredPosition (".x", ".y"; UI rect
// transforms), fillAmount (filled UI images).
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"
#include "platform/engine/object_template.h"
#include "platform/io/json.h"

namespace platform {

// Implemented by components whose colour clips may animate (images, texts,
// sprites).
class AnimatedColor {
public:
    virtual ~AnimatedColor() = default;
    virtual glm::vec4 GetAnimatedColor() const = 0;
    virtual void SetAnimatedColor(const glm::vec4& color) = 0;
};

// Implemented by UI rect transforms, whose anchored-position clips move them.
class AnimatedAnchoredPosition {
public:
    virtual ~AnimatedAnchoredPosition() = default;
    virtual glm::vec2 GetAnimatedAnchoredPosition() const = 0;
    virtual void SetAnimatedAnchoredPosition(const glm::vec2& position) = 0;
};

// Implemented by filled UI images, whose fill clips drive them.
class AnimatedFill {
public:
    virtual ~AnimatedFill() = default;
    virtual float GetAnimatedFill() const = 0;
    virtual void SetAnimatedFill(float amount) = 0;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    CueArgument argument;
};

struct AnimationTrack {
    enum class Property {
        LocalPosition,
        LocalScale,
        LocalEulerAngles,
        Color,
        Alpha,
        Active,
        AnchoredPosition,
        FillAmount
    };
    std::string path;
    Property property = Property::LocalPosition;
    int axis = -1;  // -1: every axis, one curve each; else the single axis
    std::vector<AnimationCurve> curves;
};

class AnimationClip {
public:
    static std::shared_ptr<AnimationClip> LoadAsset(const json::Json& data, std::string_view path);
    static std::shared_ptr<AnimationClip> FromJson(const json::Json& data, std::string_view name,
                                                   std::string& error);

    const std::string& Name() const { return name_; }
    float Length() const { return length_; }
    bool Loop() const { return loop_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }
    const std::vector<AnimationTrack>& Tracks() const { return tracks_; }

    // Applies every track at time t to the object and its children.
    void Sample(GameObject& root, float t) const;

private:
    std::string name_;
    float length_ = 0;
    bool loop_ = false;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // "Any" for any state
    std::string to;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source state
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorStateData {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
};

class AnimatorController {
public:
    static std::shared_ptr<AnimatorController> LoadAsset(const json::Json& data,
                                                         std::string_view path);

    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorStateData>& States() const { return states_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    const std::string& Entry() const { return entry_; }
    const AnimatorStateData* FindState(std::string_view name) const;
    const AnimatorParameter* FindParameter(std::string_view name) const;
    // (clip name, cue name) of every event of every state's clip.
    std::vector<std::pair<std::string, std::string>> CueNames() const;

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorStateData> states_;
    std::vector<AnimatorTransition> transitions_;
    std::string entry_;
};

class Animator : public Component {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }
    void SetUpdateMode(UpdateMode mode) { updateMode_ = mode; }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    int PendingTriggerCount() const;

    // Jumps to a state at a normalised time, without transitions.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    const std::string& CurrentStateName() const { return current_; }
    bool IsInState(std::string_view name) const { return current_ == name; }
    // Seconds the current state's clip takes at its speed (0 with no clip).
    float GetCurrentStateLength() const;
    float CurrentStateTime() const { return time_; }
    float NormalizedTime() const;

    // One animation step; the engine calls it after the routines.
    void Advance();

    void LoadFields(FieldReader& reader) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ResetToDefaults();
    void EnterState(const std::string& name, float time);
    bool Holds(const AnimatorCondition& c) const;
    void FireEvents(float from, float to, bool includeFrom);
    float* Value(std::string_view name);
    const float* Value(std::string_view name) const;

    std::shared_ptr<const AnimatorController> controller_;
    UpdateMode updateMode_ = UpdateMode::Normal;
    std::unordered_map<std::string, float> values_;
    std::string current_;
    float time_ = 0;
    bool freshState_ = true;
    bool registered_ = false;
};

// Registers the engine's own component types (Animator and the UI toolkit's);
// every engine does this when it is made.
void RegisterPlatformComponents();

}  // namespace platform
