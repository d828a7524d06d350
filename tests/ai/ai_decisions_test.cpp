// The computer seats' decisions: strategy choice, the one-trick simulation,
// the pick by difficulty, the authored tuning playing real situations, and
// the seat controller delivering its choice inside the game's check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "ai/ai_player_controller.h"
#include "ai/ai_registration.h"
#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/card_data.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/pawn_node.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::Resources;
using platform::json::Json;

// Splits on whitespace, so an empty string gives an empty list. That is how a test deals a seat no
// cards at all.
std::vector<std::string> Split(const std::string& ids) {
    std::vector<std::string> out;
    std::istringstream in(ids);
    for (std::string id; in >> id;) {
        out.push_back(id);
    }
    return out;
}

// The reverse of Split: ids in list order with single spaces between them, and an empty string for
// an empty list.
std::string Joined(const std::vector<Card*>& cards) {
    std::string text;
    for (const Card* card : cards) {
        text += (text.empty() ? "" : " ") + card->CardID();
    }
    return text;
}

// A table of four seats without a scene: hands, the current trick, won
// piles and the flags the AI reads.
class FakeTable : public AIGameView {
public:
    const HeartsRules& Rules() const override { return *rules; }
    int PlayerCount() const override { return 4; }
    std::vector<Card*> DeckCards() const override { return deck; }
    // An unknown id gives null, so a mistyped card in a test shows up as a null pointer in a hand
    // or pile.
    Card* CardByID(const std::string& id) const override {
        const auto it = byID.find(id);
        return it == byID.end() ? nullptr : it->second;
    }
    // Null until a lead seat is set and has played; otherwise the first card that seat put down.
    Card* LeadCard() const override {
        return leadSeat < 0 || played[leadSeat].empty() ? nullptr : played[leadSeat].front();
    }
    bool IsFirstTrick() const override { return firstTrick; }
    bool IsHeartsBroken() const override { return heartsBroken; }
    // The moon stays possible while fewer than two piles hold points. With no points taken yet the
    // count is 0, so it is possible then too.
    bool IsShootTheMoonPossible() const override {
        return std::count_if(won, won + 4, [this](const std::vector<Card*>& pile) {
                   return rules->GetPointsForTrick(pile) > 0;
               }) < 2;
    }
    std::vector<int> PlayerTotalPoints() const override { return totals; }
    int CardsPerPlayer() const override { return 13; }
    std::vector<Card*> HandCards(int seat) const override { return hands[seat]; }
    std::vector<Card*> PlayedCards(int seat) const override { return played[seat]; }
    std::vector<Card*> WonCards(int seat) const override { return won[seat]; }

    // Not owned. The fixture sets it before the first call to Rules(), which dereferences it
    // unchecked.
    const HeartsRules* rules = nullptr;
    std::vector<Card*> deck;
    std::map<std::string, Card*> byID;
    std::vector<Card*> hands[4];
    std::vector<Card*> played[4];
    std::vector<Card*> won[4];
    std::vector<int> totals{0, 0, 0, 0};
    // -1 means nobody has led yet. DecisionTest::Play fills it in from the first card played.
    int leadSeat = -1;
    bool firstTrick = false;
    bool heartsBroken = false;
};

