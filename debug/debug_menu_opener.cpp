/*
 * Watches the keyboard and the touch each frame, and opens or closes the developer menu through
 * DebugMenuAccess. A long press is followed across frames by a flag and a start time: it begins on
 * the version text, must stay there, and opens the menu once. The same update also connects, once,
 * to the start of games so that decision trees are recorded.
 */
#include "debug/debug_menu_opener.h"

#include "debug/debug_menu_access.h"
#include "debug/debug_player_controller_logs_state.h"
#include "debug/debug_state_machine.h"
#include "foundation/game_instance_manager.h"
#include "game/game_events.h"
#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/lobby_screens.h"
#include "screens/screen_machines.h"

namespace hearts {

void DebugMenuOpener::LoadFields(platform::FieldReader& reader) {
    reader.Ref("appUIStateMachine", appUIStateMachine_);
    reader.Ref("debugStateMachine", debugStateMachine_);
}

// Needs appUIStateMachine_ to be set; Update returns before this call when it is null. No main
// menu view, no touch or a hidden text all count as not on the text.
bool DebugMenuOpener::TouchIsOnVersionText() const {
    LobbyUIStateMachine* lobby = appUIStateMachine_->GetLobbyStateMachine();
    if (lobby == nullptr || lobby->GetMainMenuState() == nullptr ||
        lobby->GetMainMenuState()->View() == nullptr) {
        return false;
    }
    platform::Text* version = lobby->GetMainMenuState()->View()->VersionText();
    const auto touch = platform::Input::GetTouch();
    return version != nullptr && touch && version->GetGameObject().ActiveInHierarchy() &&
           platform::RectTransform::Of(version->GetGameObject())
               .ContainsScreenPoint(touch->position);
}

// Called each frame until the game manager exists, then connects once and returns early from there
// on.
void DebugMenuOpener::WatchGameStarts() {
    auto* games = GameInstanceManager::Instance();
    if (watchingGames_ || games == nullptr) {
        return;
    }
    watchingGames_ = true;
    gameStarts_ = games->GetGameEvents().OnGameInitialized.Add([](HeartsGame& game) {
        // Asked at each game's start, so turning the switch on later takes effect from the next
        // game.
        if (DebugMenuAccess::Enabled()) {
            DebugPlayerControllerLogsStateView::RecordDecisionTrees(game);
        }
    });
}

void DebugMenuOpener::Update(float /*deltaTime*/) {
    // Comes before the switch is tested, so the connection is made even while the menu is shut
    // off.
    WatchGameStarts();
    if (!DebugMenuAccess::Enabled() || appUIStateMachine_ == nullptr ||
        debugStateMachine_ == nullptr) {
        // Forgets a half-finished press, so it cannot complete when the switch comes back on.
        pressing_ = false;
        return;
    }
    AppUIStateMachine& app = *appUIStateMachine_;
    DebugStateMachine& debug = *debugStateMachine_;
    if (platform::Input::GetKeyDown(platform::Key::F12) ||
        platform::Input::GetKeyDown(platform::Key::Backquote)) {
        // Close returns false when the menu was not open, which makes one key both open and close
        // it.
        if (!DebugMenuAccess::Close(app, debug)) {
            DebugMenuAccess::Open(app, debug);
        }
    }
    const auto touch = platform::Input::GetTouch();
    if (!touch || touch->phase == platform::TouchPhase::Ended ||
        touch->phase == platform::TouchPhase::Canceled) {
        pressing_ = false;
        return;
    }
    if (touch->phase == platform::TouchPhase::Began) {
        // Only a touch that begins on the text can become a long press; sliding onto it later does
        // not count.
        pressing_ = TouchIsOnVersionText();
        pressStart_ = platform::Time::RealtimeExact();
        return;
    }
    // Sliding off ends the press for good: returning to the text does not resume it.
    if (pressing_ && !TouchIsOnVersionText()) {
        pressing_ = false;
    }
    // Measured in real time from the first touch: a press begun at 10.0 opens the menu on the
    // first frame at 11.0 or later. The flag is cleared first, so holding on does not open it
    // again.
    if (pressing_ && platform::Time::RealtimeExact() - pressStart_ >= LongPressSeconds) {
        pressing_ = false;
        DebugMenuAccess::Open(app, debug);
    }
}

}  // namespace hearts
