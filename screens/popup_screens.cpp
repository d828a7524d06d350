/*
 * Runs two popups: one asks whether the player likes the game and leads on to a rating or a
 * survey, the other shows connection trouble and reports whether to retry. The rating view keeps
 * its current screen, and that decides what its two buttons do; it closes only after its move-out
 * animation gives a cue. The connection view switches between three forms and hands the player's
 * answer to the callback from the latest call. Each state class loads its view and passes the
 * closing event outward.
 */
#include "screens/popup_screens.h"

#include "foundation/audio_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/hearts_player_prefs.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"
#include "services/analytics_manager.h"

namespace hearts {

using view_helpers::Play;
using view_helpers::Require;
using view_helpers::SetText;
using view_helpers::Stop;

namespace {

// Holds pointers to string literals, which live as long as the program, so it can be returned by
// value.
struct ScreenTexts {
    const char* header;
    const char* body;
    const char* positive;
    const char* negative;
};

ScreenTexts TextsOf(RateUsStateView::RateUsScreen screen) {
    switch (screen) {
        case RateUsStateView::RateUsScreen::Positive:
            return {"Thank You", "Rate this game so we can keep free updates coming!", "Rate",
                    "Later"};
        case RateUsStateView::RateUsScreen::Negative:
            return {"Help Us Improve", "", "Take Survey", "Later"};
        // Covers the initial screen. Screens without a body return an empty text, which overwrites
        // the one from the screen before.
        default:
            return {"Love Hearts Lumaris?", "", "Yes", "No"};
    }
}

}  // namespace

// ---- rate us ----

void RateUsStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("headerText", headerText_);
    reader.Ref("bodyText", bodyText_);
    reader.Ref("positiveButton", positiveButton_);
    reader.Ref("positiveButtonText", positiveButtonText_);
    reader.Ref("negativeButton", negativeButton_);
    reader.Ref("negativeButtonText", negativeButtonText_);
    reader.Ref("animator", animator_);
    reader.Field("positiveButtonClickAudio", positiveButtonClickAudio_);
    reader.Field("negativeButtonClickAudio", negativeButtonClickAudio_);
    reader.Field("reviewURL", reviewURL_);
    reader.Field("surveyURL", surveyURL_);
}

// The click sounds and the two URLs are not checked, only the widgets and the animator.
std::vector<std::string> RateUsStateView::MissingReferences() const {
    std::vector<std::string> missing;
    Require(missing, headerText_, "headerText");
    Require(missing, bodyText_, "bodyText");
    Require(missing, positiveButton_, "positiveButton");
    Require(missing, positiveButtonText_, "positiveButtonText");
    Require(missing, negativeButton_, "negativeButton");
    Require(missing, negativeButtonText_, "negativeButtonText");
    Require(missing, animator_, "animator");
    return missing;
}

// The move-out animation has to fire this cue, or the closing event is never raised.
void RateUsStateView::RegisterCues(platform::CueTable<RateUsStateView>& table) {
    table.Add("OnMovedOut", &RateUsStateView::OnMovedOut);
}

// The buttons stay wired until Uninitialize, across repeated showings; clearing first keeps a
// second call from doubling the listeners.
void RateUsStateView::Initialize() {
    buttons_.Clear();
    if (positiveButton_ != nullptr) {
        buttons_ += positiveButton_->AddClickListener([this]() { OnPositiveButtonClicked(); });
    }
    if (negativeButton_ != nullptr) {
        buttons_ += negativeButton_->AddClickListener([this]() { OnNegativeButtonClicked(); });
    }
}

void RateUsStateView::Uninitialize() {
    buttons_.Clear();
}

void RateUsStateView::OnEnter() {
    ShowScreen(RateUsScreen::Initial);
}

// Changes the texts and the remembered screen together, so the button labels match what the click
// handlers will do.
void RateUsStateView::ShowScreen(RateUsScreen screen) {
    const ScreenTexts texts = TextsOf(screen);
    currentScreen_ = screen;
    SetText(headerText_, texts.header);
    SetText(bodyText_, texts.body);
    SetText(positiveButtonText_, texts.positive);
    SetText(negativeButtonText_, texts.negative);
}

void RateUsStateView::SetTrigger(const char* trigger) {
    if (animator_ != nullptr) {
        // Clears a request of the same name that is still pending before making a new one.
        animator_->ResetTrigger(trigger);
        animator_->SetTrigger(trigger);
    }
}

