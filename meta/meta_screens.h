#pragma once
// The meta layer's screens and machines that the app's screen machines push
// and route. Their own screens are not built yet: each is the bare screen
// state with the events and operations the machines call, and no view.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "foundation/singleton.h"
#include "meta/goal_manager.h"
#include "meta/meta_records.h"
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

class PrizeBoxStateMachine : public UIGameObjectStateMachine {
public:
    platform::Event<> OnPrizeBoxCollected;
    void PushPrizeBoxState(const OpenPrizeBoxEventArgs&) {}
    void RequestPrizeBox(int /*boxType*/) {}
    void GetPrizeBoxReward(const std::vector<UIPrizeBoxReward>&) {}
};

}  // namespace hearts
