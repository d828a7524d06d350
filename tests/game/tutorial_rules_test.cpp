/*
 * Checks which cards the tutorial rules force a seat to play or pass, and that their other rule
 * values match the normal ones. The fixture loads the rules and three set-ups and names two of
 * them as the tutorial games. A test then calls Initialize with a set-up, which selects the
 * tables, before it asks for cards. Hands and answers are written as strings of card ids, so most
 * expectations are plain tables of trick or round, seat, hand and result. The last tests ask
 * through a game's current trick and round instead of passing the numbers in.
 */
#include "game/tutorial_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/packaged_cards.h"

namespace hearts {
namespace {

using platform::Resources;
using platform::json::Json;

// Builds a four-seat record whose id is the caller's choice, with seat 0 as the human. It stands
// apart from the packaged set-ups, so a test can tell a match by id from a match by object.
std::shared_ptr<const HeartsDataModel> MakeSetup(const std::string& id) {
    Json players = Json::array();
    for (int seat = 0; seat < 4; ++seat) {
        players.push_back({{"isHuman", seat == 0}, {"difficultyLevel", 1}});
    }
    auto model = std::make_shared<HeartsDataModel>();
    platform::json::FromJson(Json{{"id", id},
                                  {"gameType", "Local"},
                                  {"players", players},
                                  {"startingPassDirection", "None"},
                                  {"cardsPerPlayer", 13}},
                             *model);
    return model;
}

std::shared_ptr<const HeartsDataModel> LoadSetup(const std::string& name) {
    auto asset = Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/" + name);
    // A set-up that fails to load comes back as null, which the assertion in SetUp turns into a
    // failure before any test body runs.
    return asset ? asset->Model() : nullptr;
}

class TutorialRulesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        asset_ = Resources::Load<TutorialHeartsRulesScriptableObject>(
            "Databases/Rules/TutorialHeartsRules");
        ASSERT_TRUE(asset_);
        ASSERT_TRUE(asset_->TutorialHeartsRules());
        // The raw pointer is borrowed from the asset, so asset_ has to stay held for as long as
        // rules_ is used.
        rules_ = asset_->TutorialHeartsRules().get();
        gameOne_ = LoadSetup("TutorialOne");
        gameTwo_ = LoadSetup("TutorialTwo");
        normal_ = LoadSetup("Normal");
        ASSERT_TRUE(gameOne_ && gameTwo_ && normal_);
        // Must come before a test's Initialize, which recognises a tutorial game by comparing the
        // set-up it gets with these two.
        rules_->SetTutorialSetups(gameOne_, gameTwo_);
    }

    Card* CardOf(const std::string& id) { return cards_.Of(id); }

    // "2C 3D QS" gives those cards, in that order.
    std::vector<Card*> Hand(const std::string& ids) { return cards_.List(ids); }

    std::string ForcedPlay(int trick, int seat, const std::string& hand) {
        // The helper takes trick before seat, but the rules take seat before trick. Both are ints,
        // so a swap would compile.
        const Card* card = rules_->GetForcedCardToPlayInTrick(Hand(hand), seat, trick);
        return card != nullptr ? card->GetCardData()->ID() : "-";
    }

    std::string ForcedPass(int round, int seat, const std::string& hand) {
        const auto cards = rules_->GetForcedCardsToPassInRound(Hand(hand), seat, round);
        // No forced pass reads "-", while a list that is present but empty would read "", so the
        // two cannot be confused.
        if (!cards) {
            return "-";
        }
        std::string ids;
        for (const Card* card : *cards) {
            ids += (ids.empty() ? "" : " ") + card->GetCardData()->ID();
        }
        return ids;
    }

    std::shared_ptr<const HeartsDataModel> gameOne_;
    std::shared_ptr<const HeartsDataModel> gameTwo_;
    std::shared_ptr<const HeartsDataModel> normal_;
    std::shared_ptr<const TutorialHeartsRulesScriptableObject> asset_;
    TutorialHeartsRules* rules_ = nullptr;
    testing_support::PackagedCards cards_;
};

// One row for both kinds of table. Plays read the first number as a trick counted from 0, passes
// read it as a round counted from 1.
struct ForcedCase {
    int trickOrRound;
    int seat;
    const char* hand;
    const char* forced;  // "-" for none
};

