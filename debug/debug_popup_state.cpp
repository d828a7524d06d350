/*
 * Turns the developer's button clicks into popup requests by two routes. The loading and fail
 * buttons raise the back end's connection popup event directly and start a countdown, after which
 * Update hides the popup again. The other three clicks travel as events from the view to the
 * state, which raises its own events of the same names for outside listeners.
 */
#include "debug/debug_popup_state.h"

#include "backend/backend_manager.h"
#include "debug/debug_view_controls.h"

namespace hearts {

using namespace debug_controls;

namespace {

// Showing and hiding share this one event. The last argument is an empty function, so no answer
// comes back to this screen.
void SetConnectionPopup(bool visible, ConnectionPopupType type) {
    Raise(BackendManager::OnSetConnectionPopup(), visible, type,
          std::string(DebugPopupStateView::connectionPopupTitle), std::string(),
          std::function<void(bool)>());
}

}  // namespace

void DebugPopupStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("loadingButton", loadingButton_);
    reader.Ref("failButton", failButton_);
    reader.Ref("rateUsButton", rateUsButton_);
    reader.Ref("unlockGoldenHandButton", unlockGoldenHandButton_);
    reader.Ref("unlockPointsBlockerButton", unlockPointsBlockerButton_);
}

std::vector<std::string> DebugPopupStateView::MissingReferences() const {
    return Missing{}
        .Check(loadingButton_, "loadingButton")
        .Check(failButton_, "failButton")
        .Check(rateUsButton_, "rateUsButton")
        .Check(unlockGoldenHandButton_, "unlockGoldenHandButton")
        .Check(unlockPointsBlockerButton_, "unlockPointsBlockerButton")
        .Names();
}

void DebugPopupStateView::OnEnter() {
    UIView::OnEnter();
    // Buttons are bound on each entry and released in OnExit; clearing first prevents double
    // handlers if OnEnter runs twice in a row.
    bindings_.Clear();
    OnClick(bindings_, loadingButton_, [this]() { OnLoadingButtonClicked(); });
    OnClick(bindings_, failButton_, [this]() { OnFailButtonClicked(); });
    OnClick(bindings_, rateUsButton_, [this]() { OnRateUsButtonClicked(); });
    OnClick(bindings_, unlockGoldenHandButton_, [this]() { OnUnlockGoldenHandButtonClicked(); });
    OnClick(bindings_, unlockPointsBlockerButton_,
            [this]() { OnUnlockPointsBlockerButtonClicked(); });
}

void DebugPopupStateView::OnExit() {
    UIView::OnExit();
    bindings_.Clear();
}

void DebugPopupStateView::OnLoadingButtonClicked() {
    // Only starts the countdown and does not reset the elapsed time. A fail click two seconds
    // after a loading click changes the popup, which then hides one second later.
    connectionPopupTimerStart_ = true;
    SetConnectionPopup(true, ConnectionPopupType::Spinner);
}

void DebugPopupStateView::OnFailButtonClicked() {
    connectionPopupTimerStart_ = true;
    SetConnectionPopup(true, ConnectionPopupType::Retrying);
}

void DebugPopupStateView::Update(float deltaTime) {
    if (!connectionPopupTimerStart_) {
        return;
    }
    connectionPopupTimer_ += deltaTime;
    if (connectionPopupTimer_ >= connectionPopupWaitTime) {
        // Back to zero so that the next click gets the full three seconds.
        connectionPopupTimer_ = 0.0f;
        connectionPopupTimerStart_ = false;
        SetConnectionPopup(false, ConnectionPopupType::Spinner);
    }
}

void DebugPopupStateView::OnRateUsButtonClicked() {
    Raise(OnRateUsClicked);
}

void DebugPopupStateView::OnUnlockGoldenHandButtonClicked() {
    Raise(OnUnlockGoldenHandClicked);
}

void DebugPopupStateView::OnUnlockPointsBlockerButtonClicked() {
    Raise(OnUnlockPointsBlockerClicked);
}

void DebugPopupState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugPopupStateView>(debugPopupStateView_, [this](DebugPopupStateView& view) {
        // Drops the links to an earlier view before tying the state's events to the new one.
        forwards_.Clear();
        forwards_ += view.OnRateUsClicked.Add([this]() { Raise(OnRateUsClicked); });
        forwards_ +=
            view.OnUnlockGoldenHandClicked.Add([this]() { Raise(OnUnlockGoldenHandClicked); });
        forwards_ += view.OnUnlockPointsBlockerClicked.Add(
            [this]() { Raise(OnUnlockPointsBlockerClicked); });
    });
}

}  // namespace hearts
