#pragma once
// Small helpers around animation: restarting a trigger, and a button that
// reports the end of its press animation.
#include <functional>
#include <string_view>

#include "platform/engine/animator.h"
#include "platform/engine/component.h"

namespace hearts {

struct AnimatorExtensions {
    // Clears a trigger left pending by an earlier call before setting it, so
    // one call always leaves exactly one pending trigger.
    static void ResetAndSetTrigger(platform::Animator& animator, std::string_view triggerID);
};

class AnimationCallbackButton : public platform::Component {
public:
    const std::function<void()>& OnAnimationComplete() const { return onAnimationComplete_; }
    void SetOnAnimationComplete(std::function<void()> callback) {
        onAnimationComplete_ = std::move(callback);
    }

    // Cue at the end of the press animation.
    void OnButtonClickedAnimationEnd();

    static void RegisterCues(platform::CueTable<AnimationCallbackButton>& cues);

private:
    std::function<void()> onAnimationComplete_;
};

// Registers the foundation's component types with the template registry.
void RegisterFoundationComponents();

}  // namespace hearts