// Records what the simulation hands a scorer and answers a fixed value per
// card (0 for any other).
class ProbeScorer : public AIStrategyModifier {
public:
    // Appends one entry per call, so the list shows both which candidates were prepared and how
    // often.
    void CacheDataForPlay(const HeartsRules&, const Card& card,
                          const AISimulationResult&) override {
        cached.push_back(card.CardID());
    }
    float GenerateRewardValueForPlay(const HeartsRules&, const Card& card, const TrickCards& trick,
                                     const AISimulationResult&) override {
        // A set is enough here: it reveals whether tricks were scored complete, with four cards,
        // or cut short after the deciding seat.
        trickSizes.insert(trick.size());
        const auto it = values.find(card.CardID());
        return it == values.end() ? 0.0f : it->second;
    }
    // Passing answers from the same value table, so one probe can serve as both a pass and a play
    // scorer.
    float GenerateRewardValueForPass(const HeartsRules& rules, const Card& card,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override {
        return GenerateRewardValueForPlay(rules, card, trick, result);
    }

    std::vector<std::string> cached;
    std::set<std::size_t> trickSizes;
    std::map<std::string, float> values;
};

// A scorer of weight 1; weights are data, so it is read like data.
std::shared_ptr<ProbeScorer> Probe() {
    auto probe = std::make_shared<ProbeScorer>();
    // The range of 0 to 1 goes with the fixed values the tests assign, such as 0.5.
    platform::json::FromJson(Json{{"Weight", 1.0f}, {"Min", 0.0f}, {"Max", 1.0f}}, *probe);
    return probe;
}

// Shared base for the decision tests: real rules and cards, a FakeTable in place of a running
// game, and one knowledge model per seat. Tests change the table through Deal and Play so that the
// models hear of it, or write the won piles directly.
class DecisionTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        // Picks involve random numbers; a fixed seed keeps the repeated-pick tests repeatable.
        platform::Random::InitState(1234);
        rulesAsset_ = Resources::Load<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesAsset_);
        // Only a raw pointer is kept, so rulesAsset_ has to stay a member for as long as rules_
        // and table_.rules are used.
        rules_ = rulesAsset_->HeartsRules().get();
        table_.rules = rules_;
        // Each card is a component on a game object of its own. The table stores only pointers, in
        // the order of the deck data, and that order decides which cards Deal hands out as filler.
        for (const auto& data : rules_->DeckData()->Cards()) {
            Card& card = platform::GameObject::Create(data->ID()).AddComponent<Card>();
            card.Initialize(data);
            table_.deck.push_back(&card);
            table_.byID[data->ID()] = &card;
        }
        // Needs the finished deck, so it comes after the loop; 13 is the size of a full hand.
        rules_->SetMinMaxHandRankValues(table_.deck, 13);
        // owned_ keeps the models alive while models_ holds plain pointers in the same seat order,
        // the form the updater takes.
        for (int seat = 0; seat < 4; ++seat) {
            owned_.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            models_.push_back(owned_.back().get());
        }
    }

    // The fixed seats get exactly their cards; the others are filled in deck
    // order with cards nobody was given, up to handSize each.
    void Deal(const std::map<int, std::string>& fixed, int handSize = 13) {
        // Collects the cards given by name, so the filling loop below cannot deal one of them a
        // second time.
        std::set<std::string> used;
        for (const auto& [seat, ids] : fixed) {
            for (const auto& id : Split(ids)) {
                table_.hands[seat].push_back(C(id));
                used.insert(id);
            }
        }
        for (Card* card : table_.deck) {
            if (used.contains(card->CardID())) {
                continue;
            }
            // The first seat with room takes the card, so seats fill one after another, not in
            // turns. With Deal({}, 6) seat 0 gets the first six cards of the deck and seat 1 the
            // next six. Named hands are not cut to handSize.
            for (int seat = 0; seat < 4; ++seat) {
                if (!fixed.contains(seat) &&
                    static_cast<int>(table_.hands[seat].size()) < handSize) {
                    table_.hands[seat].push_back(card);
                    break;
                }
            }
        }
        SeatCardIDs ids;
        for (int seat = 0; seat < 4; ++seat) {
            for (Card* card : table_.hands[seat]) {
                ids[seat].push_back(card->CardID());
            }
        }
        // Sent once all hands are final, because the models are built from the complete deal.
        KnowledgeUpdater::CardsDealt(models_, table_, ids);
    }

    // Moves a card from hand to trick and tells every model. The card must be in that seat's hand:
    // otherwise find returns end(), which erase must not be given.
    void Play(int seat, const std::string& id) {
        auto& hand = table_.hands[seat];
        hand.erase(std::find(hand.begin(), hand.end(), C(id)));
        // Only the first card of the trick sets the leader; later plays leave it as it is.
        if (table_.leadSeat < 0) {
            table_.leadSeat = seat;
        }
        table_.played[seat].push_back(C(id));
        KnowledgeUpdater::CardPlayed(models_, table_, seat, id, false);
    }

    Card* C(const std::string& id) const { return table_.CardByID(id); }
    const KnowledgeRepresentationModel& Model(int seat) const { return *models_[seat]; }
    // With no card on the table the asking seat is taken as the leader itself.
    int Lead(int seat) const { return table_.leadSeat < 0 ? seat : table_.leadSeat; }

    // The argument order differs from the AIStrategy constructor: play scorers come first here and
    // pass scorers first there. The default lets tests leave out the pass list.
    static AIStrategy Strategy(AIStrategyType type, ModifierList play, ModifierList pass = {}) {
        return AIStrategy(type, std::move(pass), std::move(play));
    }

    // The scorers go into the avoid-points strategy for both passing and playing. The other two
    // strategies are empty, so a test that expects scores has to stay in avoid-points.
    std::shared_ptr<AIReasoningSystem> Reasoning(ModifierList play,
                                                 AIReasoningModifiers modifiers = {}) {
        return std::make_shared<AIReasoningSystem>(
            "default", 1, std::make_shared<AIReasoningModifiers>(modifiers), AISimulationSystem{},
            Strategy(AIStrategyType::AvoidPoints, play, play),
            Strategy(AIStrategyType::PreventShootTheMoon, {}),
            Strategy(AIStrategyType::ShootTheMoon, {}));
    }

    const AISimulationRewardValue* ValueOf(const AISimulationResult& result,
                                           const std::string& id) {
        for (const auto& value : result.RewardValues()) {
            if (value.GetCard()->CardID() == id) {
                return &value;
            }
        }
        return nullptr;
    }

    std::shared_ptr<const HeartsRulesScriptableObject> rulesAsset_;
    HeartsRules* rules_ = nullptr;
    FakeTable table_;
    std::vector<std::unique_ptr<KnowledgeRepresentationModel>> owned_;
    std::vector<KnowledgeRepresentationModel*> models_;
};

// ---- the pick --------------------------------------------------------------

TEST_F(DecisionTest, PickPositionFollowsTheRangeAndItsRounding) {
    // Where min equals max inside 0 to 1 the pick has no randomness left, so an exact index can be
    // expected.
    struct Case {
        float min, max;
        bool roundDown;
        std::size_t count;
        std::size_t expected;
    };
    // Half of 13 cards is 6.5, expected as index 7, or 6 with roundDown. A bound of 1 ends at the
    // last index, 12, not one past it. Ranges outside 0 to 1 are held to the ends: -2 to -1 gives
    // 0, and 3 to 4 gives 12.
    const std::vector<Case> cases = {
        {1.0f, 1.0f, false, 13, 12}, {0.0f, 0.0f, false, 13, 0},   {0.5f, 0.5f, false, 13, 7},
        {0.5f, 0.5f, true, 13, 6},   {-2.0f, -1.0f, false, 13, 0}, {3.0f, 4.0f, true, 13, 12},
        {0.0f, 0.0f, true, 1, 0},    {1.0f, 1.0f, false, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<AISimulationRewardValue> sorted;
        for (std::size_t i = 0; i < c.count; ++i) {
            // The entries carry no scores, since only the length of the list and the range decide
            // the index.
            sorted.emplace_back(table_.deck[i]);
        }
        const auto index = AIRewardSystem::ChooseCardIndex(sorted, {c.min, c.max, c.roundDown});
        ASSERT_TRUE(index);
        EXPECT_EQ(*index, c.expected)
            << c.min << ".." << c.max << " " << c.roundDown << " of " << c.count;
    }
    // An empty list has no valid index, so the result is empty instead of 0.
    EXPECT_FALSE(AIRewardSystem::ChooseCardIndex({}, {1.0f, 1.0f, false}));
}

TEST_F(DecisionTest, PassPicksDistinctCardsFromAShrinkingSortedList) {
    AISimulationResult result;
    const std::vector<std::string> ids = Split("2C 3C 4C 5C 6C 7C 8C 9C 10C JC QC KC AC");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Scores rise and fall so the sort, not the insertion order, decides.
        result.GetOrAddRewardValue(C(ids[i])).AddValue(static_cast<float>((i * 5) % 13));
    }
    // With both bounds at 1 each pick takes the current last entry. The scores (i * 5) % 13 are
    // all different: 7C has 12, QC has 11 and 4C has 10, so those three leave in that order.
    AIRewardModifiers best;
    best.PassRange = {1.0f, 1.0f, false};
    EXPECT_EQ(
        AIRewardSystem(1, std::make_shared<AIRewardModifiers>(best)).ChooseCardsToPass(result, 3),
        (std::vector<std::string>{"7C", "QC", "4C"}));

    AIRewardModifiers spread;
    // The full range allows every position, so repeated picks would soon show a duplicate if a
    // chosen card stayed in the list.
    spread.PassRange = {0.0f, 1.0f, false};
    const AIRewardSystem picker(1, std::make_shared<AIRewardModifiers>(spread));
    for (int i = 0; i < 50; ++i) {
        const auto picked = picker.ChooseCardsToPass(result, 3);
        ASSERT_EQ(picked.size(), 3u);
        EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), 3u);
    }
    // With nothing scored, passing returns no ids and leading returns an empty id. Callers have to
    // handle both.
    EXPECT_TRUE(picker.ChooseCardsToPass(AISimulationResult{}, 3).empty());
    EXPECT_EQ(picker.ChooseCardToLead(AISimulationResult{}), "");
}

