/*
 * Routes the developer menu in two directions. Downwards, a click event from the menu view picks a
 * screen, and the machine advances to it. Upwards, requests raised by the screens are raised again
 * as this machine's own events for the root to handle. The template must fill the screen array
 * before Initialize, which subscribes to whatever screens it finds there. Screen and view
 * subscriptions are kept in separate sets, so either can be rebuilt without dropping the other.
 */
#include "debug/debug_state_machine.h"

#include <string>

#include "debug/debug_goals_state.h"
#include "debug/debug_iap_state.h"
#include "debug/debug_load_game_state.h"
#include "debug/debug_popup_state.h"
#include "debug/debug_prize_box_state.h"
#include "debug/debug_state_machine_view.h"
#include "platform/engine/object_template.h"
#include "platform/io/log.h"

namespace hearts {
namespace {

// Forwards one event to another with the same arguments, and drops the request if the target has
// no listeners. The handler keeps a reference to the target, so the target must outlive the
// subscription; here both belong to the same machine.
template <class... Args>
void PassUp(platform::Event<Args...>& from, platform::Event<Args...>& to,
            platform::SubscriptionSet& into) {
    into += from.Add([&to](Args... args) {
        if (to.HasListeners()) {
            to.Invoke(args...);
        }
    });
}

}  // namespace

void DebugStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    for (const DebugScreenEntry& entry : kDebugScreens) {
        // The table supplies both the template key and the array slot, so a new screen needs a
        // table entry and no extra line here.
        reader.Ref(std::string(entry.state), screens_[IndexOf(entry.screen)]);
    }
}

void DebugStateMachine::Initialize() {
    UIGameObjectStateMachine::Initialize();
    SubscribeToScreens();
}

void DebugStateMachine::SubscribeToScreens() {
    // Clearing first keeps a repeated call from forwarding each request twice. In the blocks
    // below, dynamic_cast yields null for an unset screen as well as for one of another class, so
    // such a screen is skipped and the rest still connect.
    screenEvents_.Clear();
    // Each screen that asks the root for something hands its request on
    // here, unchanged.
    if (auto* game = dynamic_cast<DebugLoadGameState*>(Screen(DebugScreen::Game))) {
        PassUp(game->OnPlayGameClicked, OnPlayGameClicked, screenEvents_);
        PassUp(game->OnTutorialGameClicked, OnTutorialGameClicked, screenEvents_);
        PassUp(game->OnAutoGameClicked, OnAutoGameClicked, screenEvents_);
    }
    if (auto* popups = dynamic_cast<DebugPopupState*>(Screen(DebugScreen::Popup))) {
        PassUp(popups->OnRateUsClicked, OnPopupRateUsClicked, screenEvents_);
    }
    if (auto* stores = dynamic_cast<DebugIAPState*>(Screen(DebugScreen::IAP))) {
        PassUp(stores->OnGoldenHandStoreClicked, OnGoldenHandStoreClicked, screenEvents_);
        PassUp(stores->OnPointsBlockerStoreClicked, OnPointsBlockerStoreClicked, screenEvents_);
        PassUp(stores->OnUndoStoreClicked, OnUndoStoreClicked, screenEvents_);
    }
    if (auto* popups = dynamic_cast<DebugPopupState*>(Screen(DebugScreen::Popup))) {
        PassUp(popups->OnUnlockGoldenHandClicked, OnUnlockGoldenHandClicked, screenEvents_);
        PassUp(popups->OnUnlockPointsBlockerClicked, OnUnlockPointsBlockerClicked, screenEvents_);
    }
    if (auto* prizes = dynamic_cast<DebugPrizeBoxState*>(Screen(DebugScreen::PrizeBox))) {
        PassUp(prizes->OnDebugGetReward, OnDebugGetReward, screenEvents_);
    }
    // The goals screen's closure closes its screen, then the menu.
    if (auto* goals = dynamic_cast<DebugGoalsState*>(Screen(DebugScreen::Goals))) {
        screenEvents_ += goals->OnClosure.Add([this]() { Close(); });
    }
}

void DebugStateMachine::OnExit() {
    UIGameObjectStateMachine::OnExit();
    // The screen shown leaves with the menu, so whatever it switched off
    // while open (table touches) is back as soon as the menu closes.
    ResetStateMachine();
}

void DebugStateMachine::LoadCanvasView(bool loadChildren) {
    // The screens' views first, so they exist when the menu's buttons do.
    UIGameObjectStateMachine::LoadCanvasView(loadChildren);
    LoadView<DebugStateMachineView>(debugStateMachineView_, [this](DebugStateMachineView& view) {
        // The old subscriptions go before the new ones are made, so loading a view again can't
        // make one click act twice.
        viewEvents_.Clear();
        for (const DebugScreenEntry& entry : kDebugScreens) {
            // Copied so that the handler, which runs after this loop has ended, holds its own
            // value.
            const DebugScreen screen = entry.screen;
            viewEvents_ += view.ClickedEvent(screen).Add([this, screen]() { ShowScreen(screen); });
        }
        viewEvents_ += view.OnCloseClicked.Add([this]() { Close(); });
    });
}

// A screen that is unset or has no state is only logged, and the screen shown now stays in place.
void DebugStateMachine::ShowScreen(DebugScreen screen) {
    UIGameObjectState* state = Screen(screen);
    if (state == nullptr || !state->HasState()) {
        platform::Log::Warning("DebugStateMachine: the screen of " +
                               std::string(kDebugScreens[IndexOf(screen)].button) +
                               " is not in this build");
        return;
    }
    AdvanceState(*state);
}

void DebugStateMachine::Close() {
    // With only the bare menu open there is no screen to pop, but the close request below is still
    // raised.
    if (GetCurrentState() != nullptr) {
        PopState();
    }
    if (OnCloseDebugStateMachine.HasListeners()) {
        OnCloseDebugStateMachine.Invoke();
    }
}

}  // namespace hearts
