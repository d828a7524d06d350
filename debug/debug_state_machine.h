#pragma once
// The developer menu's machine: a child of the root screen machine holding
// the developer screens and the menu view. Requests only the root can serve
// (start a game, a popup, a store, prize-box rewards, closing the menu) go
// up as its events.
#include <array>
#include <vector>

#include "debug/debug_screen.h"
#include "foundation/game_instance_manager.h"
#include "foundation/game_object_state.h"
#include "meta/meta_screens.h"
#include "platform/core/event.h"

namespace hearts {

class DebugStateMachineView;

class DebugStateMachine : public UIGameObjectStateMachine {
public:
    platform::Event<const GameRequest&> OnPlayGameClicked;
    platform::Event<const GameRequest&> OnTutorialGameClicked;
    platform::Event<const GameRequest&> OnAutoGameClicked;
    platform::Event<> OnGoldenHandStoreClicked;
    platform::Event<> OnPointsBlockerStoreClicked;
    platform::Event<> OnUndoStoreClicked;
    platform::Event<> OnPopupRateUsClicked;
    platform::Event<> OnUnlockGoldenHandClicked;
    platform::Event<> OnUnlockPointsBlockerClicked;
    platform::Event<const std::vector<UIPrizeBoxReward>&> OnDebugGetReward;
    platform::Event<> OnCloseDebugStateMachine;

    void Initialize() override;
    void OnExit() override;
    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugStateView; }
    void LoadCanvasView(bool loadChildren) override;

    // Shows a screen in place of the one shown; the screen already shown
    // stays as it is.
    void ShowScreen(DebugScreen screen);
    // Drops the screen shown, then asks the root machine to close the menu.
    void Close();

    UIGameObjectState* Screen(DebugScreen screen) const { return screens_[IndexOf(screen)]; }
    DebugStateMachineView* View() const { return debugStateMachineView_; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void SubscribeToScreens();

    std::array<UIGameObjectState*, kDebugScreenCount> screens_{};
    DebugStateMachineView* debugStateMachineView_ = nullptr;
    platform::SubscriptionSet screenEvents_;
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
