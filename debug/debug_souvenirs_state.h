#pragma once
// The developer souvenirs screen, over the table: resets or levels up the
// current location, grants or clears diamonds, credits made-up tricks as
// location experience and unlocks every souvenir left. While it shows, table
// touches are off so a tap on it never plays a card.
#include <string>
#include <vector>

#include "debug/debug_touch_blocker.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Button;
}  // namespace platform

namespace hearts {

class DebugSouvenirsStateView : public UIView {
public:
    void Uninitialize() override;
    void OnEnter() override;
    void OnExit() override;

    void ResetLocation();
    void LevelUpLocation();
    void GrantDiamonds();
    void ClearDiamonds();
    void Grant1111Points();
    void Grant13111Points();
    void LevelUpPlayer();
    void UnlockAllSouvenirs();

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    // The menu closing hides the screen without exiting it: touches come
    // back with the hiding and go again when the menu shows it once more.
    void OnEnable() override;
    void OnDisable() override;

private:
    DebugTouchBlocker touchInputManager_;
    bool entered_ = false;
    platform::Button* resetLocationButton_ = nullptr;
    platform::Button* levelUpLocationButton_ = nullptr;
    platform::Button* showMeTheDiamondsButton_ = nullptr;
    platform::Button* clearDiamondsButton_ = nullptr;
    platform::Button* grant1111pointsButton_ = nullptr;
    platform::Button* grant13111pointsButton_ = nullptr;
    platform::Button* levelupPlayerButton_ = nullptr;
    platform::Button* unlockAllSouvenirsButton_ = nullptr;
    platform::SubscriptionSet bindings_;
};

class DebugSouvenirsState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::DebugSouvenirsStateView;
    }
    void LoadCanvasView(bool loadChildren) override;
    DebugSouvenirsStateView* View() const { return debugSouvenirsStateView_; }

private:
    DebugSouvenirsStateView* debugSouvenirsStateView_ = nullptr;
};

}  // namespace hearts
