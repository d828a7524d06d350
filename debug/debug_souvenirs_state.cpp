/*
 * Turns button presses on the souvenirs screen into debug calls on the back end. The state loads
 * the view, the template fills in its buttons, and entering the view binds one handler to each
 * button until exit. Every handler first asks for a ready back end, and those that act on a named
 * location also need a current location id. Alongside this, the view holds a touch blocker whose
 * state follows both entry and exit and the enabling and disabling of the view.
 */
#include "debug/debug_souvenirs_state.h"

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "debug/debug_view_controls.h"
#include "meta/locations.h"

namespace hearts {

using namespace debug_controls;

namespace {

// Returns null both when there is no manager and when it has not finished initializing, so one
// null test in each handler covers both cases and the press does nothing.
BackendManager* ReadySouvenirBackend() {
    auto* backend = BackendManager::Instance();
    return backend != nullptr && backend->Initialized() ? backend : nullptr;
}

// The location being played, read at the press.
std::string CurrentLocationID() {
    // An empty string stands for "no location": no manager, or a manager without current data. The
    // three handlers that pass an id check for it and send nothing.
    auto* locations = LocationsManager::Instance();
    const LocationData* current = locations != nullptr ? locations->CurrentLocationData() : nullptr;
    return current != nullptr ? current->LocationID : std::string();
}

}  // namespace

void DebugSouvenirsStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("resetLocationButton", resetLocationButton_);
    reader.Ref("levelUpLocationButton", levelUpLocationButton_);
    reader.Ref("showMeTheDiamondsButton", showMeTheDiamondsButton_);
    reader.Ref("clearDiamondsButton", clearDiamondsButton_);
    reader.Ref("grant1111pointsButton", grant1111pointsButton_);
    reader.Ref("grant13111pointsButton", grant13111pointsButton_);
    reader.Ref("levelupPlayerButton", levelupPlayerButton_);
    reader.Ref("unlockAllSouvenirsButton", unlockAllSouvenirsButton_);
}

// The names repeat the keys read in LoadFields, so an entry in the result points straight at the
// template field to set. A button added to one list belongs in the other too.
std::vector<std::string> DebugSouvenirsStateView::MissingReferences() const {
    return Missing{}
        .Check(resetLocationButton_, "resetLocationButton")
        .Check(levelUpLocationButton_, "levelUpLocationButton")
        .Check(showMeTheDiamondsButton_, "showMeTheDiamondsButton")
        .Check(clearDiamondsButton_, "clearDiamondsButton")
        .Check(grant1111pointsButton_, "grant1111pointsButton")
        .Check(grant13111pointsButton_, "grant13111pointsButton")
        .Check(levelupPlayerButton_, "levelupPlayerButton")
        .Check(unlockAllSouvenirsButton_, "unlockAllSouvenirsButton")
        .Names();
}

// Gives touches back even if the view is torn down without an exit. After a normal exit this
// changes nothing, because Release returns at once when no block is held.
void DebugSouvenirsStateView::Uninitialize() {
    UIView::Uninitialize();
    touchInputManager_.Release();
}

void DebugSouvenirsStateView::OnEnable() {
    // Being enabled before the first entry, or after an exit, must not block the table, so only a
    // view that is between OnEnter and OnExit takes touches again.
    if (entered_) {
        touchInputManager_.Block();
    }
}

// entered_ stays as it is here, which is how the next OnEnable knows the screen was hidden rather
// than exited.
void DebugSouvenirsStateView::OnDisable() {
    touchInputManager_.Release();
}

void DebugSouvenirsStateView::OnEnter() {
    UIView::OnEnter();
    // Shown from here to the exit: taps on the screen must not reach cards.
    entered_ = true;
    // Harmless if OnEnable has already blocked: a second Block returns early and keeps the setting
    // saved by the first.
    touchInputManager_.Block();
    // Entering again starts from an empty set, so a button never ends up with two handlers and one
    // press can't grant twice.
    bindings_.Clear();
    OnClick(bindings_, resetLocationButton_, [this]() { ResetLocation(); });
    OnClick(bindings_, levelUpLocationButton_, [this]() { LevelUpLocation(); });
    OnClick(bindings_, showMeTheDiamondsButton_, [this]() { GrantDiamonds(); });
    OnClick(bindings_, clearDiamondsButton_, [this]() { ClearDiamonds(); });
    OnClick(bindings_, grant1111pointsButton_, [this]() { Grant1111Points(); });
    OnClick(bindings_, grant13111pointsButton_, [this]() { Grant13111Points(); });
    OnClick(bindings_, levelupPlayerButton_, [this]() { LevelUpPlayer(); });
    OnClick(bindings_, unlockAllSouvenirsButton_, [this]() { UnlockAllSouvenirs(); });
}

void DebugSouvenirsStateView::OnExit() {
    UIView::OnExit();
    // Cleared on exit so that a later enable, without a new entry, leaves the table's touches
    // alone.
    entered_ = false;
    touchInputManager_.Release();
    bindings_.Clear();
}

void DebugSouvenirsStateView::ResetLocation() {
    if (auto* backend = ReadySouvenirBackend()) {
        backend->Debug_ResetLocation();
    }
}

void DebugSouvenirsStateView::LevelUpLocation() {
    if (auto* backend = ReadySouvenirBackend()) {
        backend->Debug_LevelUpLocation();
    }
}

void DebugSouvenirsStateView::GrantDiamonds() {
    if (auto* backend = ReadySouvenirBackend()) {
        backend->Debug_ShowMeTheDiamonds();
    }
}

void DebugSouvenirsStateView::ClearDiamonds() {
    if (auto* backend = ReadySouvenirBackend()) {
        backend->Debug_ClearDiamonds();
    }
}

void DebugSouvenirsStateView::Grant1111Points() {
    // Both conditions must hold before points are sent: a ready back end and a location id that is
    // not empty. The id is looked up at the press, so points go to the location current at that
    // moment, not the one current when the screen opened.
    if (auto* backend = ReadySouvenirBackend();
        backend != nullptr && !CurrentLocationID().empty()) {
        backend->Debug_Grant1111(CurrentLocationID());
    }
}

void DebugSouvenirsStateView::Grant13111Points() {
    if (auto* backend = ReadySouvenirBackend();
        backend != nullptr && !CurrentLocationID().empty()) {
        backend->Debug_Grant13111(CurrentLocationID());
    }
}

void DebugSouvenirsStateView::LevelUpPlayer() {
    if (auto* backend = ReadySouvenirBackend()) {
        backend->Debug_LevelUpPlayer();
    }
}

void DebugSouvenirsStateView::UnlockAllSouvenirs() {
    if (auto* backend = ReadySouvenirBackend();
        backend != nullptr && !CurrentLocationID().empty()) {
        backend->Progression().Debug_UnlockAllSouvenirs(CurrentLocationID());
    }
}

// No setup callback is needed, since the view binds its own buttons in OnEnter.
void DebugSouvenirsState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugSouvenirsStateView>(debugSouvenirsStateView_, {});
}

}  // namespace hearts
