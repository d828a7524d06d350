/*
 * Finds the running game and the human player's hand for the tutorial screens, and writes the
 * game's end score into their texts. Each lookup starts afresh from the game manager and returns
 * null when a link in the chain is absent, so callers test the result and do not store it across
 * games.
 */
#include "screens/tutorial_support.h"

#include "foundation/game_instance_manager.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/player_pawn.h"
#include "table/level_info.h"

namespace hearts {
namespace tutorial {

HeartsGame* RunningGame() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

Hand* HumanHand() {
    auto* games = GameInstanceManager::Instance();
    LevelInfo* level = games != nullptr ? games->GetLevelInfo() : nullptr;
    // The seat is an index, so the list must be longer than it: seat 0 needs at least one player.
    if (level == nullptr || level->Players().size() <= static_cast<std::size_t>(humanSeat)) {
        return nullptr;
    }
    PlayerPawn* pawn = level->Players()[humanSeat];
    return pawn != nullptr ? pawn->HandContainer() : nullptr;
}

}  // namespace tutorial

std::string FormatTutorialMessage(const std::string& text) {
    HeartsGame* game = tutorial::RunningGame();
    if (text.empty() || game == nullptr || game->Model() == nullptr) {
        return text;
    }
    const std::string placeholder = tutorial::gamePointsFormat;
    const std::string score = std::to_string(game->Model()->GameEndScore());
    std::string formatted = text;
    // The search resumes after the inserted score, so the new text is never searched again and the
    // loop ends. A score of 50 moves it on by two characters.
    for (std::size_t at = formatted.find(placeholder); at != std::string::npos;
         at = formatted.find(placeholder, at + score.size())) {
        formatted.replace(at, placeholder.size(), score);
    }
    return formatted;
}

}  // namespace hearts