// The order matters because the best pick takes the end of the list: a NaN score must not land
// there. NaN also compares false with everything, so a plain less-than would not give a valid sort
// order.
TEST_F(DecisionTest, AveragesDivideByCompletionsAndNaNSortsFirst) {
    AISimulationResult result;
    result.GetOrAddRewardValue(C("2C")).AddValue(3.0f);
    result.GetOrAddRewardValue(C("2C")).AddValue(1.0f);
    result.GetOrAddRewardValue(C("3C")).AddValue(std::numeric_limits<float>::quiet_NaN());
    result.GetOrAddRewardValue(C("4C"));
    const auto sorted = result.GetSortedRewardValues();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].GetCard()->CardID(), "3C");
    EXPECT_EQ(sorted[1].GetCard()->CardID(), "4C");
    EXPECT_EQ(sorted[1].AverageValue(), 0.0f) << "no completion: the total";
    // 2C was scored twice, 3 and 1, so its average is 4 / 2 = 2.
    EXPECT_EQ(sorted[2].AverageValue(), 2.0f);
    EXPECT_EQ(sorted[2].Count(), 2);
}

// ---- positions and weights ----------------------------------------------------

TEST_F(DecisionTest, TrickPositionsCountFromTheLeadAndWrap) {
    AISimulationResult result;
    result.SetPlayerAndTrickIDs(2, 4);
    // The seat at position i is (lead + i) % 4, so a lead of 2 gives 2, 3, 0, 1.
    EXPECT_EQ(result.PlayerIDForTrickIndex(), (std::map<int, int>{{0, 2}, {1, 3}, {2, 0}, {3, 1}}));
    EXPECT_EQ(result.TrickIndexForPlayerID().at(0), 2);
    // Before the first trick the caller passes -1 as the lead.
    result.SetPlayerAndTrickIDs(-1, 4);
    // C++ keeps the sign of a remainder, so position 0 maps to -1 and the rest follow as 0, 1, 2.
    EXPECT_EQ(result.PlayerIDForTrickIndex(),
              (std::map<int, int>{{0, -1}, {1, 0}, {2, 1}, {3, 2}}));
}

TEST_F(DecisionTest, CompletionWeightAveragesTheLaterSeatsChances) {
    Deal({{0, "2C 3C"}, {1, "4C 5C"}}, 2);
    // Seat 1 passed 5C to seat 3 and therefore knows for certain who holds it. Without this the
    // last factor would not be 1.
    KnowledgeUpdater::CardsPassed(models_, table_, {{1, 3, {"5C"}}});
    AISimulationResult result(rules_, 0, 1, {0, 0, 0, 0}, &Model(1), nullptr);
    result.SetPlayerAndTrickIDs(0, 4);
    // 2C was seat 0's (played, weight 1), 4C is seat 1's own; 6C may be
    // with seat 0, 2 or 3 (a third for seat 2), 5C is surely with seat 3.
    const float weight = result.GetWeightForTrick({C("2C"), C("4C"), C("6C"), C("5C")}, 1);
    // The sum is 3.333 over four cards, about 0.833. It is an average of the chances, not their
    // product, so one unlikely card lowers the weight without wiping it out.
    EXPECT_FLOAT_EQ(weight, (1.0f + 1.0f + 1.0f / 3.0f + 1.0f) / 4.0f);
    // An empty trick weighs 0 and avoids a division by its length.
    EXPECT_EQ(result.GetWeightForTrick({}, 1), 0.0f);
}

// ---- strategy choice -----------------------------------------------------------

AIReasoningModifiers ChoiceThresholds() {
    // Sets a range and a threshold for each of three measures: hand value at 0.8, runs of high
    // cards at 0.7 and progress towards the moon at 0.3. The pass test exercises the first two and
    // the play test the third.
    AIReasoningModifiers m;
    m.HighRankValueMin = 0.0f;
    m.HighRankValueMax = 1.0f;
    m.HighRankValueThreshold = 0.8f;
    m.HighRankLinkMin = 0.1f;
    m.HighRankLinkMax = 1.0f;
    m.HighRankLinkThreshold = 0.7f;
    m.HighRankLinkMaxGapCount = 1;
    m.HighRankLinkMaxGapLength = 1;
    m.ShootTheMoonMin = 0.0f;
    m.ShootTheMoonMax = 1.0f;
    m.ShootTheMoonThreshold = 0.3f;
    return m;
}

