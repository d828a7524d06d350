/*
 * Declares two popups, each split into a view, which holds the scene references and button
 * handlers, and a state, which loads that view and carries a closing notice of its own. Player
 * input enters at the view, while outside code works through the state. A state's view pointer
 * starts out null, so callers of View() have to allow for null until LoadCanvasView has run.
 */
#pragma once
// The two popups of the popup machine built here: the rate-us popup, which
// records every answer in the device preferences, and the connection popup,
// which shows the back end's retrying, failure and spinner forms.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/playfab_bridge.h"
#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace hearts {

// One header, one body and two buttons serve all three screens, so currentScreen_ is what tells
// which question a press answers.
class RateUsStateView : public UIView {
public:
    enum class RateUsScreen { Initial = 0, Positive = 1, Negative = 2 };
    // Both strings are animator trigger names and have to match the animator's own spelling; the
    // compiler cannot check them.
    static constexpr const char* nextScreenAppearTrigger = "NextScreen";
    static constexpr const char* moveOutTrigger = "MoveOut";

    platform::Event<> OnClosingPopup;

    void Initialize() override;
    void OnEnter() override;
    void Uninitialize() override;

    void OnPositiveButtonClicked();
    void OnNegativeButtonClicked();
    void OnRated();
    void OnSurveyTaken();
    void OnRatingDismissed();
    void OnSurveyDismissed();
    void OpenURL(const std::string& url);
    // Cue: the end of the move-out.
    void OnMovedOut();
    static void RegisterCues(platform::CueTable<RateUsStateView>& table);

    RateUsScreen CurrentScreen() const { return currentScreen_; }
    std::vector<std::string> MissingReferences() const override;
    // The cue named here has to be spelled as it is registered in RegisterCues.
    std::vector<std::string> EndCues() const override { return {"OnMovedOut"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void ShowScreen(RateUsScreen screen);
    void Dismiss();
    void SetTrigger(const char* trigger);

    // Scene objects borrowed through raw pointers: they start out null and are not owned by the
    // view.
    platform::Text* headerText_ = nullptr;
    platform::Text* bodyText_ = nullptr;
    platform::Button* positiveButton_ = nullptr;
    platform::Text* positiveButtonText_ = nullptr;
    platform::Button* negativeButton_ = nullptr;
    platform::Text* negativeButtonText_ = nullptr;
    platform::Animator* animator_ = nullptr;
    AudioClipData positiveButtonClickAudio_;
    AudioClipData negativeButtonClickAudio_;
    std::string reviewURL_;
    std::string surveyURL_;
    RateUsScreen currentScreen_ = RateUsScreen::Initial;
    // Gathers the button subscriptions so that they can be dropped together.
    platform::SubscriptionSet buttons_;
};

class RateUsState : public UIGameObjectState {
public:
    platform::Event<> OnClosingPopup;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::RateUsStateView; }
    void LoadCanvasView(bool loadChildren) override;
    RateUsStateView* View() const { return rateUsStateView_; }

private:
    RateUsStateView* rateUsStateView_ = nullptr;
    platform::Subscription closing_;
};

class ConnectionStateView : public UIView {
public:
    // A plain std::function holds one callback: assigning another replaces the first, and calling
    // it while empty throws, so it has to be tested first.
    std::function<void()> OnClosingPopup;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnExit() override;

    void ShowConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                             const std::string& title, const std::string& message,
                             std::function<void(bool)> onUserSubmit);
    void OnCancelClicked();
    void OnRetryClicked();

    std::optional<ConnectionPopupType> CurrentPopupType() const { return currentPopupType_; }
    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    // Takes the choice and its click sound together, so that cancel and retry can share one path.
    void Answer(bool retry, const AudioClipData& click);

    platform::GameObject* retryingObject_ = nullptr;
    platform::GameObject* failureObject_ = nullptr;
    platform::Button* failureCancelButton_ = nullptr;
    platform::Button* failureRetryButton_ = nullptr;
    platform::GameObject* spinnerObject_ = nullptr;
    platform::Text* debugActionTitleText_ = nullptr;
    platform::Text* debugActionDetailsText_ = nullptr;
    AudioClipData failureAppearAudio_;
    AudioClipData failureCancelClickAudio_;
    AudioClipData failureRetryClickAudio_;
    AudioClipData retryingAudio_;
    // Empty while no popup type is set, a condition that ConnectionPopupType itself need not have
    // a value for.
    std::optional<ConnectionPopupType> currentPopupType_;
    // Kept as a member because the player answers by a later button press, after
    // ShowConnectionPopup has returned.
    std::function<void(bool)> onUserSubmit_;
    platform::SubscriptionSet buttons_;
};

class ConnectionState : public UIGameObjectState {
public:
    std::function<void()> OnClosingPopup;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::ConnectionStateView; }
    void LoadCanvasView(bool loadChildren) override;
    // Has the same parameters as the view's method, so callers can ask for the popup without
    // holding the view.
    void ShowConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                             const std::string& title, const std::string& message,
                             std::function<void(bool)> onUserSubmit);
    ConnectionStateView* View() const { return connectionStateView_; }

private:
    ConnectionStateView* connectionStateView_ = nullptr;
};

}  // namespace hearts
