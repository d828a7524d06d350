/*
 * Drives the table through a fixed list of round-end, game-end and pause displays and has the
 * caller's callback capture each one. It requests a copy of the local game, steps the engine until
 * the table rests at the pass, then posts scripted scores as notifications instead of playing
 * hands. For each board the scores go out first, the state machine's check brings the screen up,
 * and the state is removed before the next one. The first failure ends the run with 1, so later
 * pictures are not attempted.
 */
#include "tour_boards.h"

#include <iostream>
#include <vector>

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "meta/player_records.h"
#include "platform/engine/engine.h"
#include "screens/game_end_screen.h"
#include "screens/round_end_screen.h"
#include "screens/screen_machines.h"

namespace hearts {

namespace {

// The condition is asked before each step, so one that already holds costs no frame. With
// maxFrames at 1200 it is asked at most 1200 times, once ahead of every step.
bool RunBoardUntil(platform::Engine& engine, const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        engine.Step();
    }
    std::cerr << "hearts: the tour stalled at the table\n";
    return false;
}

void Frames(platform::Engine& engine, int n) {
    for (int i = 0; i < n; ++i) {
        engine.Step();
    }
}

// The tour's own sender of the scripted round and game ends.
const int tourSender = 0;

// The args object lives in this call's frame, so the pointer handed to observers is good only
// until the function returns.
void PostRoundEnd(const std::vector<int>& round, const std::vector<int>& game) {
    const RoundEndEventArgs args(round, game);
    NotificationManager::PostEventNotification(&NotificationManager::RoundEndEvent(), &tourSender,
                                               &args);
}

void PostGameEnd(const std::vector<int>& game, int placement) {
    // The round scores are all zero here; only the game totals and the placement differ between
    // the two endings.
    const GameEndEventArgs args({0, 0, 0, 0}, game, placement);
    NotificationManager::PostEventNotification(&NotificationManager::GameEndScoresSetEvent(),
                                               &tourSender, &args);
}

}  // namespace

int RunBoardsTour(platform::Engine& engine, AppUIStateMachine& app,
                  const std::function<bool(const std::string&)>& shot) {
    auto* games = GameInstanceManager::Instance();
    auto* backend = BackendManager::Instance();
    if (games == nullptr || backend == nullptr || !games->HeartsLocalGameData()) {
        return 1;
    }
    // The request gets a clone, so the game played here does not work on the model that the asset
    // holds.
    games->RequestGame(GameRequest(Cloner::Clone(*games->HeartsLocalGameData()->Model())));
    // All the conditions must hold in the same frame. An empty action queue means that no queued
    // step is still moving the table when the boards come up.
    if (!RunBoardUntil(
            engine,
            [games] {
                auto* t = SceneTransitionManager::Instance();
                // At the human's first pass, the HUD shown under the boards.
                return t != nullptr && !t->IsTransitioning() &&
                       t->ActiveScene() == SceneEnums::Scenes::Game &&
                       games->CurrentGame() != nullptr &&
                       games->CurrentGame()->IsPassActiveState() &&
                       games->CurrentGame()->QueuedActionCount() == 0;
            },
            1200)) {
        return 1;
    }
    Frames(engine, 60);
    InGameStateMachine& table = *app.GetInGameStateMachine();
    if (table.GetRoundEndState() == nullptr || table.GetGameEndState() == nullptr) {
        return 1;
    }
    // Points Blocker unlocked and owned, so that the board offers its use.
    if (auto& unlocked = backend->UserData().UnlockedPowerupsData) {
        unlocked->Unlocked().push_back(games->PointsBlockerPowerUpData().PowerupID);
    }
    if (auto* inventory = backend->Inventory()) {
        // Sets the count to exactly 2 in the local inventory, whatever was held before; no request
        // is sent for it here.
        inventory->Consumables["Consumable.PointBlocker"] = 2;
    }
    // A clean round for the human, then one with points to block.
    struct Board {
        const char* name;
        std::vector<int> round;
        std::vector<int> game;
    };
    // Each round adds up to the 26 points of a Hearts deal: 0+13+4+9 and 5+8+0+13. The second
    // board's totals carry on from the first: 12+5=17, 30+8=38, 4+0=4 and 9+13=22. Keep both sums
    // when changing a number.
    for (const Board& board : {Board{"round_end_board", {0, 13, 4, 9}, {12, 30, 4, 9}},
                               Board{"round_end_points_blocker", {5, 8, 0, 13}, {17, 38, 4, 22}}}) {
        PostRoundEnd(board.round, board.game);
        table.OnRoundOverCheck(true);
        Frames(engine, 90);
        if (!shot(board.name)) {
            return 1;
        }
        // The second board uses the same state object again, so it is taken down after its
        // picture, and two frames pass before the next scores are posted.
        table.RemoveState(*table.GetRoundEndState());
        Frames(engine, 2);
    }
    struct End {
        const char* name;
        std::vector<int> game;
        int placement;
    };
    // Placement counts from 0 and the lowest total wins: 28 is the smallest of the first four,
    // giving 0, and 104 the largest of the second four, giving 3. Each set has one player past
    // 100.
    for (const End& end : {End{"game_end_win", {28, 64, 57, 101}, 0},
                           End{"game_end_last_place", {104, 64, 57, 31}, 3}}) {
        PostGameEnd(end.game, end.placement);
        table.OnGameOverCheck(true);
        Frames(engine, 100);
        if (!shot(end.name)) {
            return 1;
        }
        table.RemoveState(*table.GetGameEndState());
        Frames(engine, 2);
    }
    table.OnPauseMenuClicked();
    Frames(engine, 40);
    return shot("pause_menu") ? 0 : 1;
}

}  // namespace hearts