// Checks that either measure alone is enough to choose shooting the moon when passing, and that a
// scattered hand chooses neither.
TEST_F(DecisionTest, PassStrategyShootsOnAHighHandOrLongTopRuns) {
    struct Case {
        const char* hand;
        AIStrategyType expected;
    };
    const std::vector<Case> cases = {
        // Value alone: every card a jack or better.
        {"AC KC QC JC AD KD QD JD AH KH QH JH AS", AIStrategyType::ShootTheMoon},
        // Value well below, but ten cards run down from the aces.
        {"AH KH QH JH 10H 9H 8H AS KS QS 2C 3C 2D", AIStrategyType::ShootTheMoon},
        {"2C 5C 9C KC 3D 7D JD 4H 8H QH 2S 6S 10S", AIStrategyType::AvoidPoints},
    };
    for (const Case& c : cases) {
        // The hand is written straight into a fresh model, not dealt to the table, as the choice
        // depends on the model's cards.
        KnowledgeRepresentationModel model(0, 4);
        for (const auto& id : Split(c.hand)) {
            model.AddCard(0, id, C(id));
        }
        // A new system per case, so a strategy chosen for one hand cannot carry over to the next.
        // It needs no scorers because only the choice is checked.
        auto reasoning = Reasoning({}, ChoiceThresholds());
        reasoning->CheckStrategyForPass(table_, model, 0);
        EXPECT_EQ(reasoning->CurrentStrategy().StrategyType(), c.expected) << c.hand;
    }
    auto reasoning = Reasoning({}, ChoiceThresholds());
    EXPECT_FLOAT_EQ(reasoning->GetHighRankLink(table_, {C("AH"), C("KH"), C("QH")}), 0.1f)
        << "a single suit gets the minimum link";
}

TEST_F(DecisionTest, PlayStrategyFollowsTheSeatClosestToTheMoon) {
    Deal({}, 6);
    // Five of fourteen point cards clears the 0.3 threshold; seat 1 comes first.
    table_.won[1] = {C("2H"), C("3H"), C("4H"), C("5H"), C("6H")};
    table_.won[3] = {C("7H"), C("8H"), C("9H"), C("10H"), C("JH")};
    EXPECT_EQ(AIReasoningSystem::IsOpponentCloseToShootingTheMoon(table_, 0.0f, 1.0f, 0.3f),
              std::nullopt)
        << "two seats with points: the moon is gone";
    table_.won[3].clear();
    EXPECT_EQ(AIReasoningSystem::IsOpponentCloseToShootingTheMoon(table_, 0.0f, 1.0f, 0.3f), 1);

    auto other = Reasoning({}, ChoiceThresholds());
    // The same pile leads to opposite strategies: seat 2 sees an opponent close to the moon and
    // blocks, while seat 1 finds its own pile is the one and carries on.
    other->CheckStrategyForPlay(table_, Model(2), 2);
    EXPECT_EQ(other->CurrentStrategy().StrategyType(), AIStrategyType::PreventShootTheMoon);
    auto shooter = Reasoning({}, ChoiceThresholds());
    shooter->CheckStrategyForPlay(table_, Model(1), 1);
    EXPECT_EQ(shooter->CurrentStrategy().StrategyType(), AIStrategyType::ShootTheMoon);

    // Someone else takes a point: both go back to avoiding points.
    table_.won[0] = {C("QS")};
    // The same two systems are asked again, which shows that each check decides afresh and does
    // not keep an earlier strategy.
    other->CheckStrategyForPlay(table_, Model(2), 2);
    shooter->CheckStrategyForPlay(table_, Model(1), 1);
    EXPECT_EQ(other->CurrentStrategy().StrategyType(), AIStrategyType::AvoidPoints);
    EXPECT_EQ(shooter->CurrentStrategy().StrategyType(), AIStrategyType::AvoidPoints);
}

// ---- the simulation ---------------------------------------------------------

TEST_F(DecisionTest, ASingleLegalLeadIsScoredOnceOnItsOwn) {
    // Several cards are in hand, but the first trick has to be led with the 2 of clubs, which
    // leaves one candidate.
    Deal({{0, "2C 9C KD QS 3H"}}, 5);
    table_.firstTrick = true;
    auto probe = Probe();
    probe->values["2C"] = 0.5f;
    auto reasoning = Reasoning({probe});
    const auto& result = reasoning->GenerateRewardValuesForPlay(table_, Model(0), 0, 0);
    ASSERT_EQ(result.RewardValues().size(), 1u);
    EXPECT_EQ(result.RewardValues()[0].Count(), 1);
    // The trick was scored with the lead card alone, so no opponents' replies were simulated when
    // there was nothing to choose.
    EXPECT_EQ(probe->trickSizes, (std::set<std::size_t>{1}));
    EXPECT_TRUE(probe->cached.empty()) << "no cache call for a forced lead";
    EXPECT_EQ(Joined(result.CurrentChoices()), "2C");
    // Weight of a trick of the deciding seat's own card alone is 1.
    EXPECT_FLOAT_EQ(result.RewardValues()[0].AverageValue(), 0.5f);
}

TEST_F(DecisionTest, AForcedFollowIsScoredOnTheTrickUpToItsCard) {
    Deal({{0, "2C 3C"}, {1, "5C 2D"}}, 2);
    Play(0, "2C");
    auto probe = Probe();
    auto reasoning = Reasoning({probe});
    // Seat 1 holds one club: its only legal follow, and seats 2 and 3 are
    // not simulated after it.
    const auto& result = reasoning->GenerateRewardValuesForPlay(table_, Model(1), 0, 1);
    ASSERT_EQ(result.RewardValues().size(), 1u);
    EXPECT_EQ(result.RewardValues()[0].GetCard()->CardID(), "5C");
    // Two cards: the 2C already on the table and the seat's own 5C.
    EXPECT_EQ(probe->trickSizes, (std::set<std::size_t>{2}));
    // Unlike the forced lead, a forced follow does prepare the scorer for its card.
    EXPECT_EQ(probe->cached, (std::vector<std::string>{"5C"}));
}

