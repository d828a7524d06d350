#pragma once
// The meta layer's screens and machines that the app's screen machines push
// and route. Those not built yet are bare screen states with the events and
// operations the machines call, and no view.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "foundation/singleton.h"
#include "meta/daily_goals_screen.h"
#include "meta/daily_login_screen.h"
#include "meta/goal_manager.h"
#include "meta/meta_records.h"
#include "meta/prize_box_screens.h"
#include "platform/core/event.h"

namespace hearts {

class UnlockGoldenHandState : public UIGameObjectState {
public:
    platform::Event<> OnClosingPopup;
};

class UnlockPointsBlockerState : public UIGameObjectState {
public:
    platform::Event<> OnClosingPopup;
};

class StoreStateMachine : public UIGameObjectStateMachine {
public:
    platform::Event<> OnAllStoresClosed;
    void PushGoldenHandStoreState() {}
    void PushPointsBlockerStoreState() {}
    void PushUndoStoreState() {}
};

}  // namespace hearts
