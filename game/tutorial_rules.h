#pragma once
// The rules of the two scripted tutorial games: every rule of HeartsRules,
// plus the cards some seats must pass or play so that the guided games run as
// written. The tables are part of the game's script, not authored data.
//
// Asset "Databases/Rules/TutorialHeartsRules":
//   {"tutorialHeartsRules": { the same values as "heartsRules" }}
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/hearts_rules.h"

namespace hearts {

class TutorialHeartsRules : public HeartsRules {
public:
    // A scripted pass is forced only when the hand holds all of its cards.
    static constexpr int PassCardAmount = 3;

    // Seat id → card id; a seat present with no card plays freely.
    using TrickPlays = std::map<int, std::optional<std::string>>;
    // Trick number (the game's CurrentTrick, counted across rounds) → plays.
    using PlayTable = std::map<int, TrickPlays>;
    // Seat id → card ids; a seat present with none passes freely.
    using RoundPasses = std::map<int, std::optional<std::vector<std::string>>>;
    // Round number (the game's CurrentRound, 1 for the first) → passes.
    using PassTable = std::map<int, RoundPasses>;

    static const PlayTable& GameOnePlays();
    static const PlayTable& GameTwoPlays();
    static const PassTable& GameTwoPasses();

    // The set-up records of the two tutorial games, held by the game instance
    // manager, which hands them over before the first tutorial game starts.
    void SetTutorialSetups(std::shared_ptr<const HeartsDataModel> gameOne,
                           std::shared_ptr<const HeartsDataModel> gameTwo);

    // Picks the tables when the set-up is one of the tutorial games; any other
    // set-up keeps the tables of the last tutorial game.
    void Initialize(HeartsGame* game, const HeartsDataModel* model) override;

    // For the game's current trick and round.
    Card* GetForcedCardToPlay(const std::vector<Card*>& handCards, int playerID) const override;
    std::optional<std::vector<Card*>> GetForcedCardsToPass(const std::vector<Card*>& handCards,
                                                           int playerID) const override;

    // The same lookups for a given trick or round.
    Card* GetForcedCardToPlayInTrick(const std::vector<Card*>& handCards, int playerID,
                                     int trick) const;
    std::optional<std::vector<Card*>> GetForcedCardsToPassInRound(
        const std::vector<Card*>& handCards, int playerID, int round) const;

    const std::optional<PlayTable>& TutorialPlays() const { return tutorialPlays_; }
    const std::optional<PassTable>& TutorialPasses() const { return tutorialPasses_; }

private:
    std::shared_ptr<const HeartsDataModel> gameOneSetup_;
    std::shared_ptr<const HeartsDataModel> gameTwoSetup_;
    std::optional<PassTable> tutorialPasses_;
    std::optional<PlayTable> tutorialPlays_;
};

// The authored asset that carries the tutorial rules.
class TutorialHeartsRulesScriptableObject {
public:
    static std::shared_ptr<TutorialHeartsRulesScriptableObject> LoadAsset(
        const platform::json::Json& data, std::string_view path);

    const std::shared_ptr<hearts::TutorialHeartsRules>& TutorialHeartsRules() const {
        return rules_;
    }

private:
    std::shared_ptr<hearts::TutorialHeartsRules> rules_;
};

}  // namespace hearts
