/*
 * Drives the running game through its debug screens, first over the lobby and then over a table of
 * computer players, and saves a PNG of each. The tour steps the engine itself: Until steps until a
 * condition holds, and Shot steps once and then writes the frame. Each stage relies on the state
 * left by the one before, so the first failure ends the tour with 1; a complete run returns 0.
 */
#include "debug_tour.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "ai/reasoning_system.h"
#include "debug/debug_menu_access.h"
#include "debug/debug_player_controller_logs_state.h"
#include "debug/debug_state_machine.h"
#include "debug/debug_state_machine_view.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/scene_transition_manager.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/resources.h"
#include "platform/render/render_device.h"
#include "platform/render/render_offscreen.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_dropdown.h"
#include "screens/pause_menu_screen.h"
#include "screens/screen_machines.h"

namespace hearts {
namespace {

// The condition is tested before each step, so one that already holds costs no frame. The limit
// counts engine steps, not time.
bool Until(platform::Engine& engine, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        engine.Step();
    }
    std::cerr << "hearts: the developer tour stalled\n";
    return false;
}

bool Shot(platform::Engine& engine, platform::RenderDevice& device,
          const std::filesystem::path& dir, const std::string& name) {
    // Draws a frame first, so that a screen change made just before the call is in the picture.
    engine.Step();
    std::vector<std::uint8_t> pixels;
    const auto size = device.FrameSize();
    const auto path = dir / (name + ".png");
    if (!device.ReadFrame(pixels) || !platform::WritePng(path.string(), size.x, size.y, pixels)) {
        std::cerr << "hearts: could not write " << path << "\n";
        return false;
    }
    std::cout << "hearts: wrote " << path.string() << "\n";
    return true;
}

bool Settled(SceneEnums::Scenes scene) {
    auto* t = SceneTransitionManager::Instance();
    // A missing or uninitialized manager counts as not settled, so a wait on this goes on instead
    // of failing.
    return t != nullptr && t->Initialized() && !t->IsTransitioning() && t->ActiveScene() == scene;
}

// A computer seat whose last decision looked below its first candidate.
int DeepSeat(HeartsGame& game) {
    // Takes the first seat that fits, or -1 if none does. Seats without a controller or a
    // reasoning system are passed over.
    for (int seat = 0; seat < static_cast<int>(game.PlayerInfos().size()); ++seat) {
        PlayerController* controller =
            game.PlayerInfos()[static_cast<std::size_t>(seat)]->GetPlayerController();
        if (controller == nullptr || !controller->ReasoningSystem()) {
            continue;
        }
        const auto& root = controller->ReasoningSystem()->LastSimResult().GetRootNode();
        // Asks for at least two candidates and a further level under the first, so the AI tree
        // picture has both breadth and depth.
        if (root.Children().size() >= 2 && !root.Children().front()->Children().empty()) {
            return seat;
        }
    }
    return -1;
}

}  // namespace

int RunDebugScreenshotTour(platform::Engine& engine, platform::RenderDevice& device,
                           const std::string& directory) {
    const std::filesystem::path dir(directory);
    // Each lookup passes a null on, so a missing object or component ends up as a null debug,
    // which is refused below.
    auto* root = platform::GameObject::Find("AppUI");
    auto* app = root != nullptr ? root->GetComponent<AppUIStateMachine>() : nullptr;
    DebugStateMachine* debug = app != nullptr ? app->GetDebugStateMachine() : nullptr;
    // The screens' tour ends on the pause menu over a game: leave that game
    // as a player does, so that the menu first opens over the lobby.
    if (InGameStateMachine* table = app != nullptr ? app->GetInGameStateMachine() : nullptr) {
        PauseMenuState* pause = table->GetPauseMenuState();
        // When the pause menu is not the active state, nothing is clicked and the tour goes on
        // from wherever the game is.
        if (pause != nullptr && table->IsStateActive(*pause) && pause->View() != nullptr &&
            pause->View()->ExitButton() != nullptr) {
            pause->View()->ExitButton()->Click();
        }
    }
    // debug is tested first, so a missing debug machine fails at once instead of after the wait.
    // Past this point app is non-null too, since debug came from it.
    if (debug == nullptr || !Until(
                                engine, [] { return Settled(SceneEnums::Scenes::Lobby); }, 900)) {
        return 1;
    }
    // Back from a game, the lobby shows its menu once its return has played.
    for (int i = 0; i < 180; ++i) {
        // Settled knows only about the scene transition, not the lobby's own animation, so a fixed
        // number of frames is waited out.
        engine.Step();
    }
    if (!DebugMenuAccess::Open(*app, *debug) || !Shot(engine, device, dir, "debug_menu_lobby")) {
        return 1;
    }
    debug->ShowScreen(DebugScreen::Game);
    if (!Shot(engine, device, dir, "debug_game")) {
        return 1;
    }
    debug->Close();
    // Four computer seats play a few tricks on the table.
    auto watch =
        platform::Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/Watch");
    auto* games = GameInstanceManager::Instance();
    if (!watch || !watch->Model() || games == nullptr) {
        return 1;
    }
    // The game gets a clone, so play does not alter the loaded setup.
    games->RequestGame(GameRequest(Cloner::Clone(*watch->Model())));
    if (!Until(
            engine,
            [games] {
                // The order protects the later tests: CurrentGame is checked for null before it is
                // used. DeepSeat is part of the wait because the AI screen needs a seat with a
                // tree to show.
                return Settled(SceneEnums::Scenes::Game) && games->CurrentGame() != nullptr &&
                       games->CurrentGame()->CurrentTrick() >= 2 &&
                       DeepSeat(*games->CurrentGame()) >= 0;
            },
            6000)) {
        return 1;
    }
    if (!DebugMenuAccess::Open(*app, *debug) || !Shot(engine, device, dir, "debug_menu_table")) {
        return 1;
    }
    debug->ShowScreen(DebugScreen::Commands);
    // With the step inside Shot, the commands screen has had six frames when its picture is taken.
    for (int i = 0; i < 5; ++i) {
        engine.Step();
    }
    if (!Shot(engine, device, dir, "debug_commands")) {
        return 1;
    }
    debug->ShowScreen(DebugScreen::CardAnimations);
    if (!Shot(engine, device, dir, "debug_card_animations")) {
        return 1;
    }
    debug->ShowScreen(DebugScreen::AI);
    auto* ai = dynamic_cast<DebugPlayerControllerLogsState*>(debug->Screen(DebugScreen::AI));
    if (ai != nullptr && ai->View() != nullptr) {
        // The seat is looked up again because the game may have moved on while the earlier screens
        // were stepped and captured. If the screen or its view is missing, the picture is still
        // taken, with no seat chosen.
        ai->View()->OnSeatChosen(DeepSeat(*games->CurrentGame()));
    }
    if (!Shot(engine, device, dir, "debug_ai_tree")) {
        return 1;
    }
    debug->Close();
    return 0;
}

}  // namespace hearts
