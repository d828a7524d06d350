// What the play simulation may reuse between completions and between
// decisions: a scorer that says its answer reads only the trick's outcome must
// give one answer per outcome (winner, points carried or not, lead card and
// the watched cards it holds), and a result simulated again must come out as a
// newly built one would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ai/ai_data.h"
#include "ai/ai_simulation_result.h"
#include "ai/knowledge.h"
#include "ai/modifier_registry.h"
#include "ai/reasoning_system.h"
#include "ai/strategy_modifier.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/four_seat_view.h"
#include "tests/support/packaged_deck_test.h"

namespace hearts {
namespace {

namespace json = platform::json;

using ReuseTable = testing_support::FourSeatView;

class ScoringReuseTest : public testing_support::PackagedScoringTest {
protected:
    std::vector<Card*> Cards(const std::string& ids) {
        std::vector<Card*> cards;
        std::istringstream in(ids);
        for (std::string id; in >> id;) {
            cards.push_back(byID_.at(id));
        }
        return cards;
    }

    // handSize cards a seat, dealt from the deck in turn starting at seat 1.
    struct Table {
        ReuseTable view;
        std::vector<std::unique_ptr<KnowledgeRepresentationModel>> owned;
        std::vector<KnowledgeRepresentationModel*> models;
    };
    std::unique_ptr<Table> Deal(int handSize) { return Deal(handSize, deck_); }
    // The same with the deck in the given order.
    std::unique_ptr<Table> Deal(int handSize, const std::vector<Card*>& order) {
        auto table = std::make_unique<Table>();
        table->view.totals = {10, 20, 30, 40};
        table->view.rules = rules_;
        table->view.deck = deck_;
        table->view.byID = byID_;
        SeatCardIDs ids;
        for (int i = 0; i < handSize * 4; ++i) {
            const int seat = (i + 1) % 4;
            table->view.hands[seat].push_back(order[static_cast<std::size_t>(i)]);
            ids[seat].push_back(order[static_cast<std::size_t>(i)]->CardID());
        }
        for (int seat = 0; seat < 4; ++seat) {
            table->owned.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            table->models.push_back(table->owned.back().get());
        }
        KnowledgeUpdater::CardsDealt(table->models, table->view, ids);
        return table;
    }
    static void Play(Table& table, int seat, Card* card) {
        auto& hand = table.view.hands[seat];
        hand.erase(std::find(hand.begin(), hand.end(), card));
        if (table.view.leadSeat < 0) {
            table.view.leadSeat = seat;
        }
        table.view.played[seat].push_back(card);
        KnowledgeUpdater::CardPlayed(table.models, table.view, seat, card->CardID(), false);
    }
};

// Every scorer class, with data that makes its lists matter.
const std::vector<std::pair<std::string, std::string>> ScorerTypes = {
    {"AIStrategyModifier", ""},
    {"WonTrickStrategyModifier", ""},
    {"LostTrickStrategyModifier", ""},
    {"LostTrickWithPointsStrategyModifier", ""},
    {"DontPlayQueenOfSpadesStrategyModifier", ""},
    {"DontWinTrickWithCardsStrategyModifier", R"("Cards": ["QS", "AH"])"},
    {"LowestScoreWonTrickStrategyModifier", ""},
    {"UseCardsStrategyModifier", R"("Cards": ["QS", "2C", "KD"])"},
    {"DontUseCardsStrategyModifier", R"("Cards": ["QS", "2C", "KD"])"},
    {"RandomStrategyModifier", ""},
    {"SpadesSpecialConditionStrategyModifier", R"("Cards": ["QS"])"},
    {"DumpQueenAceKingSpadesModifier", ""},
    {"UseHighCardsStrategyModifier", ""},
    {"UseHighCardsMinusTopStrategyModifier", R"("Suit": "S")"},
    {"UseLowCardsStrategyModifier", ""},
    {"LeadLowStrategyModifier", ""},
    {"SafeHighClubStrategyModifier", ""},
    {"UseHighCardsWithoutWinningStrategyModifier", ""},
    {"UseHighValueSuitStrategyModifier", ""},
    {"UseHighValueSuitMinusTopStrategyModifier", R"("Suit": "H")"},
    {"UseLowValueSuitStrategyModifier", ""},
    {"UseUpSuitStrategyModifier", ""},
    {"UseUpSuitMinusTopStrategyModifier", R"("Suit": "D")"},
    {"UseUpSuitThresholdStrategyModifier", ""},
    {"DontUseSuitMajorityStrategyModifier", R"("SuitMajorityThreshold": 3)"},
    {"UsePointCardsStrategyModifier", ""},
};

// One of the scorers above, weighted 1 between 10 and 20.
std::shared_ptr<AIStrategyModifier> MakeScorer(const std::string& type,
                                               const std::string& members) {
    const auto text = R"({"$type": ")" + type + R"(", "Weight": 1, "Min": 10, "Max": 20)" +
                      (members.empty() ? "" : ", " + members) + "}";
    return json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(text));
}

TEST_F(ScoringReuseTest, AScorerThatReadsOnlyTheOutcomeAnswersOncePerOutcome) {
    const int self = 1;
    const std::vector<Card*> choices = Cards("QS AS KS 2C KC 5H QH 9D 3S");
    // Few enough cards that outcomes repeat, with the spade honours among them.
    const std::vector<Card*> pool = Cards("2S 9S JS QS KS AS 3S 3C 7C KC 4H QH AH 6D 9D");
    std::mt19937 random(5);
    int reusable = 0;
    for (const auto& [type, members] : ScorerTypes) {
        auto scorer = MakeScorer(type, members);
        ASSERT_TRUE(scorer) << type;
        for (const int lead : {self, 3}) {
            AISimulationResult result(rules_, lead, self, {10, 30, 30, 5}, nullptr, nullptr);
            result.SetPlayerAndTrickIDs(lead, 4);
            result.SetCurrentChoices(choices);
            const int position = (self - lead + 4) % 4;
            for (Card* card : choices) {
                platform::Random::InitState(7);
                scorer->CacheDataForPlay(*rules_, *card, result);
                // A scorer that reads no trick gives one answer for the card.
                const bool noTrick = scorer->PlayAnswerReadsNoTrick(*card, result);
                if (!scorer->PlayAnswerReadsOnlyOutcome(*card, result) && !noTrick) {
                    continue;
                }
                std::optional<float> only;
                ++reusable;
                const auto watched = scorer->PlayAnswerWatchedCards(*card, result);
                // Winner, points carried or not, lead card and which watched
                // cards the trick holds.
                using Outcome = std::tuple<int, bool, Card*, std::vector<bool>>;
                std::map<Outcome, float> answers;
                for (int n = 0; n < 300; ++n) {
                    std::vector<Card*> others;
                    std::sample(pool.begin(), pool.end(), std::back_inserter(others), 5, random);
                    std::erase(others, card);
                    std::shuffle(others.begin(), others.end(), random);
                    // The whole trick, or as far as a forced card scores it.
                    const auto size = static_cast<std::size_t>(
                        std::uniform_int_distribution<int>(position + 1, 4)(random));
                    std::vector<Card*> trick(others.begin(), others.begin() + 3);
                    trick.insert(trick.begin() + position, card);
                    trick.resize(size);
                    std::vector<bool> holds;
                    for (const std::string_view id : watched) {
                        holds.push_back(std::any_of(trick.begin(), trick.end(),
                                                    [&](Card* c) { return c->CardID() == id; }));
                    }
                    const Outcome outcome{rules_->GetTrickWinner(trick, trick.front()),
                                          rules_->GetPointsForTrick(trick) > 0, trick.front(),
                                          holds};
                    const float answer =
                        scorer->GenerateRewardValueForPlay(*rules_, *card, trick, result);
                    if (noTrick) {
                        EXPECT_EQ(only.value_or(answer), answer)
                            << type << " playing " << card->CardID() << " reads the trick";
                        only = answer;
                    }
                    const auto [it, added] = answers.emplace(outcome, answer);
                    EXPECT_EQ(it->second, answer)
                        << type << " playing " << card->CardID() << " after lead seat " << lead;
                }
            }
        }
    }
    EXPECT_GT(reusable, 0);
}

// The strategy asks a fixed shape once, for whatever card comes first, and
// keeps it for every later card and decision.
TEST_F(ScoringReuseTest, AScorerWithAFixedAnswerShapeGivesItForEveryCardAndLead) {
    const int self = 1;
    const std::vector<Card*> choices = Cards("QS AS KS 2C KC 5H QH 9D 3S");
    int fixed = 0;
    for (const auto& [type, members] : ScorerTypes) {
        auto scorer = MakeScorer(type, members);
        ASSERT_TRUE(scorer) << type;
        if (!scorer->PlayAnswerShapeFixed()) {
            continue;
        }
        ++fixed;
        using Shape = std::tuple<bool, bool, std::vector<std::string_view>>;
        std::optional<Shape> first;
        for (const int lead : {self, 3}) {
            AISimulationResult result(rules_, lead, self, {10, 30, 30, 5}, nullptr, nullptr);
            result.SetPlayerAndTrickIDs(lead, 4);
            result.SetCurrentChoices(choices);
            for (Card* card : choices) {
                scorer->CacheDataForPlay(*rules_, *card, result);
                const auto watched = scorer->PlayAnswerWatchedCards(*card, result);
                const Shape shape{scorer->PlayAnswerReadsNoTrick(*card, result),
                                  scorer->PlayAnswerReadsOnlyOutcome(*card, result),
                                  {watched.begin(), watched.end()}};
                EXPECT_EQ(first.value_or(shape), shape)
                    << type << " playing " << card->CardID() << " after lead seat " << lead;
                first = shape;
            }
        }
    }
    EXPECT_GT(fixed, 0);
}

// The strategy keeps the lists it prepares for a set of answer shapes and
// hands them to every candidate with the same shapes. Candidates of
// different shapes, taken in turn, must each score every completion as the
// plain average of all the scorers does.
TEST_F(ScoringReuseTest, AStrategyScoresCandidatesOfEveryShapeInTurnAsThePlainAverage) {
    ModifierList scorers;
    for (const auto& [type, members] : ScorerTypes) {
        // A drawn answer differs from one cache call to the next.
        if (type != "RandomStrategyModifier") {
            scorers.push_back(MakeScorer(type, members));
        }
    }
    AIStrategy strategy(AIStrategyType::AvoidPoints, {}, scorers);
    const int self = 1;
    // Spade honours, which some scorers watch in the trick, beside cards no
    // scorer watches.
    const std::vector<Card*> choices = Cards("QS 3S AS 2C KS 5H 9S");
    const std::vector<Card*> pool = Cards("2S 9S JS QS KS AS 3S 3C 7C KC 4H QH AH 6D 9D");
    std::mt19937 random(11);
    for (const int lead : {self, 3}) {
        AISimulationResult result(rules_, lead, self, {10, 30, 30, 5}, nullptr, &strategy);
        result.SetPlayerAndTrickIDs(lead, 4);
        result.SetCurrentChoices(choices);
        const int position = (self - lead + 4) % 4;
        for (int round = 0; round < 2; ++round) {
            for (Card* card : choices) {
                result.CacheDataForTrick(card, choices);
                for (int n = 0; n < 40; ++n) {
                    std::vector<Card*> others;
                    std::sample(pool.begin(), pool.end(), std::back_inserter(others), 5, random);
                    std::erase(others, card);
                    std::shuffle(others.begin(), others.end(), random);
                    std::vector<Card*> trick(others.begin(), others.begin() + 3);
                    trick.insert(trick.begin() + position, card);
                    const float plain =
                        strategy.CalculateRewardValueForTrick(*rules_, *card, trick, result);
                    const float reused =
                        result.ScorePlay(card, trick, rules_->GetTrickWinner(trick, trick.front()),
                                         rules_->GetPointsForTrick(trick));
                    EXPECT_FLOAT_EQ(reused, plain)
                        << card->CardID() << " after lead seat " << lead << ", round " << round;
                }
            }
        }
    }
}

struct Scored {
    std::size_t nodes = 0;
    std::vector<std::pair<Card*, std::pair<float, int>>> values;
    std::vector<Card*> tree;
};

void Flatten(const AISimulationTreeNode& node, std::vector<Card*>& out) {
    out.push_back(node.GetCard());
    out.push_back(nullptr);
    for (const AISimulationTreeNode* child : node.Children()) {
        EXPECT_EQ(child->Parent(), &node);
        Flatten(*child, out);
    }
    out.push_back(nullptr);
}

Scored Decide(AIReasoningSystem& reasoning, const ReuseTable& table,
              const KnowledgeRepresentationModel& model, int seat, bool recordTree = true) {
    reasoning.SetRecordSimulationTree(recordTree);
    platform::Random::InitState(99);
    reasoning.SetCurrentStrategy(AIStrategyType::AvoidPoints);
    const int lead = table.leadSeat < 0 ? seat : table.leadSeat;
    const auto& result = reasoning.GenerateRewardValuesForPlay(table, model, lead, seat);
    Scored scored;
    scored.nodes = result.Tree().NodeCount();
    for (const auto& value : result.RewardValues()) {
        scored.values.push_back({value.GetCard(), {value.TotalValue(), value.Count()}});
    }
    Flatten(result.GetRootNode(), scored.tree);
    return scored;
}

void ExpectSame(const Scored& reused, const Scored& fresh, const char* what) {
    EXPECT_EQ(reused.nodes, fresh.nodes) << what;
    EXPECT_EQ(reused.values, fresh.values) << what;
    EXPECT_EQ(reused.tree, fresh.tree) << what;
}

TEST_F(ScoringReuseTest, AReasoningSystemDecidingAgainScoresAsANewOne) {
    auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);