TEST_F(DecisionTest, CompletionsUseEachUnknownCardOnceAndTheCheatSeesRealHands) {
    // Without the 2 of clubs, which would have to lead.
    Deal({{0, "3C 4C"}, {1, "5C 2D"}, {2, "6C 3D"}, {3, "7C 4D"}}, 2);
    auto probe = Probe();
    auto reasoning = Reasoning({probe});
    const auto& blind = reasoning->GenerateRewardValuesForPlay(table_, Model(0), 0, 0);
    // Six unknown cards over three seats, none sure to hold clubs, no card
    // twice on one path: 6 x 5 x 4 completions per lead.
    ASSERT_EQ(blind.RewardValues().size(), 2u);
    EXPECT_EQ(blind.RewardValues()[0].Count(), 120);
    EXPECT_EQ(blind.RewardValues()[1].Count(), 120);
    EXPECT_EQ(probe->trickSizes, (std::set<std::size_t>{4}));
    // Preparation happens once per candidate, not once for each of the 120 completions.
    EXPECT_EQ(probe->cached, (std::vector<std::string>{"3C", "4C"}));

    AIReasoningModifiers eagleEye;
    // With EagleEye on, the simulation reads the real hands from the table. Seat 1 must then
    // follow with 5C, seat 2 with 6C and seat 3 with 7C, leaving a single completion.
    eagleEye.EagleEye = true;
    auto cheat = Reasoning({probe}, eagleEye);
    // Recording is switched on explicitly, because the checks below walk the tree.
    cheat->SetRecordSimulationTree(true);
    const auto& seen = cheat->GenerateRewardValuesForPlay(table_, Model(0), 0, 0);
    // Real hands, narrowed to the club each must follow with.
    EXPECT_EQ(seen.RewardValues()[0].Count(), 1);
    EXPECT_EQ(Joined(seen.Tree().Root().Children()[0]->GetAllCardsToRoot()), "3C");
    // Each step down the children adds the next seat's card, so the fourth level holds a complete
    // trick. The path reads from the lead onwards.
    EXPECT_EQ(Joined(seen.Tree()
                         .Root()
                         .Children()[0]
                         ->Children()[0]
                         ->Children()[0]
                         ->Children()[0]
                         ->GetAllCardsToRoot()),
              "3C 5C 6C 7C");
}

TEST_F(DecisionTest, PathsThatRunOutOfCardsScoreNothing) {
    // Two unknown cards for three opponents: no completion reaches seat 3.
    Deal({{0, "3C 4C"}, {1, "5C"}, {2, "6C"}, {3, ""}}, 2);
    auto reasoning = Reasoning({Probe()});
    const auto& result = reasoning->GenerateRewardValuesForPlay(table_, Model(0), 0, 0);
    // Cards whose paths never finish get no entry at all, not an entry of 0, so the reward system
    // has nothing to pick and returns an empty id.
    EXPECT_TRUE(result.RewardValues().empty());
    AIRewardModifiers ranges;
    EXPECT_EQ(
        AIRewardSystem(1, std::make_shared<AIRewardModifiers>(ranges)).ChooseCardToLead(result),
        "");
}

TEST_F(DecisionTest, LeadingWithSevenCardsDealsTheUnknownCardsOutOnce) {
    Deal({}, 7);
    const AISimulationSystem system;
    const auto lists = system.FilterByCardsPlayed(table_, Model(0), 0, false);
    ASSERT_EQ(lists.size(), 4u);
    // Seat 0 cannot tell the opponents apart, so each of them might hold any of the 21 cards
    // outside its hand.
    EXPECT_EQ(lists[1].Cards.size(), 21u);
    // The same lists are reduced repeatedly, since the rules must hold for each dealing and not
    // for one lucky outcome.
    for (int round = 0; round < 20; ++round) {
        const auto reduced = system.ReduceFilteredKnowledge(lists, 7);
        ASSERT_EQ(reduced.size(), 4u);
        EXPECT_EQ(Joined(reduced[0].Cards), Joined(lists[0].Cards)) << "own hand untouched";
        std::set<Card*> seen;
        for (std::size_t seat = 1; seat < 4; ++seat) {
            EXPECT_EQ(reduced[seat].Cards.size(), 7u);
            seen.insert(reduced[seat].Cards.begin(), reduced[seat].Cards.end());
        }
        // Three lists of seven can reach 21 different cards only if none of them overlap.
        EXPECT_EQ(seen.size(), 21u) << "every unknown card with exactly one seat";
    }
    // The reduction works on its own copies. If it changed the model, later decisions would treat
    // one guessed deal as known fact.
    EXPECT_EQ(Model(0).GetNumberOfCards(1), 21) << "the model is untouched";

    // Through the simulation: at most 7 x 7 x 7 completions per lead, where
    // the unreduced lists would give 21 x 20 x 19.
    auto reasoning = Reasoning({Probe()});
    const auto& result = reasoning->GenerateRewardValuesForPlay(table_, Model(0), 0, 0);
    for (const auto& value : result.RewardValues()) {
        // 343 is 7 x 7 x 7, against 7980 for the full lists.
        EXPECT_LE(value.Count(), 343);
    }
}

// One card fewer than the test before, and the unknown cards are no longer dealt out. Together the
// two tests fix the switch at seven cards in hand.
TEST_F(DecisionTest, LeadingWithSixCardsKeepsEveryPossibleHolder) {
    Deal({{0, "2D 3D 4D 5D 6D 7D"}}, 6);
    auto reasoning = Reasoning({Probe()});
    const auto& lead = reasoning->GenerateRewardValuesForPlay(table_, Model(0), 0, 0);
    ASSERT_EQ(lead.RewardValues().size(), 6u);
    // Eighteen cards are unknown and each can be used once per path, so a lead has 18 x 17 x 16 =
    // 4896 completions.
    EXPECT_EQ(lead.RewardValues()[0].Count(), 18 * 17 * 16);
}

