/*
 * Restarts animator triggers and turns a named animation cue into a callback: the cue table ties
 * the name to a button method, which runs the callback last set on the button.
 */
#include "foundation/animation_utils.h"

#include "foundation/prefab_manager.h"
#include "platform/engine/object_template.h"

namespace hearts {

void AnimatorExtensions::ResetAndSetTrigger(platform::Animator& animator,
                                            std::string_view triggerID) {
    animator.ResetTrigger(triggerID);
    animator.SetTrigger(triggerID);
}

void AnimationCallbackButton::OnButtonClickedAnimationEnd() {
    // The callback is optional; with none set, the cue passes without effect.
    if (onAnimationComplete_) {
        onAnimationComplete_();
    }
}

void AnimationCallbackButton::RegisterCues(platform::CueTable<AnimationCallbackButton>& cues) {
    cues.Add("OnButtonClickedAnimationEnd", &AnimationCallbackButton::OnButtonClickedAnimationEnd);
}

void RegisterFoundationComponents() {
    platform::ComponentRegistry::Register<PrefabManager>("PrefabManager");
    platform::ComponentRegistry::Register<AnimationCallbackButton>("AnimationCallbackButton");
}

}  // namespace hearts
