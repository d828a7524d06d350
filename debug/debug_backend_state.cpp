/*
 * Turns button clicks on a debug screen into back-end calls, local record changes and made-up
 * level-up events. Handlers that change back-end data first ask ReadyBackend and do nothing
 * without an initialized manager, while the purely fake ones need only a manager to raise the
 * event on. Handlers that raise a level-up close the menu first, through an event that
 * DebugBackendState passes on to its own listeners. OnEnter binds the controls, shows the
 * account's current values and decides which buttons the scene permits; OnExit drops the bindings.
 */
#include "debug/debug_backend_state.h"

#include <algorithm>
#include <string>

#include "ai/ai_data.h"
#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "backend/playfab_bridge.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "debug/debug_view_controls.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/scene_transition_manager.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "platform/io/application.h"
#include "platform/io/storage.h"

namespace hearts {

using namespace debug_controls;

namespace {

// Gives null both when there is no manager and when it has not finished initializing, so one null
// test in a handler covers the two cases.
BackendManager* ReadyBackend() {
    auto* backend = BackendManager::Instance();
    return backend != nullptr && backend->Initialized() ? backend : nullptr;
}

// Asks only that the manager exists, not that it is initialized: the event carries its own data,
// so a fake gain can be raised before any login.
void RaiseLevelUpdated(const PlayerLevelUpdatedData& data) {
    if (auto* backend = BackendManager::Instance()) {
        Raise(backend->Events().OnPlayerLevelUpdated, data);
    }
}

// With no transition manager the answer is false, which leaves the lobby-only buttons usable.
bool InGameScene() {
    auto* transitions = SceneTransitionManager::Instance();
    return transitions != nullptr && transitions->ActiveScene() == SceneEnums::Scenes::Game;
}

}  // namespace

// The keys must match the stored field names as spelled, including unlockNextLocation, which lacks
// the Button ending of its neighbours. MissingReferences repeats the same keys.
void DebugBackendStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("refreshBackendDataButton", refreshBackendDataButton_);
    reader.Ref("fakeGainXPButton", fakeGainXPButton_);
    reader.Ref("fakeLevelUpButton", fakeLevelUpButton_);
    reader.Ref("realLevelUpButton", realLevelUpButton_);
    reader.Ref("deleteAccountButton", deleteAccountButton_);
    reader.Ref("unlockParisButton", unlockParisButton_);
    reader.Ref("unlockNextLocation", unlockNextLocation_);
    reader.Ref("grantPointsBlockerButton", grantPointsBlockerButton_);
    reader.Ref("grantGoldenHandsButton", grantGoldenHandsButton_);
    reader.Ref("grantUndosButton", grantUndosButton_);
    reader.Ref("skipTutorialButton", skipTutorialButton_);
    reader.Ref("newLoginRewardButton", newLoginRewardButton_);
    reader.Ref("unlockParisToggle", unlockParisToggle_);
    reader.Ref("userPlayfabIDText", userPlayfabIDText_);
    reader.Ref("userCustomIDText", userCustomIDText_);
    reader.Ref("userAIDifficultyText", userAIDifficultyText_);
    reader.Ref("userAIDifficultyDropdown", userAIDifficultyDropdown_);
}

std::vector<std::string> DebugBackendStateView::MissingReferences() const {
    return Missing{}
        .Check(refreshBackendDataButton_, "refreshBackendDataButton")
        .Check(fakeGainXPButton_, "fakeGainXPButton")
        .Check(fakeLevelUpButton_, "fakeLevelUpButton")
        .Check(realLevelUpButton_, "realLevelUpButton")
        .Check(deleteAccountButton_, "deleteAccountButton")
        .Check(unlockParisButton_, "unlockParisButton")
        .Check(unlockNextLocation_, "unlockNextLocation")
        .Check(grantPointsBlockerButton_, "grantPointsBlockerButton")
        .Check(grantGoldenHandsButton_, "grantGoldenHandsButton")
        .Check(grantUndosButton_, "grantUndosButton")
        .Check(skipTutorialButton_, "skipTutorialButton")
        .Check(newLoginRewardButton_, "newLoginRewardButton")
        .Check(unlockParisToggle_, "unlockParisToggle")
        .Check(userPlayfabIDText_, "userPlayfabIDText")
        .Check(userCustomIDText_, "userCustomIDText")
        .Check(userAIDifficultyText_, "userAIDifficultyText")
        .Check(userAIDifficultyDropdown_, "userAIDifficultyDropdown")
        .Names();
}