TEST_F(DecisionTest, FollowingNeverDealsTheUnknownCardsOut) {
    Deal({{2, "2H 3H 4H 5H 6H 7H 8H 9H"}}, 8);
    // Seat 1 is filled second, with the ninth to sixteenth cards left once the named hearts are
    // skipped. The 10 of clubs has to be among them for Play to find it.
    Play(1, "10C");
    auto follower = Reasoning({Probe()});
    const auto& follow = follower->GenerateRewardValuesForPlay(table_, Model(2), 1, 2);
    // Seat 2 is void in clubs: any of its 8 cards, then any of the 23 cards
    // seat 3 may hold, then any of the 22 left that seat 0 may hold.
    ASSERT_EQ(follow.RewardValues().size(), 8u);
    // With seat 1 leading, the order is 1, 2, 3, 0, so two seats play after the decision: 23 x 22
    // = 506. Eight cards in hand would trigger the dealing-out for a leader but not here.
    EXPECT_EQ(follow.RewardValues()[0].Count(), 23 * 22);
}

// ---- the authored tuning at work ----------------------------------------------

class TunedDecisionTest : public DecisionTest {
protected:
    // The base class runs first because it sets the data path that LoadPackaged reads from.
    void SetUp() override {
        DecisionTest::SetUp();
        data_ = AIData::LoadPackaged();
        ASSERT_TRUE(data_);
    }

    // Runs one full decision: choose the strategy, simulate the legal cards, then pick by the
    // ranges of the level. The default is level 12, whose lower bounds of 1 make it take the
    // top-scored card, so exact expectations are possible.
    std::string Decide(int seat, int aiID = 12) {
        auto& reasoning = Reasoning(seat, aiID);
        // Has to come before the simulation, which scores with the strategy that is current at
        // that moment.
        reasoning.CheckStrategyForPlay(table_, Model(seat), seat);
        const auto& result =
            reasoning.GenerateRewardValuesForPlay(table_, Model(seat), Lead(seat), seat);
        // The result records who led the trick, and that decides whether the lead range or the
        // follow range applies.
        const auto reward = data_->GetAIRewardSystem(aiID, "default");
        return result.LeadPlayerID() == seat ? reward->ChooseCardToLead(result)
                                             : reward->ChooseCardToFollow(result);
    }

    std::vector<std::string> DecidePass(int seat, int aiID = 12) {
        auto& reasoning = Reasoning(seat, aiID);
        reasoning.CheckStrategyForPass(table_, Model(seat), seat);
        // No trick exists while passing, so -1 stands in for the lead seat.
        const auto& result = reasoning.GenerateRewardValuesForPass(table_, Model(seat), -1, seat);
        return data_->GetAIRewardSystem(aiID, "default")->ChooseCardsToPass(result, 3);
    }

    // Keeps one system per seat and level, so a test can call Decide and then ask the same object
    // which strategy it chose. This name hides the base class helper of the same name in these
    // tests.
    AIReasoningSystem& Reasoning(int seat, int aiID) {
        auto& system = systems_[{seat, aiID}];
        // operator[] inserts a null pointer on the first request, and it is filled here.
        if (!system) {
            system = data_->GetAIReasoningSystem(aiID, "default");
        }
        return *system;
    }

    std::shared_ptr<AIData> data_;
    std::map<std::pair<int, int>, std::shared_ptr<AIReasoningSystem>> systems_;
};

TEST_F(TunedDecisionTest, DropsTheQueenUnderTheAceOfSpades) {
    // Seat 2 must follow with a spade, QS or 5S. The ace already beats the queen, so this is a
    // chance to lose it.
    Deal({{2, "QS 5S 9D 2H"}, {1, "AS 2D 3D 4D"}}, 4);
    Play(1, "AS");
    EXPECT_EQ(Decide(2), "QS");
}

TEST_F(TunedDecisionTest, DiscardsTheQueenWhenVoidInTheLedSuit) {
    // With no club in hand seat 2 may discard anything, including 4H. The test expects the queen
    // to go first.
    Deal({{2, "QS 2D 3D 4H"}, {1, "9C 2C 5C 7C"}}, 4);
    table_.heartsBroken = true;
    Play(1, "9C");
    EXPECT_EQ(Decide(2), "QS");
}

TEST_F(TunedDecisionTest, DucksUnderAHigherHeart) {
    // The king would beat the 9 of hearts and take the points, while the 2 stays below it.
    Deal({{2, "KH 2H 5D 7C"}, {1, "9H 3C 4C 6C"}}, 4);
    table_.heartsBroken = true;
    Play(1, "9H");
    EXPECT_EQ(Decide(2), "2H");
}

TEST_F(TunedDecisionTest, NeverPlaysTheQueenIntoATrickItWouldWin) {
    Deal({{3, "QS 3S 8D 9D"}, {1, "10S 2C 3C 4C"}}, 4);
    Play(1, "10S");
    // Seats 2 and 0 play the first card of their filler hands, so seat 3 closes the trick and
    // knows every card in it.
    Play(2, table_.hands[2].front()->CardID());
    Play(0, table_.hands[0].front()->CardID());
    EXPECT_EQ(Decide(3), "3S");
}

TEST_F(TunedDecisionTest, PassesTheDangerousHighCards) {
    Deal({{0, "QS AS 2S 2C 3C 4C 5C 2D 3D 4D AH KH 3H"}});
    const auto passed = DecidePass(0);
    ASSERT_EQ(passed.size(), 3u);
    const std::set<std::string> picked(passed.begin(), passed.end());
    // Only the clearly harmless cards are ruled out and only the queen is required. The other two
    // picks stay open, so a change in tuning may alter them.
    for (const std::string low : {"2C", "3C", "2D", "3D", "2S", "3H"}) {
        EXPECT_FALSE(picked.contains(low)) << low;
    }
    EXPECT_TRUE(picked.contains("QS")) << "the queen with only two guards goes";
}

