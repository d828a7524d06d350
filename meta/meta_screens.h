#pragma once
// The meta layer's screens and machines that the app's screen machines push
// and route. Those not built yet are bare screen states with the events and
// operations the machines call, and no view.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "foundation/singleton.h"
#include "meta/goal_manager.h"
#include "meta/meta_records.h"
#include "meta/store_state_machine.h"
#include "meta/unlock_powerup_screen.h"
#include "platform/core/event.h"

namespace hearts {

struct OpenPrizeBoxEventArgs;

class DailyLoginMenuState : public UIGameObjectState {
public:
    platform::Event<> OnCloseMenu;
};

class DailyGoalsState : public UIGameObjectState {
public:
    platform::Event<> OnClosure;
};

class PrizeBoxStateMachine : public UIGameObjectStateMachine {
public:
    platform::Event<> OnPrizeBoxCollected;
    void PushPrizeBoxState(const OpenPrizeBoxEventArgs&) {}
    void RequestPrizeBox(int /*boxType*/) {}
    void GetPrizeBoxReward(const std::vector<UIPrizeBoxReward>&) {}
};

}  // namespace hearts
