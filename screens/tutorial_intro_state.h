/*
 * Splits the introduction popup into a view, which owns the button, texts, sounds and animation,
 * and a state, which loads that view and is what other code listens to. A continue press travels
 * from the button through the move-out clip to the view's event and on to the state's. The view
 * also reaches a static event, which the game's flow hears without knowing either class.
 */
#pragma once
// The guide's introduction before tutorial game one's first round: two lines
// of text and a continue button; the round starts once the popup has moved
// out.
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Button;
class Text;
}  // namespace platform

namespace hearts {

class TutorialIntroStateView : public UIView {
public:
    // Both trigger names must match the animator's parameters letter for letter, since they are
    // looked up as text.
    static constexpr const char* tutorialMoveInAnimatorTrigger = "tutorialMoveIn";
    static constexpr const char* tutorialMoveOutAnimatorTrigger = "tutorialMoveOut";
    static constexpr const char* introText1Message = "Hi, I'm Zelphie.\nLet's play Hearts!";
    static constexpr const char* introText2Message =
        "I'll grab the cards.\nTry to get the lowest score!";

    // Raised when the move-out clip ends, not at the press, so a listener can count on the popup
    // having left.
    platform::Event<> OnContinueClicked;
    // The game's flow starts the first round when it is raised.
    static platform::Event<>& OnTutorialIntroAnimationEnd();

    void Initialize() override;
    void Uninitialize() override;
    void OnEnabled() override;

    void OnContinueButtonClicked();
    // Cues of the clips.
    void OnTutorialMoveOutAnimationEnd();
    void OnAnimationPlayIntroAudio();
    void OnAnimationPlayOutroAudio();
    static void RegisterCues(platform::CueTable<TutorialIntroStateView>& table);

    platform::Button* ContinueButton() const { return continueButton_; }
    platform::Text* IntroText1() const { return introText1_; }
    platform::Text* IntroText2() const { return introText2_; }
    std::vector<std::string> MissingReferences() const override;
    // Must stay the same text as the name registered in RegisterCues.
    std::vector<std::string> EndCues() const override { return {"OnTutorialMoveOutAnimationEnd"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Button* continueButton_ = nullptr;
    platform::Animator* animator_ = nullptr;
    platform::Text* introText1_ = nullptr;
    platform::Text* introText2_ = nullptr;
    AudioClipData playButtonClickedAudio_;
    AudioClipData dialogueIntroAudio_;
    AudioClipData dialogueOutroAudio_;
    // True from the first continue press until the view is next enabled; further presses in
    // between are ignored.
    bool movingOut_ = false;
    platform::Subscription continueClicked_;
};

class TutorialIntroState : public UIGameObjectState {
public:
    // Carries the same name as the view's event but is a separate one, raised from it by the relay
    // set up in LoadCanvasView.
    platform::Event<> OnContinueClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::TutorialIntroStateView; }
    void LoadCanvasView(bool loadChildren) override;
    TutorialIntroStateView* View() const { return tutorialIntroStateView_; }

private:
    // Null until LoadCanvasView has obtained a view, so callers of View have to test it.
    TutorialIntroStateView* tutorialIntroStateView_ = nullptr;
    platform::Subscription continueClicked_;
};

}  // namespace hearts