TEST_F(TunedDecisionTest, StopsAMoonShotByTakingAPoint) {
    Deal({{2, "AH 2H 5D 7C"}, {1, "9H 3C 4C 6C"}}, 4);
    table_.heartsBroken = true;
    // Seat 1 holds six point cards and nobody else has any, so the moon is still possible for it.
    table_.won[1] = {C("QS"), C("3H"), C("4H"), C("5H"), C("6H"), C("7H")};
    Play(1, "9H");
    // The ace wins a trick with hearts in it, which gives seat 2 points and ends the shot. In the
    // ducking test, without this threat, the low heart is played.
    EXPECT_EQ(Decide(2), "AH");
    EXPECT_EQ(Reasoning(2, 12).CurrentStrategy().StrategyType(),
              AIStrategyType::PreventShootTheMoon);
}

TEST_F(TunedDecisionTest, TakesEveryTrickWhileShootingTheMoon) {
    Deal({{2, "AH 2H 5D 7C"}, {1, "9H 3C 4C 6C"}}, 4);
    table_.heartsBroken = true;
    // The same cards as in the test before, now in seat 2's own pile. The chosen card is again AH,
    // so the strategy check is what tells the two cases apart.
    table_.won[2] = {C("QS"), C("3H"), C("4H"), C("5H"), C("6H"), C("7H")};
    Play(1, "9H");
    EXPECT_EQ(Decide(2), "AH");
    EXPECT_EQ(Reasoning(2, 12).CurrentStrategy().StrategyType(), AIStrategyType::ShootTheMoon);
}

TEST_F(TunedDecisionTest, HigherLevelsPickTheBestCardMoreOften) {
    // All four cards are spades and therefore legal, so weaker levels have real alternatives to
    // the queen.
    Deal({{2, "QS 5S 9S 3S"}, {1, "AS 2D 3D 4D"}}, 4);
    Play(1, "AS");
    std::map<int, int> best;
    for (int level : {1, 6, 12}) {
        // Lower levels pick from a wider range, so one decision proves little; 200 tries make the
        // frequencies comparable.
        for (int i = 0; i < 200; ++i) {
            best[level] += Decide(2, level) == "QS" ? 1 : 0;
        }
    }
    EXPECT_LT(best[1], best[6]);
    EXPECT_LT(best[6], best[12]);
    // The top level leaves nothing to chance: it finds the queen every time.
    EXPECT_EQ(best[12], 200);
}

// ---- the seat controller at a table ------------------------------------------

Json TableNode() {
    Json players = Json::array();
    Json children = Json::array();
    children.push_back(
        Json{{"name", "Deck"}, {"components", {{{"type", "Deck"}, {"id", "deck"}}}}});
    for (int seat = 0; seat < 4; ++seat) {
        // References a pawn by id, "pawn0" to "pawn3", so the nodes built by PawnNode have to
        // carry these ids. The order of this array is the seat order that Players() is indexed by.
        players.push_back(Json{{"$ref", "pawn" + std::to_string(seat)}});
        children.push_back(test_support::PawnNode(seat));
    }
    return Json{{"name", "Table"},
                {"components",
                 {{{"type", "LevelInfo"},
                   {"fields", {{"deckContainer", {{"$ref", "deck"}}}, {"players", players}}}}}},
                {"children", children}};
}

// Gives the tests a way to append seats to the inherited list directly, one PlayerInfo at a time.
class ControllerTestGame : public HeartsGame {
public:
    void AddSeat(std::shared_ptr<PlayerInfo> info) { playerInfos_.push_back(std::move(info)); }
};