    auto lead = Deal(6);
    auto follow = Deal(13);
    Card* led = follow->view.hands[0].back();
    Play(*follow, 0, led);
    // Seat 1 gives up the led suit, so every card it holds may follow.
    auto& hand = follow->view.hands[1];
    for (Card* card : std::vector<Card*>(hand)) {
        if (card->Suit() == led->Suit()) {
            hand.erase(std::find(hand.begin(), hand.end(), card));
            follow->models[1]->RemoveCard(1, card->CardID());
        }
    }
    auto single = Deal(1);

    auto reused = data->GetAIReasoningSystem(12, "default");
    const Scored followFirst = Decide(*reused, follow->view, *follow->models[1], 1);
    const Scored leadAfterFollow = Decide(*reused, lead->view, *lead->models[0], 0);
    const Scored singleAfterLead = Decide(*reused, single->view, *single->models[0], 0);
    const Scored followAgain = Decide(*reused, follow->view, *follow->models[1], 1);

    auto Fresh = [&](const Table& table, int seat) {
        auto reasoning = data->GetAIReasoningSystem(12, "default");
        return Decide(*reasoning, table.view, *table.models[static_cast<std::size_t>(seat)], seat);
    };
    const Scored followFresh = Fresh(*follow, 1);
    ASSERT_GT(followFresh.nodes, 1u);
    ExpectSame(followFirst, followFresh, "following first");
    ExpectSame(leadAfterFollow, Fresh(*lead, 0), "leading after a follow");
    ExpectSame(singleAfterLead, Fresh(*single, 0), "a single card after a long walk");
    ExpectSame(followAgain, followFresh, "following again");
}

