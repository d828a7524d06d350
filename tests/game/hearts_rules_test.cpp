/*
 * Checks the Hearts rules as they come out of the packaged asset, so the authored values are
 * tested along with the logic. Tests write hands as strings of card ids, which the fixture turns
 * into table cards, and then pass the hand, lead card and trick state straight to the rules, so no
 * game is needed. One test near the end binds the rules to a running game instead and uses the
 * shorter overloads, which take that state from the game.
 */
#include "game/hearts_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/packaged_cards.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::Resources;

// The authored rules over the real card assets, with one table card per id.
class HeartsRulesTest : public testing_support::EngineTest {
protected:
    // The data path has to be set before the load, which looks the asset up under it. A fatal
    // failure in SetUp makes GoogleTest skip the test body, so tests can use rules_ without a null
    // check.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        asset_ = Resources::Load<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
        ASSERT_TRUE(asset_);
        ASSERT_TRUE(asset_->HeartsRules());
        rules_ = asset_->HeartsRules().get();
    }

    Card* CardOf(const std::string& id) { return cards_.Of(id); }

    // "2C 3D QS" gives those cards, in that order.
    std::vector<Card*> Hand(const std::string& ids) { return cards_.List(ids); }

    static std::string Ids(const std::vector<Card*>& cards) {
        std::string ids;
        for (const Card* card : cards) {
            ids += (ids.empty() ? "" : " ") + card->GetCardData()->ID();
        }
        return ids;
    }

    // Takes a bare rank id such as "10", not a card id such as "10H". The pointer comes from a
    // temporary owner, so something else has to keep the rank loaded while it is used.
    const RankData* Rank(const std::string& id) {
        return Resources::Load<RankData>("Cards/Ranks/" + id).get();
    }

    // Owns the object rules_ points to, so it has to stay set while a test uses rules_.
    std::shared_ptr<const HeartsRulesScriptableObject> asset_;
    HeartsRules* rules_ = nullptr;
    testing_support::PackagedCards cards_;
};

// The starting card, deck and lookups are compared by pointer: the rules must refer to the same
// objects the resource loader hands out, not to equal copies. The 14 point cards are 13 hearts and
// the queen of spades, and 26 is 13 hearts at 1 plus the queen at 13.
TEST_F(HeartsRulesTest, AuthoredValuesAreTheSharedCardAssets) {
    auto twoOfClubs = Resources::Load<CardData>("Cards/Cards/2C");
    auto queenOfSpades = Resources::Load<CardData>("Cards/Cards/QS");
    EXPECT_EQ(rules_->StartingCard(), twoOfClubs.get());
    EXPECT_EQ(rules_->DeckData(), Resources::Load<DeckData>("Cards/Deck"));
    EXPECT_EQ(rules_->DeckData()->Cards().size(), 52u);
    EXPECT_EQ(rules_->PassCardCount(), 3);
    EXPECT_EQ(rules_->GetRankTotal(), 13);
    EXPECT_EQ(rules_->GetNumberOfPointCards(), 14);
    EXPECT_EQ(HeartsRules::GetShootTheMoonScore(), 26);

    EXPECT_EQ(rules_->GetPointsForCard(*queenOfSpades), 13);
    EXPECT_TRUE(rules_->GetPointCardCanBeLedAnyTime(*queenOfSpades));
    for (const auto& card : rules_->DeckData()->Cards()) {
        if (card->Suit()->ID() == "H") {
            EXPECT_EQ(rules_->GetPointsForCard(*card), 1) << card->ID();
            EXPECT_FALSE(rules_->GetPointCardCanBeLedAnyTime(*card)) << card->ID();
        } else if (card.get() != queenOfSpades.get()) {
            EXPECT_EQ(rules_->GetPointCard(*card), nullptr) << card->ID();
            EXPECT_EQ(rules_->GetPointsForCard(*card), 0) << card->ID();
        }
    }

    EXPECT_EQ(rules_->GetCard("QS"), queenOfSpades.get());
    EXPECT_EQ(rules_->GetSuit("S"), Resources::Load<SuitData>("Cards/Suits/S").get());
    // Rank values are zero-based positions counted up from the two, so the ace is 12, one below
    // the rank total of 13.
    EXPECT_EQ(rules_->GetRankValue(Rank("2")), 0);
    EXPECT_EQ(rules_->GetRankValue(Rank("10")), 8);
    EXPECT_EQ(rules_->GetRankValue(Rank("A")), 12);
}

