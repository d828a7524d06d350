#pragma once
// The developer menu's machine. Nothing opens it yet; the root screen
// machine routes its events all the same.
#include <memory>
#include <vector>

#include "foundation/game_instance_manager.h"
#include "foundation/game_object_state.h"
#include "meta/meta_screens.h"
#include "platform/core/event.h"

namespace hearts {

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
};

}  // namespace hearts
