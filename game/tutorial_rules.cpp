/*
 * Keeps the scripted cards of two guided games in fixed tables and answers from them which cards a
 * seat must play or pass. SetTutorialSetups stores the two known set-ups, and Initialize compares
 * the starting set-up with them and copies the matching tables into the rules, so it must run
 * after the set-ups are handed over. A lookup then goes by trick or round, by seat, and last by
 * the cards in the hand. A miss at any of these steps falls through to the answer of HeartsRules.
 */
#include "game/tutorial_rules.h"

#include <algorithm>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"

namespace hearts {
namespace {

using Plays = TutorialHeartsRules::TrickPlays;
using Passes = std::vector<std::string>;

// Marks a seat that is listed but not scripted. The lookups treat it exactly like a seat that is
// absent from the table.
constexpr auto kFree = std::nullopt;

// A set-up that was never handed over is null and matches nothing, so its tables are not picked.
bool SameSetup(const HeartsDataModel& model, const std::shared_ptr<const HeartsDataModel>& setup) {
    return setup && model.CompareID({setup.get()});
}

}  // namespace

// Tricks 0 to 12 make up one full round of thirteen. Seat 0 is scripted only in tricks 0, 1, 4 and
// 5, while the other three seats are scripted throughout. The map orders entries by seat, which is
// not the order of play.
const TutorialHeartsRules::PlayTable& TutorialHeartsRules::GameOnePlays() {
    static const PlayTable table = {
        {0, Plays{{0, "KC"}, {1, "2C"}, {2, "AC"}, {3, "8C"}}},
        {1, Plays{{0, "JD"}, {1, "AD"}, {2, "KD"}, {3, "9D"}}},
        {2, Plays{{0, kFree}, {1, "8S"}, {2, "JS"}, {3, "9S"}}},
        {3, Plays{{0, kFree}, {1, "QC"}, {2, "6C"}, {3, "3C"}}},
        {4, Plays{{0, "AH"}, {1, "JC"}, {2, "5C"}, {3, "10C"}}},
        {5, Plays{{0, "QH"}, {1, "7C"}, {2, "KH"}, {3, "9C"}}},
        {6, Plays{{0, kFree}, {1, "QD"}, {2, "10D"}, {3, "6D"}}},
        {7, Plays{{0, kFree}, {1, "7S"}, {2, "QS"}, {3, "6S"}}},
        {8, Plays{{0, kFree}, {1, "10H"}, {2, "5H"}, {3, "JH"}}},
        {9, Plays{{0, kFree}, {1, "9H"}, {2, "AS"}, {3, "KS"}}},
        {10, Plays{{0, kFree}, {1, "8D"}, {2, "5D"}, {3, "4D"}}},
        {11, Plays{{0, kFree}, {1, "8H"}, {2, "7H"}, {3, "6H"}}},
        {12, Plays{{0, kFree}, {1, "2D"}, {2, "4S"}, {3, "3D"}}},
    };
    return table;
}

// Trick numbers run on across rounds, so 13 and 14 are the first two tricks of the second round.
// The first round has no scripted plays, only passes.
const TutorialHeartsRules::PlayTable& TutorialHeartsRules::GameTwoPlays() {
    static const PlayTable table = {
        {13, Plays{{0, kFree}, {1, "6C"}, {2, "2C"}, {3, "AC"}}},
        {14, Plays{{0, kFree}, {1, "5S"}, {2, "QS"}, {3, "3S"}}},
    };
    return table;
}

// Round 1 scripts all four seats; round 2 leaves seat 0 free. Every list must hold exactly
// PassCardAmount different cards, or the lookup could not find a full set and would drop the
// script for that seat.
const TutorialHeartsRules::PassTable& TutorialHeartsRules::GameTwoPasses() {
    static const PassTable table = {
        {1, RoundPasses{{0, Passes{"AS", "KD", "KH"}},
                        {1, Passes{"QS", "JD", "9D"}},
                        {2, Passes{"KS", "9H", "6H"}},
                        {3, Passes{"JS", "10D", "AC"}}}},
        {2, RoundPasses{{0, kFree},
                        {1, Passes{"KD", "KC", "QC"}},
                        {2, Passes{"JD", "10D", "KH"}},
                        {3, Passes{"QS", "AD", "2C"}}}},
    };
    return table;
}

void TutorialHeartsRules::SetTutorialSetups(std::shared_ptr<const HeartsDataModel> gameOne,
                                            std::shared_ptr<const HeartsDataModel> gameTwo) {
    gameOneSetup_ = std::move(gameOne);
    gameTwoSetup_ = std::move(gameTwo);
}

void TutorialHeartsRules::Initialize(HeartsGame* game, const HeartsDataModel* model) {
    // The base is initialized even for a null set-up; only the choice of tables is skipped then.
    HeartsRules::Initialize(game, model);
    if (model == nullptr) {
        return;
    }
    if (SameSetup(*model, gameOneSetup_)) {
        tutorialPlays_ = GameOnePlays();
        // Game one scripts no passes; a table left from an earlier second
        // game would force them on its later rounds.
        tutorialPasses_.reset();
    } else if (SameSetup(*model, gameTwoSetup_)) {
        tutorialPlays_ = GameTwoPlays();
        tutorialPasses_ = GameTwoPasses();
    }
}

Card* TutorialHeartsRules::GetForcedCardToPlay(const std::vector<Card*>& handCards,
                                               int playerID) const {
    // Without a game there is no current trick to look up, so the base rules decide.
    if (Game() == nullptr) {
        return HeartsRules::GetForcedCardToPlay(handCards, playerID);
    }
    return GetForcedCardToPlayInTrick(handCards, playerID, Game()->CurrentTrick());
}

std::optional<std::vector<Card*>> TutorialHeartsRules::GetForcedCardsToPass(
    const std::vector<Card*>& handCards, int playerID) const {
    if (Game() == nullptr) {
        return HeartsRules::GetForcedCardsToPass(handCards, playerID);
    }
    return GetForcedCardsToPassInRound(handCards, playerID, Game()->CurrentRound());
}

// In game one, seat 0 in trick 4 gets "AH" if it holds that card, while in trick 2 its entry is
// empty and the base rules answer. A scripted card that is not in the hand also leads to the base
// rules. The result is one of the pointers passed in.
Card* TutorialHeartsRules::GetForcedCardToPlayInTrick(const std::vector<Card*>& handCards,
                                                      int playerID, int trick) const {
    if (tutorialPlays_) {
        if (auto plays = tutorialPlays_->find(trick); plays != tutorialPlays_->end()) {
            if (auto play = plays->second.find(playerID);
                play != plays->second.end() && play->second) {
                auto card = std::find_if(handCards.begin(), handCards.end(), [&](const Card* c) {
                    return c->GetCardData()->ID() == *play->second;
                });
                if (card != handCards.end()) {
                    return *card;
                }
            }
        }
    }
    return HeartsRules::GetForcedCardToPlay(handCards, playerID);
}

// Walks the hand rather than the script, so the cards come back in hand order.
std::optional<std::vector<Card*>> TutorialHeartsRules::GetForcedCardsToPassInRound(
    const std::vector<Card*>& handCards, int playerID, int round) const {
    if (tutorialPasses_) {
        if (auto passes = tutorialPasses_->find(round); passes != tutorialPasses_->end()) {
            if (auto pass = passes->second.find(playerID);
                pass != passes->second.end() && pass->second) {
                const std::vector<std::string>& ids = *pass->second;
                std::vector<Card*> found;
                for (Card* card : handCards) {
                    if (std::find(ids.begin(), ids.end(), card->GetCardData()->ID()) != ids.end()) {
                        found.push_back(card);
                    }
                }
                // All or nothing: a hand with two of the three scripted cards passes by the base
                // rules instead of mixing script and choice.
                if (found.size() == PassCardAmount) {
                    return found;
                }
            }
        }
    }
    return HeartsRules::GetForcedCardsToPass(handCards, playerID);
}

// Returns null when the key is absent or the values are rejected, so an asset returned from here
// always carries rules.
std::shared_ptr<TutorialHeartsRulesScriptableObject> TutorialHeartsRulesScriptableObject::LoadAsset(
    const platform::json::Json& data, std::string_view path) {
    auto it = data.find("tutorialHeartsRules");
    if (it == data.end()) {
        DebugLogger::LogError("Rules asset \"" + std::string(path) +
                              "\" has no \"tutorialHeartsRules\"");
        return nullptr;
    }
    // The namespace is spelled out because the asset class has a method of the same name, which
    // would hide the type here.
    auto rules = std::make_shared<hearts::TutorialHeartsRules>();
    if (!rules->LoadValues(*it, path)) {
        return nullptr;
    }
    auto asset = std::make_shared<TutorialHeartsRulesScriptableObject>();
    asset->rules_ = std::move(rules);
    return asset;
}

}  // namespace hearts