// Builds one option for each rank, "1 (Hardest)", then "2" to "11", then "12 (Easiest)", so option
// index and rank differ by one. The old options are cleared first, or a second call would double
// the list. The selection is left to RefreshAccountInfo, which runs on entry.
void DebugBackendStateView::Initialize() {
    UIView::Initialize();
    if (userAIDifficultyDropdown_ == nullptr) {
        return;
    }
    userAIDifficultyDropdown_->ClearOptions();
    std::vector<std::string> options;
    for (int level = hardestAIDifficultyRank; level <= easiestAIDifficultyRank; ++level) {
        std::string text = std::to_string(level);
        if (level == hardestAIDifficultyRank) {
            text += std::string(" (") + hardestIDifficulty + ")";
        } else if (level == easiestAIDifficultyRank) {
            text += std::string(" (") + easiestAIDifficulty + ")";
        }
        options.push_back(std::move(text));
    }
    userAIDifficultyDropdown_->AddOptions(options);
}

void DebugBackendStateView::OnEnter() {
    UIView::OnEnter();
    // Clears what an earlier entry may have left, so that one click can't grant a pack or raise a
    // level twice.
    bindings_.Clear();
    OnClick(bindings_, refreshBackendDataButton_, [this]() { RefreshBackendData(); });
    OnClick(bindings_, fakeGainXPButton_, [this]() { FakeGainXP(); });
    OnClick(bindings_, fakeLevelUpButton_, [this]() { FakeLevelUp(); });
    OnClick(bindings_, realLevelUpButton_, [this]() { RealLevelUp(); });
    OnClick(bindings_, deleteAccountButton_, [this]() { DeleteAccount(); });
    OnClick(bindings_, unlockParisButton_, [this]() { UnlockParis(); });
    OnClick(bindings_, unlockNextLocation_, [this]() { UnlockNextLocation(); });
    OnClick(bindings_, grantPointsBlockerButton_,
            [this]() { GrantConsumablePack(PointsBlockerPackId); });
    OnClick(bindings_, grantGoldenHandsButton_,
            [this]() { GrantConsumablePack(GoldenHandPackId); });
    OnClick(bindings_, grantUndosButton_, [this]() { GrantConsumablePack(UndoPackId); });
    OnClick(bindings_, skipTutorialButton_, [this]() { SkipTutorial(); });
    OnClick(bindings_, newLoginRewardButton_, [this]() { NewLoginReward(); });
    OnChoose(bindings_, userAIDifficultyDropdown_,
             [this](int index) { OnAIDifficultyChanged(index); });
    RefreshAccountInfo();
    // Level-ups, unlocks and a new account are lobby moments: over the table
    // they would change what the running game stands on.
    const bool lobbyOnly = !InGameScene();
    // The scene is tested once for each entry, and the buttons are set either way, so those
    // disabled over the table come back when the screen is entered from the lobby. The pack
    // grants, tutorial skip, login reward and refresh are not restricted here.
    for (platform::Button* button : {fakeGainXPButton_, fakeLevelUpButton_, deleteAccountButton_,
                                     realLevelUpButton_, unlockNextLocation_, unlockParisButton_}) {
        SetInteractable(button, lobbyOnly);
    }
}

void DebugBackendStateView::OnExit() {
    UIView::OnExit();
    bindings_.Clear();
}

// Needs a manager but not an initialized one, so the ids are shown as they stand at entry. The
// difficulty is left untouched while the user's AI data is absent.
void DebugBackendStateView::RefreshAccountInfo() {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr) {
        return;
    }
    SetText(userPlayfabIDText_, "PlayFab id: " + backend->PlayFab().GetPlayfabId());
    SetText(userCustomIDText_, "Custom id: " + backend->PlayFab().GetCustomId());
    if (const auto& ai = backend->UserData().UserAIData) {
        SetText(userAIDifficultyText_, std::to_string(ai->AIDifficulty()));
        if (userAIDifficultyDropdown_ != nullptr) {
            // Rank 7 selects option 6, the reverse of the step in OnAIDifficultyChanged. Setting
            // it without notice keeps a mere display from being written back as a developer's
            // choice.
            userAIDifficultyDropdown_->SetValueWithoutNotify(ai->AIDifficulty() - 1);
        }
    }
}

void DebugBackendStateView::CloseDebugMenu() {
    Raise(OnCloseDebugMenu);
}