TEST_F(HeartsRulesTest, UnknownCardAndSuitIdsAreLoggedAndGiveNone) {
    LogCapture log;
    EXPECT_EQ(rules_->GetCard("1X"), nullptr);
    EXPECT_EQ(rules_->GetSuit("X"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Card ID doesn't exist!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Suit ID doesn't exist!"));
}

TEST_F(HeartsRulesTest, MissingAuthoredReferenceFailsTheLoad) {
    auto json = Resources::LoadJson("Databases/Rules/HeartsRules");
    ASSERT_TRUE(json);
    // This is a copy, so pointing the first point card at an id that names no card leaves the
    // loaded JSON unchanged.
    auto values = (*json)["heartsRules"];
    values["pointCards"][0]["card"] = "Cards/Cards/1X";

    HeartsRules rules;
    LogCapture log;
    EXPECT_FALSE(rules.LoadValues(values, "Databases/Rules/Broken"));
    EXPECT_GE(log.CountAtLeast(LogLevel::Error), 1u);

    // The same values wrapped as a whole asset: the failed load has to come out as null, not as an
    // asset with a rule missing.
    auto data = platform::json::Json::object({{"heartsRules", values}});
    EXPECT_EQ(HeartsRulesScriptableObject::LoadAsset(data, "Databases/Rules/Broken"), nullptr);
}

struct PlayCase {
    const char* hand;
    const char* played;
    const char* lead;  // empty when leading
    bool firstTrick;
    bool heartsBroken;
    bool legal;
    const char* why;
};

TEST_F(HeartsRulesTest, LeadingAndFollowing) {
    // Several rows share a hand and change one condition, which shows what decides. AD 5H cannot
    // follow a club: on the first trick 5H is refused because AD is a discard without points, on a
    // later trick it is accepted. QS 5H has no such discard, so both cards are legal even on the
    // first trick. Leading with hearts unbroken, 5H is legal from 5H 9H but not from 5H QS, since
    // the queen may be led.
    const PlayCase cases[] = {
        // Leading.
        {"2C 3D 5H", "2C", "", true, false, true, "the starting card is always legal"},
        {"2C 3D", "3D", "", true, false, false, "holding the starting card, nothing else"},
        {"2C AH", "AH", "", true, true, false, "starting card first, even with hearts broken"},
        {"3D 5H", "5H", "", false, false, false, "a heart while holding a diamond"},
        {"3D 5H", "3D", "", false, false, true, "a non-point card"},
        {"5H 9H", "5H", "", false, false, true, "only hearts left"},
        {"5H QS", "5H", "", false, false, false, "the queen of spades may be led instead"},
        {"3D QS", "QS", "", false, false, true, "the queen of spades may be led any time"},
        {"3D 5H", "5H", "", false, true, true, "hearts broken"},
        // Following.
        {"KC AD", "KC", "4C", false, false, true, "following suit"},
        {"KC AD", "AD", "4C", false, false, false, "not following while able to"},
        {"AD 5H", "AD", "2C", true, false, true, "first trick, void, non-point discard"},
        {"AD 5H", "5H", "2C", true, false, false, "first trick, a heart while holding AD"},
        {"AD QS", "QS", "2C", true, false, false, "first trick, the queen while holding AD"},
        {"QS 5H", "QS", "2C", true, false, true, "first trick, only point cards: the queen"},
        {"QS 5H", "5H", "2C", true, false, true, "first trick, only point cards: a heart"},
        {"AD 5H", "5H", "4C", false, false, true, "later tricks, void: anything"},
        {"AD QS", "QS", "4C", false, false, true, "later tricks, void: the queen"},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A null lead card tells the rule that the player is leading.
        const Card* lead = *c.lead != '\0' ? CardOf(c.lead) : nullptr;
        LogCapture log;
        EXPECT_EQ(rules_->IsValidCardPlay(Hand(c.hand), CardOf(c.played), lead, c.firstTrick,
                                          c.heartsBroken, 1),
                  c.legal);
        // Refusing a card the player holds is an ordinary answer and logs no error, unlike asking
        // about a card outside the hand.
        EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 0u);
    }
}

TEST_F(HeartsRulesTest, ValidChoicesKeepHandOrder) {
    const auto hand = Hand("AD 5H 3D QS 9C");
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand, CardOf("4D"), false, false, 2)), "AD 3D");
    // Following suit outranks the first-trick ban on points. QS is the only spade here and 5H the
    // only heart, so each is the single legal answer to a lead of its suit although the
    // first-trick flag is set.
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand, CardOf("4S"), true, false, 2)), "QS");
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand, CardOf("2C"), true, false, 2)), "9C");
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand, CardOf("4H"), true, false, 2)), "5H");
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand, nullptr, false, false, 2)), "AD 3D QS 9C");
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand, nullptr, false, true, 2)), "AD 5H 3D QS 9C");
    EXPECT_EQ(Ids(rules_->GetValidChoices(Hand("9C 2C"), nullptr, true, false, 0)), "2C");
}