TEST_F(TutorialRulesTest, KeepsTheNormalRuleValues) {
    auto normal = Resources::Load<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
    ASSERT_TRUE(normal);
    const HeartsRules& base = *normal->HeartsRules();
    EXPECT_EQ(rules_->StartingCard(), base.StartingCard());
    EXPECT_EQ(rules_->DeckData(), base.DeckData());
    EXPECT_EQ(rules_->RankValues(), base.RankValues());
    EXPECT_EQ(rules_->SuitsData(), base.SuitsData());
    EXPECT_EQ(rules_->PassCardCount(), base.PassCardCount());
    // Stops the test on a size mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(rules_->PointCards().size(), base.PointCards().size());
    for (std::size_t i = 0; i < base.PointCards().size(); ++i) {
        EXPECT_EQ(rules_->PointCards()[i].Card(), base.PointCards()[i].Card());
        EXPECT_EQ(rules_->PointCards()[i].Points(), base.PointCards()[i].Points());
        EXPECT_EQ(rules_->PointCards()[i].CanBeLeadAnyTime(),
                  base.PointCards()[i].CanBeLeadAnyTime());
    }
    // The rules themselves are unchanged too.
    EXPECT_FALSE(rules_->IsValidCardPlay(Hand("2C 3D"), CardOf("3D"), nullptr, true, false, 0));
}

TEST_F(TutorialRulesTest, GameOneForcesItsPlays) {
    rules_->Initialize(nullptr, gameOne_.get());
    // Tricks 13 and -1 lie just outside a 13-trick round and must give no card rather than read
    // past a table. The other "-" rows are seats for which nothing in the given hand is forced.
    const ForcedCase cases[] = {
        {0, 0, "3C KC 5D", "KC"}, {0, 1, "9C 2C", "2C"}, {0, 3, "8C", "8C"},
        {2, 0, "8S 3C JS", "-"},  {2, 1, "2D 8S", "8S"}, {2, 2, "JS QS", "JS"},
        {2, 3, "9S", "9S"},       {4, 0, "AH QH", "AH"}, {7, 2, "QS 4S", "QS"},
        {12, 1, "2D", "2D"},      {12, 3, "3D", "3D"},   {4, 1, "5C 7C", "-"},
        {13, 1, "6C", "-"},       {-1, 1, "2C", "-"},
    };
    for (const ForcedCase& c : cases) {
        EXPECT_EQ(ForcedPlay(c.trickOrRound, c.seat, c.hand), c.forced)
            << "trick " << c.trickOrRound << ", seat " << c.seat;
    }
    // The first tutorial game forces plays but no pass for this hand.
    EXPECT_EQ(ForcedPass(1, 1, "QS JD 9D"), "-");
}

TEST_F(TutorialRulesTest, GameTwoForcesItsPassesAndPlays) {
    rules_->Initialize(nullptr, gameTwo_.get());
    // The answer follows the order of the hand: "KH 2C KD AS" gives "KH KD AS". It is also all or
    // nothing: seat 1 in round 2 gets "-" for "KD KC 3H", because QC is missing, rather than the
    // two cards it does hold.
    const ForcedCase passes[] = {
        {1, 0, "2C AS 3D KD KH 4S", "AS KD KH"},
        {1, 0, "KH 2C KD AS", "KH KD AS"},
        {1, 3, "AC 10D JS", "AC 10D JS"},
        {2, 0, "KD KC QC", "-"},
        {2, 1, "2D KC QC KD", "KC QC KD"},
        {2, 2, "KH 10D JD", "KH 10D JD"},
        {2, 3, "2C AD 3H QS", "2C AD QS"},
        {2, 1, "KD KC 3H", "-"},
        {3, 1, "KD KC QC", "-"},
    };
    for (const ForcedCase& c : passes) {
        EXPECT_EQ(ForcedPass(c.trickOrRound, c.seat, c.hand), c.forced)
            << "round " << c.trickOrRound << ", seat " << c.seat;
    }
    // Trick 13 is the opening trick of round 2, as round 1 uses up 0 to 12. Trick 0 with KC, which
    // game one forces for seat 0, must give nothing here.
    const ForcedCase plays[] = {
        {13, 0, "6C 2C", "-"}, {13, 1, "6C 2C", "6C"}, {13, 2, "3C 2C", "2C"},
        {13, 3, "AC", "AC"},   {14, 2, "QS 2S", "QS"}, {0, 0, "KC", "-"},
    };
    for (const ForcedCase& c : plays) {
        EXPECT_EQ(ForcedPlay(c.trickOrRound, c.seat, c.hand), c.forced)
            << "trick " << c.trickOrRound << ", seat " << c.seat;
    }
}