// A yes on the first screen leads to the rating request. On the two later screens this button
// records the choice, opens the matching page and closes the popup.
void RateUsStateView::OnPositiveButtonClicked() {
    Play(positiveButtonClickAudio_);
    switch (currentScreen_) {
        case RateUsScreen::Initial:
            ShowScreen(RateUsScreen::Positive);
            SetTrigger(nextScreenAppearTrigger);
            break;
        case RateUsScreen::Positive:
            // Stored before the page opens, because opening it can take the player out of the app.
            // What is recorded is the press, not a rating actually given.
            OnRated();
            platform::Application::OpenURL(reviewURL_);
            Dismiss();
            break;
        case RateUsScreen::Negative:
            OnSurveyTaken();
            platform::Application::OpenURL(surveyURL_);
            Dismiss();
            break;
    }
}

void RateUsStateView::OnNegativeButtonClicked() {
    Play(negativeButtonClickAudio_);
    switch (currentScreen_) {
        case RateUsScreen::Initial:
            // The dislike is stored at the first No, so it stands even if the survey is then
            // declined.
            HeartsPlayerPrefs::SetHasDisliked(true);
            ShowScreen(RateUsScreen::Negative);
            SetTrigger(nextScreenAppearTrigger);
            break;
        case RateUsScreen::Positive:
            OnRatingDismissed();
            Dismiss();
            break;
        case RateUsScreen::Negative:
            OnSurveyDismissed();
            Dismiss();
            break;
    }
}

void RateUsStateView::OnRated() {
    HeartsPlayerPrefs::SetHasRated(true);
}

void RateUsStateView::OnSurveyTaken() {
    HeartsPlayerPrefs::SetHasTakenSurvey(true);
}

void RateUsStateView::OnRatingDismissed() {
    // A count, not a flag like the others: each Later on the rating screen adds one, so 2 becomes
    // 3.
    HeartsPlayerPrefs::SetDeclinedToRateCount(HeartsPlayerPrefs::DeclinedToRateCount() + 1);
}

void RateUsStateView::OnSurveyDismissed() {
    HeartsPlayerPrefs::SetHasDeclinedSurvey(true);
}

// Opens the given page and closes the popup without recording a choice.
void RateUsStateView::OpenURL(const std::string& url) {
    platform::Application::OpenURL(url);
    Dismiss();
}

// Only starts the move-out; OnMovedOut raises the closing event when the animation is done.
void RateUsStateView::Dismiss() {
    SetTrigger(moveOutTrigger);
}

void RateUsStateView::OnMovedOut() {
    // Goes back to the first question while the popup is out of view and before listeners hear of
    // the closing.
    ShowScreen(RateUsScreen::Initial);
    if (OnClosingPopup.HasListeners()) {
        OnClosingPopup.Invoke();
    }
}

void RateUsState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<RateUsStateView>(rateUsStateView_, [this](RateUsStateView& view) {
        // Assigning replaces the subscription from an earlier load, so the event is relayed once.
        closing_ = view.OnClosingPopup.Add([this]() {
            if (OnClosingPopup.HasListeners()) {
                OnClosingPopup.Invoke();
            }
        });
    });
}

// ---- connection ----

void ConnectionStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("retryingObject", retryingObject_);
    reader.Ref("failureObject", failureObject_);
    reader.Ref("failureCancelButton", failureCancelButton_);
    reader.Ref("failureRetryButton", failureRetryButton_);
    reader.Ref("spinnerObject", spinnerObject_);
    reader.Ref("debugActionTitleText", debugActionTitleText_);
    reader.Ref("debugActionDetailsText", debugActionDetailsText_);
    reader.Field("failureAppearAudio", failureAppearAudio_);
    reader.Field("failureCancelClickAudio", failureCancelClickAudio_);
    reader.Field("failureRetryClickAudio", failureRetryClickAudio_);
    reader.Field("retryingAudio", retryingAudio_);
}

// All seven widgets are required, the debug texts included; the sounds are not checked.
std::vector<std::string> ConnectionStateView::MissingReferences() const {
    std::vector<std::string> missing;
    Require(missing, retryingObject_, "retryingObject");
    Require(missing, failureObject_, "failureObject");
    Require(missing, failureCancelButton_, "failureCancelButton");
    Require(missing, failureRetryButton_, "failureRetryButton");
    Require(missing, spinnerObject_, "spinnerObject");
    Require(missing, debugActionTitleText_, "debugActionTitleText");
    Require(missing, debugActionDetailsText_, "debugActionDetailsText");
    return missing;
}