// The one-pass lead filter the AI uses must choose exactly as the card-by-card rule.
TEST_F(HeartsRulesTest, BaseLeadsMatchTheValidLeads) {
    for (const char* ids : {"AD 5H 3D QS 9C", "9C 2C", "2C 5H QH", "5H QH", "QS 5H", "KH", ""}) {
        for (const bool broken : {false, true}) {
            const auto hand = Hand(ids);
            // The list starts with a card found in none of the hands, to show that the call
            // appends. If it cleared the list instead, the erase below would drop a real lead and
            // the comparison would fail.
            std::vector<Card*> leads{CardOf("7D")};
            rules_->AppendBaseLeads(hand, broken, leads);
            leads.erase(leads.begin());
            EXPECT_EQ(Ids(leads), Ids(rules_->GetValidChoices(hand, nullptr, false, broken, 0)))
                << ids << (broken ? " broken" : "");
        }
    }
}

TEST_F(HeartsRulesTest, PlayingACardNotInHandIsLoggedAndInvalid) {
    LogCapture log;
    // The queen may be led at any time, so the refusal here can come only from her absence from
    // the hand.
    EXPECT_FALSE(rules_->IsValidCardPlay(Hand("3D 5H"), CardOf("QS"), nullptr, false, true, 0));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "playing card that is not in list of choices QS"));
}

// The count is compared with the rules' 3, and the chosen cards are looked up in the hand. 3D KH
// QS has the right count and fails on KH. The last choice shows that cards may be named in a
// different order from the hand.
TEST_F(HeartsRulesTest, PassNeedsTheRulesCountOfHeldCards) {
    const auto hand = Hand("2C 3D 5H QS AS");
    {
        LogCapture log;
        EXPECT_FALSE(rules_->IsValidCardPass(hand, Hand("3D 5H")));
        EXPECT_TRUE(log.Contains(
            LogLevel::Error, "passing number of cards does not match rules 2 chosen vs rules 3"));
    }
    {
        LogCapture log;
        EXPECT_FALSE(rules_->IsValidCardPass(hand, Hand("3D KH QS")));
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, "passing card that is not in list of choices KH"));
    }
    {
        LogCapture log;
        EXPECT_TRUE(rules_->IsValidCardPass(hand, Hand("AS QS 2C")));
        EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 0u);
    }
}

TEST_F(HeartsRulesTest, TrickGoesToTheHighestCardOfTheLeadSuit) {
    // Seat 1 led; seat 0 discarded a higher card of another suit.
    const auto trick = Hand("AD 5C 9C 3C");
    // The result is an index into the trick, which is also the seat. The ace of diamonds is
    // ignored because clubs were led, and 9C beats 5C and 3C, giving 2. Without a lead card there
    // is no suit to judge by, so the result is -1.
    EXPECT_EQ(rules_->GetTrickWinner(trick, CardOf("5C")), 2);
    EXPECT_EQ(rules_->GetTrickWinner(Hand("KS QS AH 2S"), CardOf("KS")), 0);
    EXPECT_EQ(rules_->GetTrickWinner(trick, nullptr), -1);
}

