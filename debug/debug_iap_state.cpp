/*
 * Turns clicks on three buttons into three events and holds back table touches while the screen
 * shows. The view raises an event, and the state raises its own event of the same name, so
 * listeners need only the state. The entered flag lasts from entry to exit, which lets hiding lift
 * the block and showing bring it back.
 */
#include "debug/debug_iap_state.h"

#include "debug/debug_view_controls.h"

namespace hearts {

using namespace debug_controls;

void DebugIAPStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("openGoldenHandStoreButton", openGoldenHandStoreButton_);
    reader.Ref("openPointsBlockerStoreButton", openPointsBlockerStoreButton_);
    reader.Ref("openUndoStoreButton", openUndoStoreButton_);
}

std::vector<std::string> DebugIAPStateView::MissingReferences() const {
    return Missing{}
        .Check(openGoldenHandStoreButton_, "openGoldenHandStoreButton")
        .Check(openPointsBlockerStoreButton_, "openPointsBlockerStoreButton")
        .Check(openUndoStoreButton_, "openUndoStoreButton")
        .Names();
}

void DebugIAPStateView::Uninitialize() {
    UIView::Uninitialize();
    // The view can be taken down without an exit, and a block still held then would leave the
    // table dead to touches.
    touchInputManager_.Release();
}

void DebugIAPStateView::OnEnable() {
    // Being enabled before the first entry must not block touches, as the screen is not in use
    // yet.
    if (entered_) {
        touchInputManager_.Block();
    }
}

void DebugIAPStateView::OnDisable() {
    // The entered flag stays set, so OnEnable knows to block again.
    touchInputManager_.Release();
}

void DebugIAPStateView::OnEnter() {
    UIView::OnEnter();
    // Shown from here to the exit: taps on the screen must not reach cards.
    entered_ = true;
    touchInputManager_.Block();
    bindings_.Clear();
    OnClick(bindings_, openGoldenHandStoreButton_, [this]() { OpenGoldenHandStore(); });
    OnClick(bindings_, openPointsBlockerStoreButton_, [this]() { OpenPointsBlockerStore(); });
    OnClick(bindings_, openUndoStoreButton_, [this]() { OpenUndoStore(); });
}

void DebugIAPStateView::OnExit() {
    UIView::OnExit();
    // Cleared so that enabling the view after the exit does not block touches with no screen open.
    entered_ = false;
    touchInputManager_.Release();
    bindings_.Clear();
}

void DebugIAPStateView::OpenGoldenHandStore() {
    Raise(OnGoldenHandStoreClicked);
}

void DebugIAPStateView::OpenPointsBlockerStore() {
    Raise(OnPointsBlockerStoreClicked);
}

void DebugIAPStateView::OpenUndoStore() {
    Raise(OnUndoStoreClicked);
}

void DebugIAPState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugIAPStateView>(debugIAPStateView_, [this](DebugIAPStateView& view) {
        // Links from an earlier load are dropped first, otherwise one click could be raised twice.
        forwards_.Clear();
        forwards_ +=
            view.OnGoldenHandStoreClicked.Add([this]() { Raise(OnGoldenHandStoreClicked); });
        forwards_ +=
            view.OnPointsBlockerStoreClicked.Add([this]() { Raise(OnPointsBlockerStoreClicked); });
        forwards_ += view.OnUndoStoreClicked.Add([this]() { Raise(OnUndoStoreClicked); });
    });
}

}  // namespace hearts