void ConnectionStateView::ShowConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                                              const std::string& title, const std::string& message,
                                              std::function<void(bool)> onUserSubmit) {
    // Replaced on each call, even when the form stays the same, so only the latest caller gets the
    // answer. An empty function is allowed.
    onUserSubmit_ = std::move(onUserSubmit);
    SetText(debugActionTitleText_, title);
    SetText(debugActionDetailsText_, message);
    // Repeating the current type leaves the form and its sound alone. Two Retrying calls in a row
    // play the sound once, but the texts, the callback and the analytics entry are still renewed.
    if (!currentPopupType_ || *currentPopupType_ != popupType) {
        currentPopupType_ = popupType;
        // All forms go off first, so that at most one shows after the switch.
        for (platform::GameObject* form : {retryingObject_, failureObject_, spinnerObject_}) {
            if (form != nullptr) {
                form->SetActive(false);
            }
        }
        switch (popupType) {
            case ConnectionPopupType::Spinner:
                // Visibility decides only whether the sound plays; the spinner is activated either
                // way.
                if (isVisible) {
                    Play(retryingAudio_);
                }
                if (spinnerObject_ != nullptr) {
                    spinnerObject_->SetActive(true);
                }
                break;
            case ConnectionPopupType::Failure:
                // Unlike the other two forms, the failure sound ignores isVisible.
                Play(failureAppearAudio_);
                if (failureObject_ != nullptr) {
                    failureObject_->SetActive(true);
                }
                break;
            case ConnectionPopupType::Retrying:
                if (isVisible) {
                    Play(retryingAudio_);
                }
                if (retryingObject_ != nullptr) {
                    retryingObject_->SetActive(true);
                }
                break;
            default:
                // All forms stay hidden here. The type is already remembered, so repeating the
                // same bad value does not log the error again.
                DebugLogger::LogError("Invalid Connection Popup Type: " +
                                      std::to_string(static_cast<int>(popupType)));
                break;
        }
    }
    // Outside the type check, so every call is logged, repeats and invisible ones too.
    AnalyticsManager::LogOfflineDialogShown(popupType, title);
}

void ConnectionStateView::OnEnabled() {
    buttons_.Clear();
    if (failureCancelButton_ != nullptr) {
        buttons_ += failureCancelButton_->AddClickListener([this]() { OnCancelClicked(); });
    }
    if (failureRetryButton_ != nullptr) {
        buttons_ += failureRetryButton_->AddClickListener([this]() { OnRetryClicked(); });
    }
}

void ConnectionStateView::OnDisabled() {
    // The retrying sound may still be playing when the popup is hidden; the buttons answer only
    // while the view is enabled.
    Stop(retryingAudio_);
    buttons_.Clear();
}

void ConnectionStateView::OnExit() {
    // Drops the callback without calling it, which also releases whatever it captured.
    onUserSubmit_ = nullptr;
    for (platform::GameObject* form : {retryingObject_, failureObject_, spinnerObject_}) {
        if (form != nullptr) {
            form->SetActive(false);
        }
    }
    // Forgetting the type makes the next call activate its form again, even if it is the same one;
    // otherwise the popup would come back with every form hidden.
    currentPopupType_.reset();
}

void ConnectionStateView::OnCancelClicked() {
    Answer(false, failureCancelClickAudio_);
}

void ConnectionStateView::OnRetryClicked() {
    Answer(true, failureRetryClickAudio_);
}

// Order matters here: the callback is copied first, then the popup closes, then the copy is
// called. OnExit clears onUserSubmit_, so reading the member after the closing event could find it
// empty.
void ConnectionStateView::Answer(bool retry, const AudioClipData& click) {
    Play(click);
    // The closing event may exit this view; the answer must still arrive.
    auto answer = onUserSubmit_;
    // Calling an empty std::function throws, so both functions are tested first.
    if (OnClosingPopup) {
        OnClosingPopup();
    }
    if (answer) {
        answer(retry);
    }
}

void ConnectionState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<ConnectionStateView>(connectionStateView_, [this](ConnectionStateView& view) {
        // A single function slot, not an event: a new load overwrites the old handler.
        view.OnClosingPopup = [this]() {
            if (OnClosingPopup) {
                OnClosingPopup();
            }
        };
    });
}

void ConnectionState::ShowConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                                          const std::string& title, const std::string& message,
                                          std::function<void(bool)> onUserSubmit) {
    // Without a loaded view the call does nothing, and onUserSubmit is not called.
    if (connectionStateView_ != nullptr) {
        connectionStateView_->ShowConnectionPopup(isVisible, popupType, title, message,
                                                  std::move(onUserSubmit));
    }
}

}  // namespace hearts