TEST_F(HeartsRulesTest, RoundPointsWithAndWithoutTheMoon) {
    const std::string allHearts = "2H 3H 4H 5H 6H 7H 8H 9H 10H JH QH KH AH";
    struct Case {
        std::vector<std::string> piles;
        std::vector<int> points;
    };
    // In the first row seat 1 holds all 26 points, which becomes 0 for that seat and 26 for the
    // other three. In the second row the same 26 are split into 3, 13 and 10, so they stand as
    // counted.
    const Case cases[] = {
        {{"2C 3D", allHearts + " QS 4C", "", "AD"}, {26, 0, 26, 26}},
        {{"2H 3H 2C 4H", "QS KS", "5H 6H 7H 8H 9H 10H JH QH KH AH", "AS"}, {3, 13, 10, 0}},
        {{"", "", "", ""}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<Card*>> piles;
        for (const auto& pile : c.piles) {
            piles.push_back(Hand(pile));
        }
        EXPECT_EQ(rules_->GetPointsForRound(piles), c.points);
    }

    // A won trick scores as the round of piles where only the winner's holds
    // it, a shot moon included; a winner that is no seat scores nothing.
    struct Won {
        std::string cards;
        int winner;
    };
    const Won won[] = {{"QS 2H 3S 4S", 2},     {"3C 4C 5C 6C", 0}, {"", 1},
                       {allHearts + " QS", 3}, {"QS 2H", -1},      {"QS 2H", 4}};
    for (const Won& w : won) {
        SCOPED_TRACE(w.cards + " to " + std::to_string(w.winner));
        std::vector<std::vector<Card*>> piles(4);
        if (w.winner >= 0 && w.winner < 4) {
            piles[static_cast<std::size_t>(w.winner)] = Hand(w.cards);
        }
        // The stale nines would show up in the result if the call added to the list or kept its
        // length; it has to leave exactly four fresh values.
        std::vector<int> points{9, 9};  // a reused list of another length
        rules_->GetPointsForWonTrick(Hand(w.cards), w.winner, 4, points);
        EXPECT_EQ(points, rules_->GetPointsForRound(piles));
    }

    // One trick scored as a round: its points at the winner only.
    EXPECT_EQ(rules_->GetPointsForRound({{}, {}, Hand("QS 2H 3S 4S"), {}}),
              (std::vector<int>{0, 0, 14, 0}));
    EXPECT_EQ(rules_->GetPointsForTrick(Hand("QS 2H 3S 4H")), 15);
    EXPECT_EQ(rules_->GetNumberOfPointCards(Hand("QS 2H 3S 4H")), 3);
    EXPECT_TRUE(rules_->ContainsPointCard(Hand("3S QS")));
    EXPECT_FALSE(rules_->ContainsPointCard(Hand("3S KS AD")));

    // The moon depends on one seat holding 26, not on the sum: 25 and 1 also add up to 26 but do
    // not count.
    EXPECT_TRUE(HeartsRules::HasMoonBeenShot({0, 26, 0, 0}));
    EXPECT_FALSE(HeartsRules::HasMoonBeenShot({25, 1, 0, 0}));
    EXPECT_TRUE(HeartsRules::DidSomeoneGetPoints({0, 0, 1, 0}));
    EXPECT_FALSE(HeartsRules::DidSomeoneGetPoints({0, 0, 0, 0}));
}

TEST_F(HeartsRulesTest, RankComparisons) {
    // The question is asked about the second rank: the answer is true when it is at least as high
    // as the first, so a tie is true and king followed by queen is false.
    EXPECT_TRUE(rules_->IsRankHigher(Rank("Q"), Rank("Q")));
    EXPECT_TRUE(rules_->IsRankHigher(Rank("Q"), Rank("K")));
    EXPECT_FALSE(rules_->IsRankHigher(Rank("K"), Rank("Q")));
    EXPECT_TRUE(rules_->IsRankHigher(Rank("9"), Rank("10")));

    const RankData outsider("Z", "Zero");
    EXPECT_EQ(rules_->GetRankValue(&outsider), -1);

    EXPECT_EQ(rules_->CompareCardRank(CardOf("10H"), CardOf("9S")), 1);
    EXPECT_EQ(rules_->CompareCardRank(CardOf("9H"), CardOf("9S")), 0);
    EXPECT_EQ(rules_->CompareCardRank(CardOf("2H"), CardOf("AH")), -1);

    const auto hand = Hand("5H AD KH 2H 9S");
    EXPECT_EQ(rules_->GetHighestCardOfSuit(hand, "H"), CardOf("KH"));
    EXPECT_EQ(rules_->GetLowestCardOfSuit(hand, "H"), CardOf("2H"));
    EXPECT_EQ(rules_->GetHighestCardOfSuit(hand, "C"), nullptr);
    EXPECT_EQ(rules_->GetLowestCardOfSuit(hand, "C"), nullptr);
    EXPECT_EQ(rules_->GetHighestCardOfSuit(hand, ""), nullptr);

    EXPECT_TRUE(HeartsRules::ChoicesContainCard(hand, *CardOf("9S")->GetCardData()));
    EXPECT_FALSE(HeartsRules::ChoicesContainCard(hand, *CardOf("9C")->GetCardData()));
    EXPECT_TRUE(HeartsRules::ChoicesContainSuit(hand, rules_->GetSuit("D")));
    EXPECT_FALSE(HeartsRules::ChoicesContainSuit(hand, rules_->GetSuit("C")));
}

// The link counts ranks held in one suit from the ace down. The first limit is how many gaps may
// be stepped over, the second how many missing ranks one gap may span. For AS KS JS 9S with limits
// 1 and 1, ace and king count, the queen is stepped over, the jack makes 3, and the missing ten
// ends the run. With limits 2 and 1 the ten is stepped over too and the nine makes 4.
TEST_F(HeartsRulesTest, RankLinkFromHighest) {
    struct Case {
        const char* cards;
        int maxGapCount;
        int maxGapLength;
        int link;
        const char* why;
    };
    const Case cases[] = {
        {"QS 2H AS KS", 0, 0, 3, "unbroken run"},
        {"AS KS JS", 0, 0, 2, "no gaps allowed"},
        {"AS KS JS", 1, 1, 3, "one short gap stepped over"},
        {"AS KS JS 9S", 1, 1, 3, "a second gap beyond the count"},
        {"AS KS JS 9S", 2, 1, 4, "two short gaps"},
        {"AS JS 10S", 1, 1, 1, "a gap longer than allowed"},
        {"AS JS 10S", 1, 2, 3, "a gap within the length"},
        {"KS QS", 0, 0, 0, "missing the highest rank"},
        {"KS QS", 1, 1, 2, "the missing highest rank is a gap"},
        {"AH KH QH", 3, 3, 0, "no card of the suit"},
        {"KS AS KS QS", 0, 0, 3, "a rank held twice counts once"},
    };
    const SuitData* spades = rules_->GetSuit("S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(
            rules_->GetRankLinkFromHighest(spades, Hand(c.cards), c.maxGapCount, c.maxGapLength),
            c.link);
    }
}