TEST_F(TutorialRulesTest, TablesFollowTheTutorialSetups) {
    // Not yet told of a tutorial game: nothing is forced.
    EXPECT_EQ(ForcedPlay(0, 0, "KC"), "-");
    EXPECT_EQ(ForcedPass(1, 0, "AS KD KH"), "-");

    rules_->Initialize(nullptr, normal_.get());
    EXPECT_EQ(ForcedPlay(0, 0, "KC"), "-");
    EXPECT_EQ(ForcedPass(1, 0, "AS KD KH"), "-");

    rules_->Initialize(nullptr, gameOne_.get());
    EXPECT_EQ(ForcedPlay(0, 0, "KC"), "KC");
    EXPECT_EQ(ForcedPass(1, 0, "AS KD KH"), "-");

    rules_->Initialize(nullptr, gameTwo_.get());
    EXPECT_EQ(ForcedPlay(0, 0, "KC"), "-");
    EXPECT_EQ(ForcedPlay(14, 1, "5S"), "5S");
    EXPECT_EQ(ForcedPass(1, 0, "AS KD KH"), "AS KD KH");

    // A set-up that is neither tutorial game leaves the tables alone.
    rules_->Initialize(nullptr, normal_.get());
    // Still the answer of game two, set before the normal set-up was passed in.
    EXPECT_EQ(ForcedPlay(14, 1, "5S"), "5S");

    // Only the ids decide: another record with the first tutorial's id is that
    // game. Game one after game two drops the second game's passes as well.
    rules_->Initialize(nullptr, MakeSetup("TutorialOne").get());
    // The record made for that call is a temporary and already gone, so the answers from here on
    // may not depend on reading it.
    EXPECT_EQ(ForcedPlay(0, 0, "KC"), "KC");
    EXPECT_EQ(ForcedPlay(14, 1, "5S"), "-");
    EXPECT_EQ(ForcedPass(2, 1, "KD KC QC"), "-");
}

TEST_F(TutorialRulesTest, ForcedCardsFollowTheGamesTrickAndRound) {
    // The game gets its own copy, so the loaded set-up stays as it was.
    auto model = std::make_shared<HeartsDataModel>(*gameTwo_);
    HeartsGame game;
    rules_->Initialize(&game, model.get());
    game.Initialize(model, nullptr, {}, nullptr, asset_->TutorialHeartsRules(), nullptr);

    // The second round's first trick is trick 13: the count runs across rounds.
    game.SetCurrentRound(2);
    // With 13 cards each, tricks 0 to 12 belong to round 1, so round 2 opens at 13. For seat 2
    // this must find the same 2C as asking for trick 13 outright.
    game.SetCurrentTrick(13);
    const Card* forced = rules_->GetForcedCardToPlay(Hand("3C 2C"), 2);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->GetCardData()->ID(), "2C");
    // Seat 0 holds all three cards that seat 1 must pass in this round, yet gets no forced pass:
    // the seat counts as well as the hand.
    EXPECT_EQ(rules_->GetForcedCardsToPass(Hand("KD KC QC"), 0), std::nullopt);
    const auto passed = rules_->GetForcedCardsToPass(Hand("QC 2D KC KD"), 1);
    ASSERT_TRUE(passed);
    EXPECT_EQ(*passed, Hand("QC KC KD"));

    // Moves trick and round on without a new Initialize, so the answers must be looked up from the
    // game at each call.
    game.SetCurrentTrick(15);
    game.SetCurrentRound(3);
    EXPECT_EQ(rules_->GetForcedCardToPlay(Hand("3C 2C"), 2), nullptr);
    EXPECT_EQ(rules_->GetForcedCardsToPass(Hand("QC KC KD"), 1), std::nullopt);
    game.Uninitialize();
}

TEST_F(TutorialRulesTest, WithoutAGameNothingIsForced) {
    // Game two's tables do force 6C for seat 1 at trick 13, but with a null game there is no
    // current trick or round to look up, so the answer is none.
    rules_->Initialize(nullptr, gameTwo_.get());
    EXPECT_EQ(rules_->GetForcedCardToPlay(Hand("6C"), 1), nullptr);
    EXPECT_EQ(rules_->GetForcedCardsToPass(Hand("QS JD 9D"), 1), std::nullopt);
}

}  // namespace
}  // namespace hearts
