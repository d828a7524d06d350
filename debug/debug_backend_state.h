/*
 * Splits the screen into a view, which owns the controls and carries out their actions, and a
 * state, which loads the view and speaks to the outside. Closing runs from the view's
 * OnCloseDebugMenu to the state's OnDebugMenuClicked, so outside listeners need only the state.
 * The actions are public and can be called without a click, but the buttons' lobby restriction is
 * then not applied.
 */
#pragma once
// The developer back-end screen: the account's ids and AI difficulty, and
// buttons that grant power-up packs, fake or force level-ups and location
// unlocks, delete the login, skip the tutorial and make a login reward due.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Button;
class Dropdown;
class Text;
class Toggle;
}  // namespace platform

namespace hearts {

// A declaration is enough for the return types below; code that calls those functions needs the
// full class.
class PlayerLevelUpdatedData;

class DebugBackendStateView : public UIView {
public:
    // Shared by the unlock button and by the refresh that takes the unlock back, so both act on
    // the same location.
    static constexpr const char* locationToUnlock = "Paris";
    // Lower ranks are harder. The dropdown code adds or subtracts a fixed 1 between option and
    // rank, so this has to stay 1 unless those steps change too.
    static constexpr int hardestAIDifficultyRank = 1;
    static constexpr int easiestAIDifficultyRank = 12;
    static constexpr const char* hardestIDifficulty = "Hardest";
    static constexpr const char* easiestAIDifficulty = "Easiest";
    // Catalog keys: a pack is looked up by this exact text, and one that isn't found is logged and
    // grants nothing.
    static constexpr const char* PointsBlockerPackId = "Consumable.Pack.PointBlocker";
    static constexpr const char* GoldenHandPackId = "Consumable.Pack.GoldenHand";
    static constexpr const char* UndoPackId = "Consumable.Pack.Undo";
    static constexpr const char* GrantConsumablePackAPIAction = "GrantConsumablePack: ";

    platform::Event<> OnCloseDebugMenu;

    void Initialize() override;
    void OnEnter() override;
    void OnExit() override;

    void RefreshBackendData();
    void FakeGainXP();
    void FakeLevelUp();
    void RealLevelUp();
    void UnlockParis();
    void UnlockNextLocation();
    void DeleteAccount();
    void GrantConsumablePack(const std::string& packId);
    void SkipTutorial();
    void OnAIDifficultyChanged(int index);
    void NewLoginReward();

    // The made-up records the fake buttons raise.
    static PlayerLevelUpdatedData FakeXPGainData();
    static PlayerLevelUpdatedData FakeLevelUpData(const std::string& unlockedLocation);

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void RefreshAccountInfo();
    void CloseDebugMenu();

    platform::Button* refreshBackendDataButton_ = nullptr;
    platform::Button* fakeGainXPButton_ = nullptr;
    platform::Button* fakeLevelUpButton_ = nullptr;
    platform::Button* realLevelUpButton_ = nullptr;
    platform::Button* deleteAccountButton_ = nullptr;
    platform::Button* unlockParisButton_ = nullptr;
    platform::Button* unlockNextLocation_ = nullptr;
    platform::Button* grantPointsBlockerButton_ = nullptr;
    platform::Button* grantGoldenHandsButton_ = nullptr;
    platform::Button* grantUndosButton_ = nullptr;
    platform::Button* skipTutorialButton_ = nullptr;
    platform::Button* newLoginRewardButton_ = nullptr;
    platform::Toggle* unlockParisToggle_ = nullptr;
    platform::Text* userPlayfabIDText_ = nullptr;
    platform::Text* userCustomIDText_ = nullptr;
    platform::Text* userAIDifficultyText_ = nullptr;
    platform::Dropdown* userAIDifficultyDropdown_ = nullptr;
    // Holds the control listeners from OnEnter to OnExit; they capture this view, so they must not
    // outlive it.
    platform::SubscriptionSet bindings_;
};

class DebugBackendState : public UIGameObjectState {
public:
    platform::Event<> OnDebugMenuClicked;
    platform::Event<> OnPlayGameClicked;
    platform::Event<> OnTutorialGameClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugBackendStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugBackendStateView* View() const { return debugBackendStateView_; }

private:
    DebugBackendStateView* debugBackendStateView_ = nullptr;
    // Belongs to the state because its handler captures the state, not the view.
    platform::Subscription closing_;
};

}  // namespace hearts