// Four computer seats from the stored template at a table built from a
// template, with the authored rules and tuning; the game's knowledge hears
// the deal through the hub.
class AISeatTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        platform::Random::InitState(99);
        // The component types are registered before the table template is loaded, since the
        // template names them as text.
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterSeatComponents();
        RegisterAIComponents();
        auto table = platform::ObjectTemplate::LoadAsset(TableNode(), "Tests/AISeatTable");
        ASSERT_TRUE(table);
        platform::GameObject* tableObject = platform::Instantiate(*table);
        ASSERT_NE(tableObject, nullptr);
        levelInfo_ = tableObject->GetComponent<LevelInfo>();
        ASSERT_NE(levelInfo_, nullptr);

        const auto rulesJson = Resources::LoadJson("Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesJson);
        // Built from the JSON as an asset of this test's own, because the rules are tied to this
        // test's game just below.
        rulesAsset_ =
            HeartsRulesScriptableObject::LoadAsset(*rulesJson, "Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesAsset_);
        auto rules = rulesAsset_->HeartsRules();
        std::vector<Card*> cards;
        for (const auto& data : rules->DeckData()->Cards()) {
            Card& card = platform::GameObject::Create(data->ID()).AddComponent<Card>();
            card.Initialize(data);
            cards.push_back(&card);
        }
        game_ = std::make_unique<ControllerTestGame>();
        rules->Initialize(game_.get(), nullptr);
        game_->Initialize(nullptr, levelInfo_, cards, nullptr, rules, &events_);
        rules->SetMinMaxHandRankValues(cards, 13);
        data_ = AIData::LoadPackaged();
        for (int seat = 0; seat < 4; ++seat) {
            platform::GameObject* object = platform::Instantiate(AIPlayerController::TemplatePath);
            ASSERT_NE(object, nullptr);
            auto* controller = object->GetComponent<AIPlayerController>();
            ASSERT_NE(controller, nullptr);
            seats_.push_back(controller);
            // Each seat joins the game before the game's knowledge is initialised, as that call
            // takes the finished list of players.
            game_->AddSeat(std::make_shared<PlayerInfo>(seat, controller, false));
            controller->Initialize(*game_, seat, levelInfo_->Players()[seat],
                                   std::make_shared<KnowledgeRepresentationModel>(seat, 4),
                                   data_->GetAIReasoningSystem(6, "default"),
                                   data_->GetAIRewardSystem(6, "default"));
            // Each controller's commands are only collected, not carried out, so hands stay
            // unchanged after a decision. The subscriptions are stored to last for the whole test.
            passes_.push_back(controller->OnPassCards.Add(
                [this](std::shared_ptr<PassCardCommand> c) { sentPasses_.push_back(c); }));
            plays_.push_back(controller->OnPlayCard.Add(
                [this](std::shared_ptr<PlayCardCommand> c) { sentPlays_.push_back(c); }));
        }
        game_->Knowledge()->Initialize(game_->PlayerInfos());
    }

    // This also runs when an assertion stopped SetUp early, so game_ may still be null. The game
    // is shut down before the base class takes the engine down, while its objects still exist.
    void TearDown() override {
        if (game_) {
            game_->Uninitialize();
            game_.reset();
        }
        EngineTest::TearDown();
    }

    // Deals the whole deck, 13 cards a seat in deck order, and tells the hub.
    void DealAll() {
        SeatCardIDs hands;
        const auto& cards = game_->Cards();
        for (int seat = 0; seat < 4; ++seat) {
            // Seat 2, for example, takes cards 26 to 38 of the deck.
            std::vector<Card*> hand(cards.begin() + seat * 13, cards.begin() + seat * 13 + 13);
            levelInfo_->Players()[seat]->HandContainer()->AddCards(nullptr, hand, nullptr);
            for (Card* card : hand) {
                hands[seat].push_back(card->CardID());
            }
        }
        // Fired after all four pawns hold their cards, so listeners find the table matching the
        // announced hands.
        events_.OnCardsDealt.Invoke(hands);
    }

    // A controller counts as idle when its state machine holds no states.
    bool AllIdle() const {
        return std::all_of(seats_.begin(), seats_.end(), [](const AIPlayerController* seat) {
            return seat->GetStateMachine().States().empty();
        });
    }

    // Declared first and so destroyed last, after the subscriptions and the game that was given
    // its address.
    GameEvents events_;
    LevelInfo* levelInfo_ = nullptr;
    std::shared_ptr<HeartsRulesScriptableObject> rulesAsset_;
    std::unique_ptr<ControllerTestGame> game_;
    std::shared_ptr<AIData> data_;
    std::vector<AIPlayerController*> seats_;
    std::vector<platform::Subscription> passes_;
    std::vector<platform::Subscription> plays_;
    std::vector<std::shared_ptr<PassCardCommand>> sentPasses_;
    std::vector<std::shared_ptr<PlayCardCommand>> sentPlays_;
};

TEST_F(AISeatTest, EverySeatDeliversItsPassInsideThePassCheck) {
    DealAll();
    events_.OnPassStateCheck.Invoke(true, false, false);
    // The commands are already there when Invoke returns: each seat decides within the event, not
    // in a later frame.
    ASSERT_EQ(sentPasses_.size(), 4u);
    for (int seat = 0; seat < 4; ++seat) {
        // Indexing by seat also checks that the seats answer in seat order.
        const auto& pass = *sentPasses_[static_cast<std::size_t>(seat)];
        EXPECT_EQ(pass.FromPlayerID(), seat);
        // The controller names no receiver; -1 marks it as not yet set.
        EXPECT_EQ(pass.ToPlayerID(), -1);
        ASSERT_EQ(pass.CardIDs().size(), 3u);
        for (const auto& id : pass.CardIDs()) {
            const auto hand = levelInfo_->Players()[seat]->HandContainer()->Cards();
            EXPECT_TRUE(std::any_of(hand.begin(), hand.end(),
                                    [&](const Card* card) { return card->CardID() == id; }))
                << seat << " passes its own card " << id;
        }
    }
    EXPECT_TRUE(AllIdle());
    EXPECT_TRUE(sentPlays_.empty());
}

TEST_F(AISeatTest, OnlyTheNamedSeatPlaysAndTheOthersStayIdle) {
    DealAll();
    // Seat 0 holds the clubs, the 2 of clubs among them.
    game_->SetCurrentPlayerIndex(0);
    events_.OnPlayStateCheck.Invoke(true, 0);
    ASSERT_EQ(sentPlays_.size(), 1u);
    EXPECT_EQ(sentPlays_[0]->PlayerID(), 0);
    // The first trick has only one legal lead, so the expected card does not depend on the level's
    // ranges or the seed.
    EXPECT_EQ(sentPlays_[0]->CardID(), "2C");
    EXPECT_TRUE(AllIdle());
    EXPECT_TRUE(sentPasses_.empty());
}

TEST_F(AISeatTest, AnEmptyChoiceStillSendsALegalCard) {
    // Nothing dealt through the hub: the seat's model is empty and the
    // simulation has no candidate, while its hand holds real cards.
    std::vector<Card*> hand = {game_->CardByID("9D"), game_->CardByID("2C"), game_->CardByID("QS")};
    // The cards go straight into the pawn's hand, without the dealt event that would have told the
    // model about them.
    levelInfo_->Players()[2]->HandContainer()->AddCards(nullptr, hand, nullptr);
    game_->SetCurrentPlayerIndex(2);
    LogCapture log;
    events_.OnPlayStateCheck.Invoke(true, 2);
    // The empty choice is logged as an error, and the controller still sends a card so that the
    // game is not left waiting.
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "AI choice bad"));
    ASSERT_EQ(sentPlays_.size(), 1u);
    // 2C is the second card in the hand, so the fallback picks by legality and does not simply
    // take the first card.
    EXPECT_EQ(sentPlays_[0]->CardID(), "2C") << "the first trick must start with it";
    EXPECT_TRUE(AllIdle());
}

}  // namespace
}  // namespace hearts