// Seats whose play scorers look for the queen of spades in every trick, led
// or followed, besides who takes it: the queen and the hearts both carry
// points, so only her presence tells them apart.
std::shared_ptr<AIReasoningSystem> WatchingReasoning() {
    ModifierList play;
    for (const char* text :
         {R"({"$type": "DontWinTrickWithCardsStrategyModifier", "Weight": 3, "Min": 0, "Max": 10})",
          R"({"$type": "LostTrickWithPointsStrategyModifier", "Weight": 1, "Min": 0, "Max": 4})"}) {
        play.push_back(json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(text)));
    }
    auto strategy = [&](AIStrategyType type) { return AIStrategy(type, {}, play); };
    return std::make_shared<AIReasoningSystem>(
        "watching", 1, std::make_shared<AIReasoningModifiers>(), AISimulationSystem{},
        strategy(AIStrategyType::AvoidPoints), strategy(AIStrategyType::PreventShootTheMoon),
        strategy(AIStrategyType::ShootTheMoon));
}

TEST_F(ScoringReuseTest, APlayScoredWithoutItsTreeScoresTheSame) {
    auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);
    auto lead = Deal(6);
    // A full hand's lead deals the unknown cards out first, so no card is
    // left to two seats.
    auto fullLead = Deal(13);
    auto follow = Deal(13);
    Play(*follow, 0, follow->view.hands[0].back());
    // Third to play: only the last seat is left to complete the trick.
    auto third = Deal(13);
    Play(*third, 0, third->view.hands[0].back());
    Play(*third, 1, third->view.hands[1].back());

    // Second to play with the ace and king of spades in hand and the queen
    // with an opponent (seat 1 is dealt first, seat 0 fourth), after a spade
    // lead and after a club lead: some scorers read whether the trick holds
    // the queen.
    std::vector<Card*> honoursFirst = Cards("AS 4H 5D 2S KS 6H 7D 3C");
    for (Card* card : deck_) {
        if (std::find(honoursFirst.begin(), honoursFirst.end(), card) == honoursFirst.end()) {
            honoursFirst.push_back(card);
        }
    }
    auto spadeLed = Deal(13, honoursFirst);
    Play(*spadeLed, 0, byID_.at("2S"));
    auto clubLed = Deal(13, honoursFirst);
    Play(*clubLed, 0, byID_.at("3C"));

    for (const auto& [table, seat] :
         {std::pair{lead.get(), 0}, std::pair{fullLead.get(), 0}, std::pair{follow.get(), 1},
          std::pair{third.get(), 2}, std::pair{spadeLed.get(), 1}, std::pair{clubLed.get(), 1}}) {
        const auto& model = *table->models[static_cast<std::size_t>(seat)];
        for (const bool watching : {false, true}) {
            auto reasoning =
                watching ? WatchingReasoning() : data->GetAIReasoningSystem(12, "default");
            const Scored recorded = Decide(*reasoning, table->view, model, seat);
            const Scored bare = Decide(*reasoning, table->view, model, seat, false);
            ASSERT_GT(recorded.nodes, 1u);
            EXPECT_EQ(bare.nodes, 1u);
            // Unrecorded completions are summed by outcome, so the totals may
            // differ in their last bits, never in their counts.
            ASSERT_EQ(bare.values.size(), recorded.values.size());
            for (std::size_t i = 0; i < bare.values.size(); ++i) {
                const auto& [card, total] = bare.values[i];
                EXPECT_EQ(card, recorded.values[i].first);
                EXPECT_EQ(total.second, recorded.values[i].second.second) << card->CardID();
                EXPECT_NEAR(total.first, recorded.values[i].second.first,
                            1e-4f * std::max(1.0f, std::abs(total.first)))
                    << card->CardID() << (watching ? " watching the queen" : "");
            }
        }
    }
}