// A gain that stays under the cap: 10 + 25 = 35 of 100. The level-up fields are not filled in, so
// a listener has to look at LeveledUp before reading them.
PlayerLevelUpdatedData DebugBackendStateView::FakeXPGainData() {
    PlayerLevelUpdatedData data;
    data.XPBeforeGain = 10;
    data.XPGained = 25;
    data.XPAfterGain = 35;
    data.XPCapBeforeGain = 100;
    data.LeveledUp = false;
    return data;
}

// A gain that crosses the cap: 90 + 20 = 110 against 100, so level 2 starts with the 10 left over.
// The numbers depend on each other and must be changed together. An empty location stands for a
// level-up that unlocks nothing.
PlayerLevelUpdatedData DebugBackendStateView::FakeLevelUpData(const std::string& unlockedLocation) {
    PlayerLevelUpdatedData data;
    data.XPBeforeGain = 90;
    data.XPGained = 20;
    data.XPAfterGain = 110;
    data.XPCapBeforeGain = 100;
    data.LeveledUp = true;
    data.LevelAfterLevelUp = 2;
    data.XPAfterLevelUp = 10;
    data.XPCapAfterLevelUp = 100;
    data.HardCurrencyLevelUpReward = 10;
    int diamonds = 0;
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Inventory()) {
        diamonds = backend->Inventory()->GetCurrency(std::string(BackendConsts::Currency_Diamond));
    }
    // The total is the real balance plus the made-up reward, so 50 diamonds show as 60, and 10
    // when no inventory can be read. Nothing is granted here; the sum exists only in the record.
    data.HardCurrencyTotal = diamonds + data.HardCurrencyLevelUpReward;
    data.UnlockedLocation = unlockedLocation;
    return data;
}

void DebugBackendStateView::RefreshBackendData() {
    if (auto* backend = ReadyBackend()) {
        auto& progression = backend->Progression();
        // Takes back a developer's unlock only: a player whose level has
        // reached the location keeps it, with its games and spending.
        const int unlockLevel = progression.GetLocationUnlockLevel(locationToUnlock);
        // With an unlock level of 5, a player at level 3 loses the unlock and one at level 5 keeps
        // it. A negative unlock level can't be reached by playing, so the unlock is then taken
        // back at any level. The refresh event follows in both cases.
        if (unlockLevel < 0 || progression.GetPlayerLevel() < unlockLevel) {
            const bool localOnly = unlockParisToggle_ != nullptr && unlockParisToggle_->IsOn();
            progression.Debug_UnlockLocation(locationToUnlock, false, localOnly);
        } else {
            DebugLogger::Log(std::string("[DebugBackend] ") + locationToUnlock +
                             " is unlocked by the player's level and stays unlocked");
        }
        Raise(backend->Events().OnRefreshBackendData);
    }
}

void DebugBackendStateView::FakeGainXP() {
    CloseDebugMenu();
    RaiseLevelUpdated(FakeXPGainData());
}

void DebugBackendStateView::FakeLevelUp() {
    CloseDebugMenu();
    RaiseLevelUpdated(FakeLevelUpData({}));
}

// Unlike the fake buttons, this changes the stored progression, and it neither closes the menu nor
// raises an event itself.
void DebugBackendStateView::RealLevelUp() {
    if (auto* backend = ReadyBackend()) {
        backend->Progression().Debug_LevelUpPlayer();
    }
}

// Makes the unlock first and raises the event after it, so that listeners which look up the
// location find it open. The level-up figures in the event are made up; only the unlock is real.
// The menu closes even if the back end is not ready.
void DebugBackendStateView::UnlockParis() {
    CloseDebugMenu();
    auto* backend = ReadyBackend();
    if (backend == nullptr) {
        return;
    }
    // A missing toggle counts as off, so the unlock is then not limited to local data.
    // RefreshBackendData reads the toggle in the same way when it takes the unlock back.
    const bool localOnly = unlockParisToggle_ != nullptr && unlockParisToggle_->IsOn();
    backend->Progression().Debug_UnlockLocation(locationToUnlock, true, localOnly);
    RaiseLevelUpdated(FakeLevelUpData(locationToUnlock));
}

void DebugBackendStateView::UnlockNextLocation() {
    CloseDebugMenu();
    auto* backend = ReadyBackend();
    if (backend == nullptr) {
        return;
    }
    const std::string location = backend->Progression().Debug_UnlockNextLocation(true);
    // An empty name means there is no location to announce, so no level-up is raised.
    if (location.empty()) {
        return;
    }
    RaiseLevelUpdated(FakeLevelUpData(location));
}

