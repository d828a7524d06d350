/*
 * Runs the introduction popup from its move-in to the moment the game may go on. Enabling the view
 * fills in the texts and triggers the move-in; the continue button triggers the move-out; and the
 * cue at the end of that clip raises the events others wait for. The button press itself therefore
 * announces nothing outside the view. The state loads the view and repeats its continue event as
 * its own.
 */
#include "screens/tutorial_intro_state.h"

#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "game/hearts_states.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"
#include "screens/tutorial_support.h"
#include "services/analytics_manager.h"

namespace hearts {

using view_helpers::Play;
// Returns a reference to the game's event and not a copy, so raising it here reaches listeners
// that know only GameHeartsState.
platform::Event<>& TutorialIntroStateView::OnTutorialIntroAnimationEnd() {
    // The game's flow state owns the event: the game cannot name the screens.
    return GameHeartsState::OnTutorialIntroAnimationEnd();
}

void TutorialIntroStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("continueButton", continueButton_);
    reader.Ref("animator", animator_);
    reader.Ref("introText1", introText1_);
    reader.Ref("introText2", introText2_);
    reader.Field("playButtonClickedAudio", playButtonClickedAudio_);
    reader.Field("dialogueIntroAudio", dialogueIntroAudio_);
    reader.Field("dialogueOutroAudio", dialogueOutroAudio_);
}

std::vector<std::string> TutorialIntroStateView::MissingReferences() const {
    std::vector<std::string> missing;
    if (continueButton_ == nullptr) {
        missing.emplace_back("continueButton");
    }
    if (animator_ == nullptr) {
        missing.emplace_back("animator");
    }
    if (introText1_ == nullptr) {
        missing.emplace_back("introText1");
    }
    if (introText2_ == nullptr) {
        missing.emplace_back("introText2");
    }
    return missing;
}

// Ties the names used by the animation clips to methods. A name that differs from the clip's text
// would leave its method uncalled, and the end cue's name is repeated in EndCues.
void TutorialIntroStateView::RegisterCues(platform::CueTable<TutorialIntroStateView>& table) {
    table.Add("OnTutorialMoveOutAnimationEnd",
              &TutorialIntroStateView::OnTutorialMoveOutAnimationEnd);
    table.Add("OnAnimationPlayIntroAudio", &TutorialIntroStateView::OnAnimationPlayIntroAudio);
    table.Add("OnAnimationPlayOutroAudio", &TutorialIntroStateView::OnAnimationPlayOutroAudio);
}

void TutorialIntroStateView::Initialize() {
    // Drops the old listener before the button is tested, so a view without a button holds no
    // stale subscription.
    continueClicked_.Reset();
    if (continueButton_ != nullptr) {
        continueClicked_ =
            continueButton_->AddClickListener([this]() { OnContinueButtonClicked(); });
    }
}

void TutorialIntroStateView::Uninitialize() {
    continueClicked_.Reset();
}

void TutorialIntroStateView::OnEnabled() {
    // The view can be enabled more than once. Without this reset, a second showing would ignore
    // the continue button, because movingOut_ is still true from the first.
    movingOut_ = false;
    if (introText1_ != nullptr) {
        // The text passes through the placeholder replacement, which returns it unchanged when no
        // game is running.
        introText1_->SetText(FormatTutorialMessage(introText1Message));
    }
    if (introText2_ != nullptr) {
        introText2_->SetText(FormatTutorialMessage(introText2Message));
    }
    if (animator_ != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*animator_, tutorialMoveInAnimatorTrigger);
    }
    AnalyticsManager::LogFTUECharacterIntro();
    AnalyticsManager::LogFTUELoadComplete();
}

void TutorialIntroStateView::OnContinueButtonClicked() {
    // A second press while the popup leaves would restart its move-out.
    if (movingOut_) {
        return;
    }
    // Set before the sound and the trigger, and cleared only by the next OnEnabled, so one showing
    // moves out once.
    movingOut_ = true;
    Play(playButtonClickedAudio_);
    if (animator_ != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*animator_, tutorialMoveOutAnimatorTrigger);
    }
}

void TutorialIntroStateView::OnTutorialMoveOutAnimationEnd() {
    // The state's listeners hear of the continue first, and the game's flow is told afterwards. A
    // listener that must act before the game moves on belongs on OnContinueClicked.
    if (OnContinueClicked.HasListeners()) {
        OnContinueClicked.Invoke();
    }
    if (OnTutorialIntroAnimationEnd().HasListeners()) {
        OnTutorialIntroAnimationEnd().Invoke();
    }
}

void TutorialIntroStateView::OnAnimationPlayIntroAudio() {
    Play(dialogueIntroAudio_);
}

void TutorialIntroStateView::OnAnimationPlayOutroAudio() {
    Play(dialogueOutroAudio_);
}

void TutorialIntroState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<TutorialIntroStateView>(tutorialIntroStateView_, [this](TutorialIntroStateView& view) {
        // Passes the view's event on as the state's own, so others can subscribe to the state
        // before a view exists. Keeping the subscription in a member keeps the relay in place
        // after this callback returns.
        continueClicked_ = view.OnContinueClicked.Add([this]() {
            if (OnContinueClicked.HasListeners()) {
                OnContinueClicked.Invoke();
            }
        });
    });
}

}  // namespace hearts