// The developer screen reads the recorded tree: one branch per legal lead,
// then one level per later seat, each card at most once on a path, and one
// leaf per scored completion.
TEST_F(ScoringReuseTest, ARecordedDecisionKeepsOneLevelPerSeatAndOneLeafPerCompletion) {
    auto data = AIData::LoadPackaged();
    ASSERT_TRUE(data);
    auto table = Deal(3);
    auto reasoning = data->GetAIReasoningSystem(12, "default");
    reasoning->SetRecordSimulationTree(true);
    reasoning->SetCurrentStrategy(AIStrategyType::AvoidPoints);
    const auto& result =
        reasoning->GenerateRewardValuesForPlay(table->view, *table->models[0], 0, 0);
    const AISimulationTreeNode& root = result.GetRootNode();
    ASSERT_EQ(root.Children().size(), 3u);

    std::map<const Card*, int> leavesPerLead;
    std::vector<const AISimulationTreeNode*> open(root.Children().begin(), root.Children().end());
    while (!open.empty()) {
        const AISimulationTreeNode* node = open.back();
        open.pop_back();
        const std::vector<Card*> path = node->GetAllCardsToRoot();
        std::vector<Card*> sorted = path;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << "a card repeats on a path";
        if (node->Children().empty()) {
            EXPECT_EQ(path.size(), 4u) << "a leaf ends the trick";
            ++leavesPerLead[path.front()];
            continue;
        }
        EXPECT_LT(path.size(), 4u);
        open.insert(open.end(), node->Children().begin(), node->Children().end());
    }
    // Nine unknown cards for the three opponents: 9 * 8 * 7 completions a lead.
    ASSERT_EQ(result.RewardValues().size(), 3u);
    for (const auto& value : result.RewardValues()) {
        EXPECT_EQ(leavesPerLead[value.GetCard()], 9 * 8 * 7) << value.GetCard()->CardID();
        EXPECT_EQ(value.Count(), 9 * 8 * 7) << value.GetCard()->CardID();
    }
}

}  // namespace
}  // namespace hearts
