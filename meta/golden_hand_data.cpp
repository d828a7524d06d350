/*
 * Picks the cards of a Golden Hand from two tab-separated tables: one gives the chance of each
 * hand type by player level, the other gives each card a cell per hand type. Initialize parses
 * both; GetNewGoldenHandIDs then chooses a type for the player's level, marks the current game
 * with it and draws the cards. Bad table data surfaces as exceptions, some during parsing and
 * others only when a hand is drawn.
 */
#include <stdexcept>

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "game/hearts_game.h"
#include "meta/powerup_data.h"
#include "platform/core/random.h"

namespace hearts {

namespace {

// std::stoi stops quietly at the first non-digit, so the length check is what rejects a cell such
// as "12x": two characters used out of three.
int ParseWeight(const std::string& cell) {
    std::size_t used = 0;
    const int w = std::stoi(cell, &used);
    if (used != cell.size()) {
        throw std::invalid_argument("not a weight: " + cell);
    }
    return w;
}

}  // namespace

void GoldenHandData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    // Cleared first, so a repeated Initialize replaces the rows instead of appending to them.
    typeProbabilities_.clear();
    cardProbabilities_.clear();
    if (!typeProbabilityTSV_.empty()) {
        const auto rows = TSVParser::Parse(typeProbabilityTSV_);
        for (std::size_t r = StartingRow; r < rows.size(); ++r) {
            if (rows[r].size() <= static_cast<std::size_t>(MinLevelRow)) {
                continue;  // a trailing empty row
            }
            TypeProbabilityData row;
            row.MinimumApplicableLevel = std::stoi(rows[r][MinLevelRow]);
            for (std::size_t c = MinLevelRow + 1; c < rows[r].size(); ++c) {
                row.Probabilities.push_back(std::stod(rows[r][c]));
            }
            typeProbabilities_.push_back(std::move(row));
        }
    }
    if (!cardProbabilityTSV_.empty()) {
        const auto rows = TSVParser::Parse(cardProbabilityTSV_);
        for (std::size_t r = StartingRow; r < rows.size(); ++r) {
            if (rows[r].empty() || rows[r][CardIDRow].empty()) {
                continue;
            }
            CardProbabilityData card;
            card.CardID = rows[r][CardIDRow];
            // Cell 1 of the row becomes index 0, so Probabilities can be indexed directly by hand
            // type.
            card.Probabilities.assign(rows[r].begin() + 1, rows[r].end());
            cardProbabilities_.push_back(std::move(card));
        }
    }
}

const TypeProbabilityData& GoldenHandData::GetTypeProbabilityDataByPlayerLevel(
    int playerLevel) const {
    // Searching from the back finds the highest matching level only if the table lists levels in
    // ascending order. With rows for levels 1, 5 and 10, level 7 skips 10 and gets 5.
    for (auto it = typeProbabilities_.rbegin(); it != typeProbabilities_.rend(); ++it) {
        if (it->MinimumApplicableLevel <= playerLevel) {
            return *it;
        }
    }
    throw std::runtime_error(
        "No applicable golden hand type probability was found. There is something wrong with the "
        "data.");
}

int GoldenHandData::ChooseHandType(int playerLevel) const {
    const auto& row = GetTypeProbabilityDataByPlayerLevel(playerLevel);
    const double r = static_cast<double>(platform::Random::Range(0.0f, 100.0f));
    // The chances act as percentages laid end to end. With 70, 20, 10 and r = 75, type 0 reaches
    // 70 and fails, type 1 reaches 90 and is chosen. If the row adds up to less than r, type 0 is
    // returned.
    double before = 0.0;
    for (std::size_t i = 0; i < row.Probabilities.size(); ++i) {
        if (before + row.Probabilities[i] >= r) {
            return static_cast<int>(i);
        }
        before += row.Probabilities[i];
    }
    return 0;
}

std::vector<std::string> GoldenHandData::DrawCards(int handType) const {
    std::vector<std::string> result;
    std::vector<std::pair<const CardProbabilityData*, int>> candidates;
    int total = 0;
    for (const auto& card : cardProbabilities_) {
        if (handType >= static_cast<int>(card.Probabilities.size())) {
            throw std::runtime_error("Golden Hand card " + card.CardID + " has no cell for type " +
                                     std::to_string(handType));
        }
        const auto& cell = card.Probabilities[static_cast<std::size_t>(handType)];
        // An auto-include card is dealt outright and takes no part in the draw; a weight of zero
        // or less keeps the card out of this hand type.
        if (cell == AutoIncludeCardID) {
            result.push_back(card.CardID);
        } else if (const int w = ParseWeight(cell); w > 0) {
            candidates.emplace_back(&card, w);
            total += w;
        }
    }
    // Checked before drawing: short data would otherwise loop or deal a short hand.
    if (result.size() + candidates.size() < static_cast<std::size_t>(HandSize)) {
        throw std::runtime_error("Golden Hand type " + std::to_string(handType) + " offers only " +
                                 std::to_string(result.size() + candidates.size()) + " cards");
    }
    while (result.size() < static_cast<std::size_t>(HandSize)) {
        const int c = platform::Random::Range(0, total);
        int sum = 0;
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            sum += it->second;
            if (sum >= c) {
                result.push_back(it->first->CardID);
                // Taking the card out along with its weight prevents a repeat and keeps total
                // equal to the sum of the weights left.
                total -= it->second;
                candidates.erase(it);
                break;
            }
        }
    }
    return result;
}

std::vector<std::string> GoldenHandData::GetNewGoldenHandIDs() {
    int level = 1;
    if (auto* backend = BackendManager::Instance()) {
        level = backend->Progression().GetPlayerLevel();
    }
    const int handType = ChooseHandType(level);
    HeartsGame* game = nullptr;
    if (auto* manager = GameInstanceManager::Instance()) {
        game = manager->CurrentGame();
    }
    // Set before the draw and undone if DrawCards throws. A failure in ChooseHandType comes
    // earlier, so the game isn't marked at all then.
    if (game != nullptr) {
        game->SetGoldenHandUsedThisRound(std::to_string(handType));
    }
    try {
        return DrawCards(handType);
    } catch (...) {
        // No Golden Hand is dealt, so the round must not count as one.
        if (game != nullptr) {
            game->SetGoldenHandUsedThisRound(std::nullopt);
        }
        throw;
    }
}

}  // namespace hearts
