/*
 * Checks the scorers that rate a card for a pass or a play, and the strategy that combines their
 * answers. Scorers are mostly built from JSON text, as game data would supply them, and are fed a
 * result assembled from seat numbers, card ids and point totals. In the scorer tests the cache
 * call comes first and the reward call second, because an answer may rest on what was cached from
 * the choices. Most tests walk a table of named cases, so a failure points at the rule that broke.
 * The fixture holds the cards and an optional game that supplies the trick number through the
 * shared rules.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "ai/modifier_registry.h"
#include "ai/modifiers_cards.h"
#include "ai/modifiers_trick.h"
#include "ai/strategy_modifier.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/packaged_cards.h"
#include "tests/support/packaged_rules_test.h"

namespace hearts {
namespace {

using platform::Resources;
namespace json = platform::json;

// These match the Min and Max that Make writes. Min is deliberately above zero in effect: an
// answer of 10 means the scorer judged the card badly, while 0 means it gave no judgement, and the
// tests tell the two apart.
constexpr float kMin = 10.0f;
constexpr float kMax = 20.0f;
// The answer for a card placed halfway: 10 + (20 - 10) * 0.5 = 15.
constexpr float kHalf = 15.0f;

// A scorer with a fixed answer that notes its cache calls, to watch the
// strategy's sums and calling order without any card logic.
class FixedAnswerModifier : public AIStrategyModifier {
public:
    // The trace is borrowed, not owned, and several scorers may write to the same one, which is
    // what makes their relative order visible. It must outlive the scorers.
    FixedAnswerModifier(std::string name, std::vector<std::string>* trace)
        : name_(std::move(name)), trace_(trace) {}

    void CacheDataForPass(const HeartsRules&, const AISimulationResult&) override {
        // The prefix records which phase was cached, so one trace can show both the phase and the
        // order, for example "pass:a" followed by "play:c".
        trace_->push_back("pass:" + name_);
    }
    float GenerateRewardValueForPass(const HeartsRules&, const Card&, const TrickCards&,
                                     const AISimulationResult&) override {
        return answer_;
    }
    void CacheDataForPlay(const HeartsRules&, const Card&, const AISimulationResult&) override {
        trace_->push_back("play:" + name_);
    }
    float GenerateRewardValueForPlay(const HeartsRules&, const Card&, const TrickCards&,
                                     const AISimulationResult&) override {
        return answer_;
    }
    void Serialize(json::Archive& ar) override {
        // The base call reads the shared members, so one JSON object such as
        // {"Weight":2,"Answer":1} sets both the weight and the answer. Without it the weighted
        // sums below would all come out as zero.
        AIStrategyModifier::Serialize(ar);
        ar("Answer", answer_);
    }

private:
    std::string name_;
    std::vector<std::string>* trace_;
    // Set through Serialize only; the reward calls return it unchanged for passes and plays alike,
    // whatever the card or trick.
    float answer_ = 0.0f;
};

// The authored rules and card assets, table cards by id, and results built by
// hand the way the simulation fills them.
class ModifierTest : public testing_support::PackagedRulesTest {
protected:
    void TearDown() override {
        // SetTrickNumber may have given the rules a raw pointer to game_. Clearing it here, before
        // the base teardown, keeps the rules from holding a pointer to a game that is destroyed
        // with this fixture.
        rules_.Initialize(nullptr, nullptr);
        PackagedRulesTest::TearDown();
    }

    Card* CardOf(const std::string& id) { return cards_.Of(id); }

    // "2C 3D QS" gives those cards, in that order.
    std::vector<Card*> Cards(const std::string& ids) { return cards_.List(ids); }

    // Seats run from 0 to 3 and points holds one total per seat, in seat order. The lead seat goes
    // in twice, once to the constructor and once with the trick id, and both must agree for the
    // result to describe one situation. The choices are the cards the scorers rank against each
    // other.
    static AISimulationResult Result(int lead, int self, std::vector<Card*> choices,
                                     std::vector<int> points = {0, 0, 0, 0}) {
        AISimulationResult result(nullptr, lead, self, std::move(points), nullptr, nullptr);
        result.SetPlayerAndTrickIDs(lead, 4);
        result.SetCurrentChoices(std::move(choices));
        return result;
    }

    // A scorer as the tuning record creates it, Min 10 and Max 20 unless the
    // given members say otherwise.
    static std::shared_ptr<AIStrategyModifier> Make(const std::string& type,
                                                    const std::string& members = "") {
        // The members text is spliced in after Max and needs no leading comma. With "Cards":
        // ["QS"] the result is {"$type": "UseCardsStrategyModifier", "Weight": 1, "Min": 10,
        // "Max": 20, "Cards": ["QS"]}.
        auto text = R"({"$type": ")" + type + R"(", "Weight": 1, "Min": 10, "Max": 20)" +
                    (members.empty() ? "" : ", " + members) + "}";
        auto scorer = json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(text));
        // A fatal ASSERT needs a function returning void, so this records the failure with the
        // JSON text and still returns. An unknown type that yields null would then crash at the
        // caller's dereference, with this message explaining why.
        EXPECT_TRUE(scorer) << text;
        return scorer;
    }

    // Gives the scorer's raw answer, before any weight, since only the strategy multiplies by
    // Weight. The trick is listed in playing order from the lead seat, so the card should stand at
    // the position of the result's own seat whenever the scorer looks at who wins.
    float Play(AIStrategyModifier& scorer, const std::string& card, const std::string& trick,
               const AISimulationResult& result) {
        scorer.CacheDataForPlay(rules_, *CardOf(card), result);
        return scorer.GenerateRewardValueForPlay(rules_, *CardOf(card), Cards(trick), result);
    }

    // A pass has no trick on the table, so the card itself is handed over as a one-card trick. The
    // cache is refilled on each call, which rules this helper out where several cards must be
    // rated against a single cached draw.
    float Pass(AIStrategyModifier& scorer, const std::string& card,
               const AISimulationResult& result) {
        scorer.CacheDataForPass(rules_, result);
        return scorer.GenerateRewardValueForPass(rules_, *CardOf(card), Cards(card), result);
    }

    void SetTrickNumber(int trick) {
        // Assigning the new game destroys the former one while the rules may still point at it, so
        // the Initialize call below has to follow before the rules are used again.
        game_ = std::make_unique<HeartsGame>();
        game_->SetCurrentTrick(trick);
        rules_.Initialize(game_.get(), nullptr);
    }

    // Owned here and lent to the rules as a raw pointer. It stays null in tests that do not set a
    // trick number.
    std::unique_ptr<HeartsGame> game_;
    // The source of the Card pointers that fill hands, tricks and results; those pointers are
    // borrowed from it.
    testing_support::PackagedCards cards_;
};

// ---- the strategy's score ----------------------------------------------------

struct WeightedCase {
    const char* name;
    std::vector<std::string> scorers;  // members of each scorer
    float expected;
};

// The score is sum(weight * answer) / number of scorers, not divided by the sum of weights.
// Weights 2 and 0 give (2*1 + 0*1) / 2 = 1. A missing weight counts as 0 but still enlarges the
// divisor: (0*5 + 1*4 + 1*2) / 3 = 2. The last case gives (0.5*4 - 1*1) / 2 = 0.5. An empty list
// must give 0 instead of dividing by zero.
TEST_F(ModifierTest, StrategyScoreIsTheWeightedSumOverTheNumberOfScorers) {
    const std::vector<WeightedCase> cases = {
        {"empty list", {}, 0.0f},
        {"weights 2 and 0 divide by two",
         {R"("Weight":2,"Answer":1)", R"("Weight":0,"Answer":1)"},
         1.0f},
        {"missing weight still counts",
         {R"("Answer":5)", R"("Weight":1,"Answer":4)", R"("Weight":1,"Answer":2)"},
         2.0f},
        {"fractional and negative weights",
         {R"("Weight":0.5,"Answer":4)", R"("Weight":-1,"Answer":1)"},
         0.5f},
    };
    std::vector<std::string> trace;
    for (const auto& c : cases) {
        ModifierList list;
        for (const auto& members : c.scorers) {
            auto scorer = std::make_shared<FixedAnswerModifier>("x", &trace);
            // These member texts carry no $type, so the values are read into an object that
            // already exists instead of letting the data choose the class.
            json::FromJson(json::Parse("{" + members + "}"), *scorer);
            list.push_back(scorer);
        }
        // A pass list and a play list that disagree, so each score reads its own.
        AIStrategy strategy(AIStrategyType::AvoidPoints, list, {});
        // The same list moves to the play side with the pass side empty. The first strategy must
        // therefore score 0 for a trick, which would fail if both scores read one list. No cache
        // call is needed, because the answers are fixed.
        AIStrategy mirrored(AIStrategyType::ShootTheMoon, {}, list);
        auto result = Result(0, 0, Cards("2C"));
        EXPECT_FLOAT_EQ(
            strategy.CalculateRewardValueForPass(rules_, *CardOf("2C"), Cards("2C"), result),
            c.expected)
            << c.name;
        EXPECT_FLOAT_EQ(
            strategy.CalculateRewardValueForTrick(rules_, *CardOf("2C"), Cards("2C"), result), 0.0f)
            << c.name;
        EXPECT_FLOAT_EQ(
            mirrored.CalculateRewardValueForTrick(rules_, *CardOf("2C"), Cards("2C"), result),
            c.expected)
            << c.name;
    }
}

// Scorer a is in both lists, and second in the play list, so the trace tells list order apart from
// creation order. A pass simulation must touch only a and b, and a trick simulation only c and a.
TEST_F(ModifierTest, StrategyCachesEveryScorerOfTheMatchingListInOrder) {
    std::vector<std::string> trace;
    auto a = std::make_shared<FixedAnswerModifier>("a", &trace);
    auto b = std::make_shared<FixedAnswerModifier>("b", &trace);
    auto c = std::make_shared<FixedAnswerModifier>("c", &trace);
    AIStrategy strategy(AIStrategyType::PreventShootTheMoon, {a, b}, {c, a});
    auto result = Result(0, 0, Cards("2C"));

    strategy.CacheDataForPassSimulation(rules_, result);
    strategy.CacheDataForTrickSimulation(rules_, *CardOf("2C"), result);

    EXPECT_EQ(trace, (std::vector<std::string>{"pass:a", "pass:b", "play:c", "play:a"}));
    EXPECT_EQ(strategy.StrategyType(), AIStrategyType::PreventShootTheMoon);
    // Compares pointers, so a strategy that copied its scorers would fail even if the copies
    // behaved alike.
    EXPECT_EQ(strategy.PlayModifiers()[1], a) << "the lists share the record's scorers";
}

// One scorer with its own weight and bounds. Since the strategy divides by the number of scorers,
// a single one leaves the product of weight and answer as the score.
struct RangeCase {
    float weight;
    float min;
    float max;
    const char* card;
    float expected;  // weight x answer, the strategy's score with one scorer
};

// The answer is min + (max - min) * place, and the weight is applied afterwards. Weight 2 with
// 10..20 and place 0.5 gives 2 * 15 = 30, above Max, which shows that the weighted value is not
// clamped. Bounds in reverse order are legal and simply turn the scale round: 20..10 with place 1
// gives 20 - 10 = 10. Equal bounds give the same answer for any place.
TEST_F(ModifierTest, WeightScalesAnAnswerThatMinAndMaxBoundWithoutClamping) {
    // Over "2C 7D KS" the high-card scorer places 2C at 0, 7D at 0.5, KS at 1.
    const std::vector<RangeCase> cases = {
        {1, 0, 1, "7D", 0.5f},    {1, 10, 20, "2C", 10.0f}, {1, 10, 20, "KS", 20.0f},
        {2, 10, 20, "7D", 30.0f}, {1, 5, 5, "2C", 5.0f},    {1, 5, 5, "KS", 5.0f},
        {1, 20, 10, "KS", 10.0f}, {1, 20, 10, "7D", 15.0f}, {1, -4, 4, "2C", -4.0f},
        {0, 10, 20, "KS", 0.0f},
    };
    for (const auto& c : cases) {
        auto scorer = json::FromJson<std::shared_ptr<AIStrategyModifier>>(json::Parse(
            R"({"$type": "UseHighCardsStrategyModifier", "Weight": )" + std::to_string(c.weight) +
            R"(, "Min": )" + std::to_string(c.min) + R"(, "Max": )" + std::to_string(c.max) + "}"));
        AIStrategy strategy(AIStrategyType::AvoidPoints, {}, {scorer});
        auto result = Result(1, 0, Cards("2C 7D KS"));
        strategy.CacheDataForTrickSimulation(rules_, *CardOf(c.card), result);
        // The trick leaves out the rated card on purpose: this scorer places a card among the
        // choices, so the table's cards must not affect the score.
        EXPECT_FLOAT_EQ(strategy.CalculateRewardValueForTrick(rules_, *CardOf(c.card),
                                                              Cards("3C 4C 5C 6C"), result),
                        c.expected)
            << c.weight << " " << c.min << ".." << c.max << " " << c.card;
    }
}

// The base type can be created from data by its own tag. It answers 0 even though Make gives it a
// Min of 10, so the bounds belong to scorers that actually judge a card. The second half checks
// that Weight, Min and Max fall back to 0 when the data omits them.
TEST_F(ModifierTest, TheBaseTagReadsAScorerThatAnswersZero) {
    auto scorer = Make("AIStrategyModifier");
    EXPECT_FLOAT_EQ(scorer->Weight(), 1.0f);
    EXPECT_FLOAT_EQ(Pass(*scorer, "QS", Result(0, 0, Cards("QS"))), 0.0f);
    EXPECT_FLOAT_EQ(Play(*scorer, "QS", "QS 2S 3S 4S", Result(0, 0, Cards("QS"))), 0.0f);

    auto bare = json::FromJson<std::shared_ptr<AIStrategyModifier>>(
        json::Parse(R"({"$type": "WonTrickStrategyModifier"})"));
    EXPECT_FLOAT_EQ(bare->Weight(), 0.0f);
    EXPECT_FLOAT_EQ(bare->Min(), 0.0f);
    EXPECT_FLOAT_EQ(bare->Max(), 0.0f);
}

// ---- trick outcome and card lists -------------------------------------------

struct OutcomeCase {
    // One scorer facing one trick. A seat's position in the trick is (seat - lead + 4) % 4, so
    // lead 1 and self 3 put the seat's card third, while lead 3 and self 3 put it first. The card
    // column must match that position, or the winner would be credited to the wrong seat.
    const char* name;
    const char* type;
    const char* members;
    int lead;
    int self;
    const char* choices;
    const char* trick;  // in playing order from the lead seat
    const char* card;
    float expected;
};

// The winner is the highest card of the suit led. In "2C 5C AH KC" the heart ace is off suit, so
// the king at position 3 wins, which is seat 0, and seat 3 has lost the trick. Max marks the
// outcome a scorer favours and Min the opposite. For the spade-dumping scorer the choices matter
// as well as the trick: a discarded ace earns Max without the queen in hand, but Min while she is
// still held.
TEST_F(ModifierTest, TrickAndCardListScorersRewardWhatTheirNamesSay) {
    // With lead seat 1 the positions 0..3 are seats 1, 2, 3, 0.
    const std::vector<OutcomeCase> cases = {
        {"won: another seat takes it", "WonTrickStrategyModifier", "", 1, 3, "9C", "2C 5C 9C KC",
         "9C", kMin},
        {"won: the seat takes it", "WonTrickStrategyModifier", "", 1, 3, "AC", "2C 5C AC KC", "AC",
         kMax},
        {"lost: the seat takes it", "LostTrickStrategyModifier", "", 1, 3, "AC", "2C 5C AC KC",
         "AC", kMin},
        {"lost: an off-suit ace never wins", "LostTrickStrategyModifier", "", 1, 3, "AH",
         "2C 5C AH KC", "AH", kMax},
        {"lost with points: takes a heart", "LostTrickWithPointsStrategyModifier", "", 1, 3, "AC",
         "2C QH AC KC", "AC", kMin},
        {"lost with points: takes a clean trick", "LostTrickWithPointsStrategyModifier", "", 1, 3,
         "AC", "2C 5C AC KC", "AC", kMax},
        {"lost with points: another takes the points", "LostTrickWithPointsStrategyModifier", "", 1,
         3, "9C", "2C QH 9C KC", "9C", kMax},
        {"queen: played and taken back", "DontPlayQueenOfSpadesStrategyModifier", "", 3, 3, "QS",
         "QS 2S 3S 4S", "QS", kMin},
        {"queen: played under the ace", "DontPlayQueenOfSpadesStrategyModifier", "", 3, 3, "QS",
         "QS 2S AS 4S", "QS", kMax},
        {"queen: another card wins with her", "DontPlayQueenOfSpadesStrategyModifier", "", 3, 3,
         "KS", "KS QS 3S 4S", "KS", kMax},

        // The queen in the trick decides, whoever takes it; the list is not read.
        {"queen in the trick: the seat takes her", "DontWinTrickWithCardsStrategyModifier", "", 1,
         3, "AS", "2S QS AS KS", "AS", kMin},
        {"queen in the trick: another seat takes her", "DontWinTrickWithCardsStrategyModifier",
         R"("Cards": ["JH"])", 1, 3, "9S", "2S QS 9S KS", "9S", kMin},
        {"queen in the trick: a listed card but no queen", "DontWinTrickWithCardsStrategyModifier",
         R"("Cards": ["JH"])", 1, 3, "AC", "2C JH AC KC", "AC", kMax},

        {"use: listed", "UseCardsStrategyModifier", R"("Cards": ["QS", "AS"])", 1, 3, "QS AS 2C",
         "2S 5S QS KS", "QS", kMax},
        {"use: not listed", "UseCardsStrategyModifier", R"("Cards": ["QS", "AS"])", 1, 3, "QS 2C",
         "3C 5C 2C KC", "2C", kMin},
        {"don't use: listed", "DontUseCardsStrategyModifier", R"("Cards": ["QS"])", 1, 3, "QS",
         "2S 5S QS KS", "QS", kMin},
        {"don't use: not listed", "DontUseCardsStrategyModifier", R"("Cards": ["QS"])", 1, 3, "2C",
         "3C 5C 2C KC", "2C", kMax},

        {"spades: a non-spade", "SpadesSpecialConditionStrategyModifier", R"("Cards": ["QS"])", 1,
         3, "5D 3S QS", "2D 4D 5D 6D", "5D", kMax},
        {"spades: another spade while holding the queen", "SpadesSpecialConditionStrategyModifier",
         R"("Cards": ["QS"])", 1, 3, "5D 3S QS", "2S 4S 3S 6S", "3S", kMin},
        {"spades: the queen herself", "SpadesSpecialConditionStrategyModifier",
         R"("Cards": ["QS"])", 1, 3, "5D 3S QS", "2S 4S QS 6S", "QS", kMax},
        {"spades: the queen is gone", "SpadesSpecialConditionStrategyModifier",
         R"("Cards": ["QS"])", 1, 3, "5D 3S", "2S 4S 3S 6S", "3S", kMax},

        {"dump: queen discarded on clubs", "DumpQueenAceKingSpadesModifier", "", 1, 3, "QS 2D",
         "2C 5C QS KC", "QS", kMax},
        {"dump: queen follows a low spade lead", "DumpQueenAceKingSpadesModifier", "", 1, 3,
         "QS 2S", "2S 5S QS 9S", "QS", kMin},
        {"dump: queen under the king", "DumpQueenAceKingSpadesModifier", "", 1, 3, "QS 2S",
         "2S KS QS 9S", "QS", kMax},
        {"dump: queen led", "DumpQueenAceKingSpadesModifier", "", 3, 3, "QS", "QS 2S 3S 4S", "QS",
         kMin},
        {"dump: ace follows onto the queen", "DumpQueenAceKingSpadesModifier", "", 1, 3, "AS",
         "2S QS AS 9S", "AS", kMin},
        {"dump: ace follows a clean spade trick", "DumpQueenAceKingSpadesModifier", "", 1, 3,
         "AS QS", "2S 5S AS 9S", "AS", kMax},
        {"dump: ace discarded while holding the queen", "DumpQueenAceKingSpadesModifier", "", 1, 3,
         "AS QS", "2C 5C AS 9C", "AS", kMin},
        {"dump: ace discarded without the queen", "DumpQueenAceKingSpadesModifier", "", 1, 3,
         "AS 2D", "2C 5C AS 9C", "AS", kMax},
        {"dump: king led", "DumpQueenAceKingSpadesModifier", "", 3, 3, "KS", "KS 2S 3S 4S", "KS",
         kMin},
        {"dump: king discarded without the queen", "DumpQueenAceKingSpadesModifier", "", 1, 3, "KS",
         "2C 5C KS 9C", "KS", kMax},
        {"dump: king under the ace while holding the queen", "DumpQueenAceKingSpadesModifier", "",
         1, 3, "KS QS", "2S AS KS 9S", "KS", kMin},
        {"dump: king under the ace", "DumpQueenAceKingSpadesModifier", "", 1, 3, "KS 2D",
         "2S AS KS 9S", "KS", kMax},
        {"dump: king onto the queen", "DumpQueenAceKingSpadesModifier", "", 1, 3, "KS",
         "2S QS KS 9S", "KS", kMin},
        {"dump: king on a clean spade trick", "DumpQueenAceKingSpadesModifier", "", 1, 3, "KS QS",
         "2S 5S KS 9S", "KS", kMax},
        {"dump: any other card", "DumpQueenAceKingSpadesModifier", "", 1, 3, "JS", "2C 5C JS 9C",
         "JS", kMin},
    };
    for (const auto& c : cases) {
        // A new scorer per case keeps anything cached for one trick from leaking into the next.
        auto scorer = Make(c.type, c.members);
        EXPECT_FLOAT_EQ(Play(*scorer, c.card, c.trick, Result(c.lead, c.self, Cards(c.choices))),
                        c.expected)
            << c.name;
    }
}

// A pass has no winner to work out, so the lead seat of the result is taken as the receiver of the
// card. Result(2, 2) means the seat itself gets it, Result(1, 2) means another seat does. With
// lead -1 there is no such seat, it equals no player, and the card counts as not taken.
TEST_F(ModifierTest, APassJudgesEachCardAsIfThePassLeadSeatTookIt) {
    const std::vector<Card*> hand = Cards("2C QH QS");
    auto won = Make("WonTrickStrategyModifier");
    auto lost = Make("LostTrickStrategyModifier");
    auto lostWithPoints = Make("LostTrickWithPointsStrategyModifier");
    auto listed = Make("UseCardsStrategyModifier", R"("Cards": ["QS"])");
    for (const char* card : {"2C", "QH", "QS"}) {
        EXPECT_FLOAT_EQ(Pass(*won, card, Result(2, 2, hand)), kMax) << card;
        EXPECT_FLOAT_EQ(Pass(*won, card, Result(1, 2, hand)), kMin) << card;
        EXPECT_FLOAT_EQ(Pass(*won, card, Result(-1, 0, hand)), kMin) << "first pass: " << card;
        EXPECT_FLOAT_EQ(Pass(*lost, card, Result(2, 2, hand)), kMin) << card;
        EXPECT_FLOAT_EQ(Pass(*lost, card, Result(1, 2, hand)), kMax) << card;
        // When another seat takes the card, its points do not matter, so the heart and the queen
        // score Max just like the two of clubs.
        EXPECT_FLOAT_EQ(Pass(*lostWithPoints, card, Result(1, 2, hand)), kMax) << card;
    }
    // Now the seat takes the card itself, and only its points decide: the two of clubs carries
    // none and scores Max, the heart carries one and scores Min.
    EXPECT_FLOAT_EQ(Pass(*lostWithPoints, "2C", Result(2, 2, hand)), kMax);
    EXPECT_FLOAT_EQ(Pass(*lostWithPoints, "QH", Result(2, 2, hand)), kMin);
    EXPECT_FLOAT_EQ(Pass(*listed, "QS", Result(1, 2, hand)), kMax);
    EXPECT_FLOAT_EQ(Pass(*listed, "2C", Result(1, 2, hand)), kMin);

    // Scorers of the trick itself have nothing to say about a pass.
    for (const char* type :
         {"DontWinTrickWithCardsStrategyModifier", "DumpQueenAceKingSpadesModifier",
          "LowestScoreWonTrickStrategyModifier"}) {
        auto scorer = Make(type);
        // The expected 0 lies outside Make's 10..20, so it cannot be confused with a bad rating.
        // The uneven totals give the score-based scorer a distinct leader and last seat to find,
        // and it must still stay silent.
        EXPECT_FLOAT_EQ(Pass(*scorer, "QS", Result(1, 2, hand, {30, 0, 10, 5})), 0.0f) << type;
    }
}

// The totals are indexed by seat, and in hearts the lowest total is leading. The pointed flag
// chooses between a trick of hearts and one of clubs, which carries no points.
struct PlacementCase {
    const char* name;
    std::vector<int> totals;
    int self;
    int winner;
    bool pointed;
    float expected;
};

// A seat that leads alone wants points to go to the last seat; any other seat wants them to go to
// the leader. With totals 10, 10, 30, 5, seat 3 leads alone and aims at seat 2, while seat 0 aims
// at seat 3. A shared lead does not count as leading alone: with 5, 20, 5, 9 seat 0 aims at seat
// 2, the other leader, and not at seat 1. When all are equal, every other seat is a leader.
TEST_F(ModifierTest, PointsShouldGoToTheLeaderOrToTheLastWhenTheSeatLeadsAlone) {
    const std::vector<PlacementCase> cases = {
        {"alone in first: points to the last", {10, 10, 30, 5}, 3, 2, true, kMax},
        {"alone in first: not to a middle seat", {10, 10, 30, 5}, 3, 0, true, kMin},
        {"points taken by the seat itself", {10, 10, 30, 5}, 3, 3, true, kMin},
        {"a clean trick", {10, 10, 30, 5}, 3, 2, false, kMin},
        {"behind: points to the leader", {10, 10, 30, 5}, 0, 3, true, kMax},
        {"behind: not to the last", {10, 10, 30, 5}, 0, 2, true, kMin},
        {"behind: not to another middle seat", {10, 10, 30, 5}, 0, 1, true, kMin},
        {"all equal: any other seat", {7, 7, 7, 7}, 0, 2, true, kMax},
        {"shared lead: the other leader", {5, 20, 5, 9}, 0, 2, true, kMax},
        {"shared lead: not the last", {5, 20, 5, 9}, 0, 1, true, kMin},
    };
    for (const auto& c : cases) {
        // Lead seat 0, so a trick position is its seat; the ace takes it.
        std::vector<std::string> ids = c.pointed ? std::vector<std::string>{"2H", "3H", "4H", "5H"}
                                                 : std::vector<std::string>{"2C", "3C", "4C", "5C"};
        // All four cards share one suit, so the ace wins from any position and the winner can be
        // set by index alone.
        ids[static_cast<std::size_t>(c.winner)] = c.pointed ? "AH" : "AC";
        std::string trick;
        for (const auto& id : ids) {
            trick += id + " ";
        }
        // Read after the ace is put in, so a seat that is meant to win its own trick is rated for
        // the ace it played.
        const std::string own = ids[static_cast<std::size_t>(c.self)];
        auto scorer = Make("LowestScoreWonTrickStrategyModifier");
        EXPECT_FLOAT_EQ(Play(*scorer, own, trick, Result(0, c.self, Cards(own), c.totals)),
                        c.expected)
            << c.name;
    }
}

// In a pass the hand is split by position into bands of 4, 4 and 5 cards, and one card of each
// band answers Max while the rest answer Min. In a play a single card among all the choices
// answers Max. The same scorer serves all 40 seeds, so each cache call has to replace the earlier
// marks; leftovers would push a count above one.
TEST_F(ModifierTest, RandomScorerMarksOneCardPerThirdOfTheHandAndOneCandidatePerPlay) {
    const std::vector<Card*> hand =
        Cards("2C 3C 4C 5C 6D 7D 8D 9D 10S JS QS KS AS");  // bands 0-3, 4-7, 8-12
    auto scorer = Make("RandomStrategyModifier");
    std::set<std::string> seen;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // Seeding before the draws makes each round repeatable, so a failure comes back on the
        // next run.
        platform::Random::InitState(seed);
        auto result = Result(1, 2, hand);
        // Cached once for the whole hand and then read card by card. The Pass helper would draw
        // again for each card, and the counts per band would mean nothing.
        scorer->CacheDataForPass(rules_, result);
        int marked[3] = {0, 0, 0};
        for (std::size_t i = 0; i < hand.size(); ++i) {
            const float value =
                scorer->GenerateRewardValueForPass(rules_, *hand[i], {hand[i]}, result);
            // Exact comparison is intended, since a marked card answers the bound itself and
            // nothing in between is valid.
            ASSERT_TRUE(value == kMin || value == kMax);
            if (value == kMax) {
                // Maps the hand position to its band: 3 falls in band 0, 4 in band 1, and 8 up to
                // 12 in band 2.
                ++marked[i < 4 ? 0 : (i < 8 ? 1 : 2)];
                seen.insert(hand[i]->CardID());
            }
        }
        EXPECT_EQ(marked[0], 1);
        EXPECT_EQ(marked[1], 1);
        EXPECT_EQ(marked[2], 1);

        const std::vector<Card*> choices = Cards("2H 9H KH");
        auto play = Result(1, 2, choices);
        // The draw covers all choices of the result, not just the card passed in, so one cache
        // call must serve the three reward calls that follow.
        scorer->CacheDataForPlay(rules_, *choices[0], play);
        int drawn = 0;
        for (Card* card : choices) {
            // The comparison adds 1 for a card at Max and 0 otherwise.
            drawn += scorer->GenerateRewardValueForPlay(rules_, *card, {card}, play) == kMax;
        }
        EXPECT_EQ(drawn, 1) << "each play draw keeps exactly one choice";
    }
    // A draw stuck on the same cards would show only 3 different ones, one per band. At least 7
    // are required over the 40 seeds.
    EXPECT_GT(seen.size(), 6u) << "the draws vary";
}

// ---- rank, suit and point positions ---------------------------------------

enum class Phase { Play, Pass, Both };

// The rated seat is 0 in all these cases, so lead 1 means it plays last and lead 0 means it leads.
// The trick matters only in plays, and cases that depend on who wins supply their own instead of
// the default.
struct PositionCase {
    const char* name;
    const char* type;
    const char* members;
    Phase phase;
    int lead;
    const char* choices;
    const char* card;
    float expected;
    const char* trick = "3C 4C 5C 6C";  // seat 0 follows last, lead seat 1
};

// A card's place is its index among the distinct values divided by the number of distinct values
// less one. In "2C 9D 9S KH" the ranks are 2, 9 and king, so either nine sits at 1/2 and scores
// 15; counting the nines twice would give another result. If all choices share one value there is
// nothing to divide by, and the high-card scorer answers Max. Scorers that prefer low values run
// the same scale backwards.
TEST_F(ModifierTest, PositionScorersPlaceTheCardAmongTheDistinctValuesOfTheChoices) {
    // Suit averages count the two as 0 and the ace as 12. In "2C AC 5D" the clubs average (0 + 12)
    // / 2 = 6 against 3 for diamonds, so a play puts them on top; a pass sets the ace aside, clubs
    // drop to 0 and score Min. For suit length, "2S 3S 4S 5D 6D 7D 7C" without the four of spades
    // leaves lengths 2, 3 and 1, which puts spades halfway. The majority scorer answers Min once a
    // suit's length reaches the threshold, so a threshold of 0 catches any suit.
    const std::vector<PositionCase> cases = {
        {"high: lowest rank", "UseHighCardsStrategyModifier", "", Phase::Both, 1, "2C 7D KS", "2C",
         kMin},
        {"high: middle of three ranks", "UseHighCardsStrategyModifier", "", Phase::Both, 1,
         "2C 7D KS", "7D", kHalf},
        {"high: highest rank", "UseHighCardsStrategyModifier", "", Phase::Both, 1, "2C 7D KS", "KS",
         kMax},
        {"high: one shared rank", "UseHighCardsStrategyModifier", "", Phase::Both, 1, "7C 7D 7S",
         "7D", kMax},
        {"high: equal ranks share a place", "UseHighCardsStrategyModifier", "", Phase::Both, 1,
         "2C 9D 9S KH", "9S", kHalf},
        {"low: lowest rank", "UseLowCardsStrategyModifier", "", Phase::Both, 1, "2C 7D KS", "2C",
         kMax},
        {"low: highest rank", "UseLowCardsStrategyModifier", "", Phase::Both, 1, "2C 7D KS", "KS",
         kMin},
        {"lead low: leading", "LeadLowStrategyModifier", "", Phase::Both, 0, "2C 7D KS", "2C",
         kMax},
        {"lead low: following", "LeadLowStrategyModifier", "", Phase::Both, 1, "2C 7D KS", "2C",
         kMin},
        {"safe club: first trick", "SafeHighClubStrategyModifier", "", Phase::Both, 1, "2C 9C AD",
         "9C", kHalf},
        {"safe club: not a club", "SafeHighClubStrategyModifier", "", Phase::Both, 1, "2C 9C AD",
         "AD", kMin},

        // Suit averages 2C 4C = 1, AD = 12, KS QS = 10.5.
        {"high suit: lowest average", "UseHighValueSuitStrategyModifier", "", Phase::Both, 1,
         "2C 4C AD KS QS", "4C", kMin},
        {"high suit: middle average", "UseHighValueSuitStrategyModifier", "", Phase::Both, 1,
         "2C 4C AD KS QS", "QS", kHalf},
        {"high suit: highest average", "UseHighValueSuitStrategyModifier", "", Phase::Both, 1,
         "2C 4C AD KS QS", "AD", kMax},
        {"low suit: lowest average", "UseLowValueSuitStrategyModifier", "", Phase::Both, 1,
         "2C 4C AD KS QS", "2C", kMax},
        {"low suit: highest average", "UseLowValueSuitStrategyModifier", "", Phase::Both, 1,
         "2C 4C AD KS QS", "AD", kMin},
        {"low suit: equal averages share a place", "UseLowValueSuitStrategyModifier", "",
         Phase::Both, 1, "2C 4C 3D AS", "3D", kMax},

        // Lengths 5 spades, 5 hearts, 2 clubs, 1 diamond: distinct 5, 2, 1.
        {"up suit: longest", "UseUpSuitStrategyModifier", "", Phase::Both, 1,
         "2S 3S 4S 5S 6S 2H 3H 4H 5H 6H 2C 3C 2D", "4H", kMin},
        {"up suit: middle", "UseUpSuitStrategyModifier", "", Phase::Both, 1,
         "2S 3S 4S 5S 6S 2H 3H 4H 5H 6H 2C 3C 2D", "3C", kHalf},
        {"up suit: shortest", "UseUpSuitStrategyModifier", "", Phase::Both, 1,
         "2S 3S 4S 5S 6S 2H 3H 4H 5H 6H 2C 3C 2D", "2D", kMax},
        {"up suit threshold: following early", "UseUpSuitThresholdStrategyModifier", "",
         Phase::Play, 1, "2S 3S 2C", "2C", kMax},
        {"up suit threshold: leading", "UseUpSuitThresholdStrategyModifier", "", Phase::Play, 0,
         "2S 3S 2C", "2C", kMin},
        {"up suit threshold: a pass has no conditions", "UseUpSuitThresholdStrategyModifier", "",
         Phase::Pass, 0, "2S 3S 2C", "2C", kMax},

        {"points: none among the choices", "UsePointCardsStrategyModifier", "", Phase::Both, 1,
         "2C 3D", "3D", kMax},
        {"points: a clean card beside hearts", "UsePointCardsStrategyModifier", "", Phase::Both, 1,
         "2C QH 3H", "2C", kMin},
        {"points: a heart beside clean cards", "UsePointCardsStrategyModifier", "", Phase::Both, 1,
         "2C QH 3H", "3H", kMax},
        {"points: a heart below the queen", "UsePointCardsStrategyModifier", "", Phase::Both, 1,
         "2C QH QS", "QH", kHalf},

        {"majority: a long suit", "DontUseSuitMajorityStrategyModifier",
         R"("SuitMajorityThreshold": 3)", Phase::Both, 1, "2C 3C 4C 5D", "2C", kMin},
        {"majority: a short suit", "DontUseSuitMajorityStrategyModifier",
         R"("SuitMajorityThreshold": 3)", Phase::Both, 1, "2C 3C 4C 5D", "5D", kMax},
        {"majority: threshold 0 holds for every suit", "DontUseSuitMajorityStrategyModifier", "",
         Phase::Both, 1, "2C 3C 4C 5D", "5D", kMin},

        // The rank over the number of ranks: 2 is 0, 8 is 6/13, the ace
        // 12/13, short of Max.
        {"without winning: the ace stays short of Max",
         "UseHighCardsWithoutWinningStrategyModifier", "", Phase::Both, 1, "2S AS", "AS",
         kMin + (kMax - kMin) * 12.0f / 13.0f, "3S 4S 5S AS"},
        {"without winning: the choices play no part", "UseHighCardsWithoutWinningStrategyModifier",
         "", Phase::Both, 1, "8D", "8D", kMin + (kMax - kMin) * 6.0f / 13.0f, "3C 4C 5C 8D"},
        {"without winning: the two", "UseHighCardsWithoutWinningStrategyModifier", "", Phase::Both,
         1, "2D AD", "2D", kMin, "3C 4C 5C 2D"},
        {"without winning: taking points", "UseHighCardsWithoutWinningStrategyModifier", "",
         Phase::Play, 1, "AC", "AC", kMin, "3C QH 5C AC"},
        {"without winning: leading", "UseHighCardsWithoutWinningStrategyModifier", "", Phase::Play,
         0, "AC", "AC", kMin, "AC 3C 4C 5C"},
        {"without winning: a pass has no conditions", "UseHighCardsWithoutWinningStrategyModifier",
         "", Phase::Pass, 0, "AC", "AC", kMin + (kMax - kMin) * 12.0f / 13.0f},

        // The hand's top spade is set aside in a pass only.
        {"high minus top: the top spade in a pass", "UseHighCardsMinusTopStrategyModifier",
         R"("Suit": "S")", Phase::Pass, 1, "2C 9D QS KS", "KS", kMin},
        {"high minus top: the next spade rises", "UseHighCardsMinusTopStrategyModifier",
         R"("Suit": "S")", Phase::Pass, 1, "2C 9D QS KS", "QS", kMax},
        {"high minus top: others rank without it", "UseHighCardsMinusTopStrategyModifier",
         R"("Suit": "S")", Phase::Pass, 1, "2C 9D QS KS", "9D", kHalf},
        {"high minus top: a play keeps it", "UseHighCardsMinusTopStrategyModifier",
         R"("Suit": "S")", Phase::Play, 1, "2C 9D QS KS", "KS", kMax},
        {"high minus top: no card of the suit", "UseHighCardsMinusTopStrategyModifier",
         R"("Suit": "H")", Phase::Pass, 1, "2C 9D QS KS", "KS", kMax},
        {"high minus top: no suit named", "UseHighCardsMinusTopStrategyModifier", "", Phase::Pass,
         1, "2C 9D QS KS", "KS", kMax},
        {"up suit minus top: the top spade", "UseUpSuitMinusTopStrategyModifier", R"("Suit": "S")",
         Phase::Pass, 1, "2S 3S 4S 5D 6D 7D 7C", "4S", kMin},
        {"up suit minus top: spades shorten", "UseUpSuitMinusTopStrategyModifier", R"("Suit": "S")",
         Phase::Pass, 1, "2S 3S 4S 5D 6D 7D 7C", "2S", kHalf},
        {"up suit minus top: a play counts them all", "UseUpSuitMinusTopStrategyModifier",
         R"("Suit": "S")", Phase::Play, 1, "2S 3S 4S 5D 6D 7D 7C", "2S", kMin},
        {"high suit minus top: the top club", "UseHighValueSuitMinusTopStrategyModifier",
         R"("Suit": "C")", Phase::Pass, 1, "2C AC 5D", "AC", kMin},
        {"high suit minus top: clubs without the ace", "UseHighValueSuitMinusTopStrategyModifier",
         R"("Suit": "C")", Phase::Pass, 1, "2C AC 5D", "2C", kMin},
        {"high suit minus top: the ace lifts clubs in a play",
         "UseHighValueSuitMinusTopStrategyModifier", R"("Suit": "C")", Phase::Play, 1, "2C AC 5D",
         "2C", kMax},
    };
    for (const auto& c : cases) {
        // One scorer handles both phases of a case, with the play first. The pass must therefore
        // rebuild what it needs and not depend on values cached for the play.
        auto scorer = Make(c.type, c.members);
        auto result = Result(c.lead, 0, Cards(c.choices));
        if (c.phase != Phase::Pass) {
            EXPECT_FLOAT_EQ(Play(*scorer, c.card, c.trick, result), c.expected)
                << "play: " << c.name;
        }
        if (c.phase != Phase::Play) {
            EXPECT_FLOAT_EQ(Pass(*scorer, c.card, result), c.expected) << "pass: " << c.name;
        }
    }
}

// The trick number runs on across rounds of 13, so the scorers must look at its remainder: 13 is
// again a first trick, and 20 is 7 into the second round. The club scorer pays only at remainder 0
// and the suit-length scorer through remainder 6. Among "2S 3S 9C" the nine is both the top rank
// and the only card of the shortest suit, so either scorer answers Max when its condition holds,
// and a Min can come only from the trick number.
TEST_F(ModifierTest, FirstTrickAndEarlyTrickScorersFollowTheTrickOfTheRound) {
    auto club = Make("SafeHighClubStrategyModifier");
    auto upSuit = Make("UseUpSuitThresholdStrategyModifier");
    const auto result = Result(1, 0, Cards("2S 3S 9C"));
    const std::vector<std::pair<int, std::pair<float, float>>> tricks = {
        {0, {kMax, kMax}},   // first trick of the first round
        {6, {kMin, kMax}},   // seventh trick: a void still pays off
        {7, {kMin, kMin}},   // eighth trick
        {13, {kMax, kMax}},  // first trick of the second round
        {20, {kMin, kMin}},
    };
    for (const auto& [trick, expected] : tricks) {
        // Must precede both plays, since the scorers learn the trick number through the rules.
        // Each step starts from a new game, so only the trick number differs.
        SetTrickNumber(trick);
        EXPECT_FLOAT_EQ(Play(*club, "9C", "3C 4C 5C 9C", result), expected.first) << trick;
        EXPECT_FLOAT_EQ(Play(*upSuit, "9C", "3C 4C 5C 9C", result), expected.second) << trick;
    }
}

// ---- data ----------------------------------------------------------------------

TEST_F(ModifierTest, ScorerListsRoundTripThroughTheirTypeNames) {
    // The text is compared whole at the end, so each entry spells out all the members its class
    // writes, including an empty Cards list. The fractions used, 1.5, 0.25, 0.5 and 0.75, are
    // exact in a float; a value like 0.1 would come back slightly changed and break the
    // comparison.
    const auto text = R"([
        {"$type": "WonTrickStrategyModifier", "Weight": 1.5, "Min": -1, "Max": 1},
        {"$type": "LostTrickStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "LostTrickWithPointsStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "DontPlayQueenOfSpadesStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "DontWinTrickWithCardsStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Cards": ["QS", "KS"]},
        {"$type": "LowestScoreWonTrickStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseCardsStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Cards": ["2C"]},
        {"$type": "DontUseCardsStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Cards": []},
        {"$type": "RandomStrategyModifier", "Weight": 0.25, "Min": 0, "Max": 2},
        {"$type": "SpadesSpecialConditionStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Cards": ["QS"]},
        {"$type": "DumpQueenAceKingSpadesModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseHighCardsStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseHighCardsMinusTopStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Suit": "S"},
        {"$type": "UseLowCardsStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "LeadLowStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "SafeHighClubStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseHighCardsWithoutWinningStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseHighValueSuitStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseHighValueSuitMinusTopStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Suit": "H"},
        {"$type": "UseLowValueSuitStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseUpSuitStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "UseUpSuitMinusTopStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "Suit": "D"},
        {"$type": "UseUpSuitThresholdStrategyModifier", "Weight": 1, "Min": 0, "Max": 2},
        {"$type": "DontUseSuitMajorityStrategyModifier", "Weight": 1, "Min": 0, "Max": 2, "SuitMajorityThreshold": 4},
        {"$type": "UsePointCardsStrategyModifier", "Weight": 1, "Min": 0.5, "Max": 0.75}
    ])";
    const auto data = json::Parse(text);
    auto list = json::FromJson<ModifierList>(data);
    // Fatal on purpose, because the checks below read fixed positions up to 23.
    ASSERT_EQ(list.size(), 25u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        ASSERT_TRUE(list[i]);
        // Compares the name registered for the object's actual class with the tag at the same
        // index, so both a wrong class and a changed order are caught.
        EXPECT_EQ(json::RegisteredName<AIStrategyModifier>(*list[i]),
                  data[i]["$type"].get<std::string>())
            << "created as its own class";
    }
    EXPECT_FLOAT_EQ(list[0]->Weight(), 1.5f);
    EXPECT_FLOAT_EQ(list[0]->Min(), -1.0f);
    // A cast to a reference throws when the class is wrong, so these lines also check the type.
    // The indices count from 0 in the text above: 4 is the entry with QS and KS, 21 the one with
    // suit D.
    EXPECT_EQ(dynamic_cast<DontWinTrickWithCardsStrategyModifier&>(*list[4]).Cards(),
              (std::vector<std::string>{"QS", "KS"}));
    EXPECT_EQ(dynamic_cast<UseUpSuitMinusTopStrategyModifier&>(*list[21]).Suit(), "D");
    // The pointer form asks a different question: whether the minus-top scorer is also a kind of
    // the plain suit-length scorer. A failed cast gives null here instead of throwing.
    EXPECT_NE(dynamic_cast<UseUpSuitStrategyModifier*>(list[21].get()), nullptr);
    EXPECT_EQ(dynamic_cast<DontUseSuitMajorityStrategyModifier&>(*list[23]).SuitMajorityThreshold(),
              4);

    // Caches never reach the data.
    Play(*list[8], "2C", "2C 3C 4C 5C", Result(1, 0, Cards("2C 3C")));
    Play(*list[23], "2C", "2C 3C 4C 5C", Result(1, 0, Cards("2C 3C")));
    // Equality with the parsed source catches members that were lost as well as extra ones, such
    // as cached values written by mistake.
    EXPECT_EQ(json::ToJson(list), data);
}

}  // namespace
}  // namespace hearts