TEST_F(HeartsRulesTest, HandRankBoundsOverTheWholeDeck) {
    std::vector<Card*> deck;
    for (const auto& card : rules_->DeckData()->Cards()) {
        deck.push_back(CardOf(card->ID()));
    }
    // The bounds are the lowest and highest rank sums a hand of this size can have. Thirteen cards
    // give 4*0 + 4*1 + 4*2 + 3 = 15 at the bottom and 4*12 + 4*11 + 4*10 + 9 = 141 at the top.
    rules_->SetMinMaxHandRankValues(deck, 13);
    EXPECT_EQ(rules_->MinRankValueForHand(), 15);
    EXPECT_EQ(rules_->MaxRankValueForHand(), 141);

    // A second call replaces the earlier bounds: two twos make 0 and two aces make 24.
    rules_->SetMinMaxHandRankValues(deck, 2);
    EXPECT_EQ(rules_->MinRankValueForHand(), 0);
    EXPECT_EQ(rules_->MaxRankValueForHand(), 24);
}

TEST_F(HeartsRulesTest, GameBoundQueriesReadTheRunningGame) {
    auto setup = Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/Normal");
    ASSERT_TRUE(setup);
    auto model = std::make_shared<HeartsDataModel>(*setup->Model());
    std::vector<Card*> deck;
    for (const auto& card : rules_->DeckData()->Cards()) {
        deck.push_back(CardOf(card->ID()));
    }
    HeartsGame game;
    rules_->Initialize(&game, model.get());
    game.Initialize(model, nullptr, deck, nullptr, asset_->HeartsRules(), nullptr);
    // This overload depends on the game and model bound above for its deck and hand size, and has
    // to reach the same bounds as the explicit call with 13 cards.
    rules_->SetMinMaxHandRankValues();
    EXPECT_EQ(rules_->Game(), &game);
    EXPECT_EQ(rules_->MinRankValueForHand(), 15);
    EXPECT_EQ(rules_->MaxRankValueForHand(), 141);

    // Nothing on the table yet: the current seat leads.
    const auto hand = Hand("3D 5H");
    game.SetCurrentPlayerIndex(2);
    game.SetIsHeartsBroken(false);
    EXPECT_FALSE(rules_->IsValidCardPlay(hand, CardOf("5H")));
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand)), "3D");
    game.SetIsHeartsBroken(true);
    EXPECT_TRUE(rules_->IsValidCardPlay(hand, CardOf("5H")));
    EXPECT_EQ(Ids(rules_->GetValidChoices(hand)), "3D 5H");
    game.Uninitialize();
}

TEST_F(HeartsRulesTest, NormalRulesForceNothing) {
    // Holding the starting card forces nothing: that rule is applied by the validity check, not
    // here. For passing, the empty optional means that no list is imposed, which differs from a
    // list with no cards in it.
    const auto hand = Hand("2C 3D 5H");
    EXPECT_EQ(rules_->GetForcedCardToPlay(hand, 0), nullptr);
    EXPECT_EQ(rules_->GetForcedCardsToPass(hand, 0), std::nullopt);
}

}  // namespace
}  // namespace hearts