// Removes the login file on this device and makes no back-end call. A file that is already gone is
// not an error. The application quits whether or not the deletion worked, which ends the session
// still running under the old login.
void DebugBackendStateView::DeleteAccount() {
    const std::string name(BackendConsts::LoginInfoFileName);
    if (platform::FileStore::Exists(name) && !platform::FileStore::Delete(name)) {
        DebugLogger::LogError("[DebugBackend] " + name + " could not be deleted");
    }
    platform::Application::Quit();
}

void DebugBackendStateView::GrantConsumablePack(const std::string& packId) {
    auto* backend = ReadyBackend();
    if (backend == nullptr) {
        return;
    }
    // Packs are sold in the store, and the service grants none for free;
    // the developer gets what the pack holds, which it does grant.
    const CatalogItem* pack = backend->Catalog() ? backend->Catalog()->GetItem(packId) : nullptr;
    // An unknown id, an item that is no bundle and an empty bundle all end here, since each would
    // leave nothing to grant.
    if (pack == nullptr || !pack->Bundle || pack->Bundle->BundledItems.empty()) {
        DebugLogger::LogError("[DebugBackend] no pack " + packId + " in the catalog");
        return;
    }
    // The pack id is appended to the action's name, as in "GrantConsumablePack:
    // Consumable.Pack.Undo", which tells the three grants apart. No callbacks are passed, so this
    // view does not learn the outcome.
    const APIActionData action(GrantConsumablePackAPIAction + packId, true,
                               ApiActionSpinnerType::Never, APIActionFailureHandlingType::None);
    backend->PlayFab().RequestGrantItems(action, pack->Bundle->BundledItems, nullptr, nullptr);
}

void DebugBackendStateView::SkipTutorial() {
    auto* backend = ReadyBackend();
    if (backend == nullptr || !backend->UserData().UserFlagsData) {
        return;
    }
    auto& flags = *backend->UserData().UserFlagsData;
    // Once the third game has started there is nothing left to skip, and returning here also
    // spares the saved game and the current scene.
    if (flags.GameThreeStarted()) {
        return;
    }
    flags.SetTutorialStarted(true);
    flags.SetGameTwoStarted(true);
    flags.SetGameThreeStarted(true);
    flags.SetTutorialComplete(true);
    // A tutorial game left saved would be resumed at the next start although
    // the tutorial is over.
    if (auto* games = GameInstanceManager::Instance();
        games != nullptr && games->CurrentGame() != nullptr && games->IsActiveGameTutorial()) {
        games->DeleteSaveGame();
    }
    // Comes last, so that the flags are set and the tutorial save is gone before the lobby loads.
    if (auto* transitions = SceneTransitionManager::Instance()) {
        transitions->LoadNextScene(SceneEnums::Scenes::Lobby);
    }
}

void DebugBackendStateView::OnAIDifficultyChanged(int index) {
    auto* backend = ReadyBackend();
    if (backend == nullptr || !backend->UserData().UserAIData) {
        return;
    }
    // Option 0 is rank 1 and option 11 is rank 12. The clamp holds stray indexes in range: -1
    // gives 1 and 12 gives 12.
    const int level = std::clamp(index + 1, hardestAIDifficultyRank, easiestAIDifficultyRank);
    backend->UserData().UserAIData->SetAIDifficulty(level);
    SetText(userAIDifficultyText_, std::to_string(level));
}

void DebugBackendStateView::NewLoginReward() {
    auto* backend = ReadyBackend();
    if (backend == nullptr || !backend->UserData().DailyLoginRewardsEarnedData) {
        return;
    }
    // Puts the last reward at the earliest date, so that the time passed since then is as long as
    // it can be.
    backend->UserData().DailyLoginRewardsEarnedData->SetLastRewardEarnedTime(
        DailyLoginRewardsEarnedData::MinDate());
}

void DebugBackendState::LoadCanvasView(bool /*loadChildren*/) {
    // The setup callback links the view to this state. Keeping the subscription in closing_ holds
    // the link beyond this call, and loading again replaces the former one.
    LoadView<DebugBackendStateView>(debugBackendStateView_, [this](DebugBackendStateView& view) {
        closing_ = view.OnCloseDebugMenu.Add([this]() { Raise(OnDebugMenuClicked); });
    });
}

}  // namespace hearts
