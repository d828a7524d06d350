#pragma once
// The developer stores screen: opens each of the three power-up quick
// stores without a game. While it shows over the table, table touches are
// off.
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

class DebugIAPStateView : public UIView {
public:
    platform::Event<> OnGoldenHandStoreClicked;
    platform::Event<> OnPointsBlockerStoreClicked;
    platform::Event<> OnUndoStoreClicked;

    void Uninitialize() override;
    void OnEnter() override;
    void OnExit() override;

    void OpenGoldenHandStore();
    void OpenPointsBlockerStore();
    void OpenUndoStore();

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    // The menu closing hides the screen without exiting it: touches come
    // back with the hiding and go again when the menu shows it once more.
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Button* openGoldenHandStoreButton_ = nullptr;
    platform::Button* openPointsBlockerStoreButton_ = nullptr;
    platform::Button* openUndoStoreButton_ = nullptr;
    DebugTouchBlocker touchInputManager_;
    bool entered_ = false;
    platform::SubscriptionSet bindings_;
};

class DebugIAPState : public UIGameObjectState {
public:
    platform::Event<> OnGoldenHandStoreClicked;
    platform::Event<> OnPointsBlockerStoreClicked;
    platform::Event<> OnUndoStoreClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugIAPStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugIAPStateView* View() const { return debugIAPStateView_; }

private:
    DebugIAPStateView* debugIAPStateView_ = nullptr;
    platform::SubscriptionSet forwards_;
};

}  // namespace hearts
