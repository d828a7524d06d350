// How well a computer seat plays, measured in points taken per hand against a
// fixed, simple opponent. Each deal is played four times with the hands
// rotated, so the seat under test holds every hand of the deal once and the
// luck of the cards cancels out; every level plays the same deals. The
// confidence interval treats a deal (its four rotations) as one sample,
// since the rotations of one deal are not independent of each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_pawn.h"
#include "hand_table.h"
#include "heuristic_player.h"
#include "level_player.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"

namespace {

using namespace hearts;
using bench::HandSize;
using bench::HandTable;
using bench::HeuristicPlayer;
using bench::Seats;
// 2,000 hands a level: 500 deals, each in its four rotations.
constexpr int DealsPerLevel = 500;
// Each level costs 2,000 hands, so the three together play 6,000.
constexpr std::array<int, 3> LevelsUnderTest = {1, 6, 12};

// The figures of one level. Both means are points per seat and hand, halfWidth is half the 95%
// confidence interval around mean, and badChoices is the count the level player raises, printed as
// fallbacks. A level whose systems cannot be loaded keeps zeros everywhere but in level.
struct LevelResult {
    int level = 0;
    int hands = 0;
    double mean = 0.0;
    double halfWidth = 0.0;
    double opponentMean = 0.0;
    int moonsShot = 0;
    int badChoices = 0;
};

// Plays the duplicate deals for one level at a time. RunLevel picks the level's two systems and
// seats each deal in four rotations, PlayHand plays a hand through, and Pass and Choose ask either
// the level player or the heuristic one, depending on the seat. The table, the model and the
// systems are shared members, so hands run strictly one after another.
class StrengthRun {
public:
    // The heuristic player needs the table's rules, so it is made only when the table is ready; a
    // null heuristic_ therefore also marks a failed set-up.
    StrengthRun() : bare_(7u) {
        if (!bare_.Ready()) {
            return;
        }
        data_ = AIData::LoadPackaged();
        heuristic_ = std::make_unique<HeuristicPlayer>(*bare_.Table().rules);
    }

    bool Ready() const { return heuristic_ != nullptr && bare_.Ready(); }

    // Expects at least one deal, as the means divide by the count. Deals are numbered from 0 for
    // every level, which is what gives all levels the same cards.
    LevelResult RunLevel(int level, int deals) {
        LevelResult out;
        out.level = level;
        reasoning_ = data_->GetAIReasoningSystem(level, "default");
        reward_ = data_->GetAIRewardSystem(level, "default");
        if (!reasoning_ || !reward_) {
            return out;
        }
        double sum = 0.0;
        double sumSquares = 0.0;
        double opponentSum = 0.0;
        for (int deal = 0; deal < deals; ++deal) {
            const auto hands = bare_.Deal(deal);
            // The hand passing left, right, across or not at all by deal.
            const int direction = deal % Seats;
            double dealPoints = 0.0;
            for (int rotation = 0; rotation < Seats; ++rotation) {
                std::array<std::vector<Card*>, Seats> seated;
                for (int seat = 0; seat < Seats; ++seat) {
                    // With rotation 1, seat 0 gets hand 1 and seat 3 gets hand 0. Over the four
                    // rotations seat 0 holds hands 0, 1, 2 and 3 once each.
                    seated[static_cast<std::size_t>(seat)] =
                        hands[static_cast<std::size_t>((seat + rotation) % Seats)];
                }
                const auto points = PlayHand(seated, direction, out);
                dealPoints += points[AISeat];
                for (int seat = 0; seat < Seats; ++seat) {
                    if (seat != AISeat) {
                        opponentSum += points[static_cast<std::size_t>(seat)];
                    }
                }
                out.hands += 1;
            }
            // There are as many rotations as seats, so Seats is the divisor: 3, 13, 0 and 6 points
            // give a deal mean of 5.5.
            const double dealMean = dealPoints / Seats;
            sum += dealMean;
            sumSquares += dealMean * dealMean;
        }
        const double n = deals;
        out.mean = sum / n;
        // Sample variance of the deal means, from running sums. Means of 5 and 8 give sum 13,
        // squares 89 and mean 6.5, so the variance is 89 - 84.5 = 4.5 and the half width 1.96 *
        // sqrt(4.5 / 2) = 2.94. Rounding can push a tiny variance below zero, hence the max before
        // the root.
        const double variance = deals > 1 ? (sumSquares - n * out.mean * out.mean) / (n - 1) : 0.0;
        out.halfWidth = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
        out.opponentMean = opponentSum / (out.hands * (Seats - 1));
        return out;
    }

private:
    static constexpr int AISeat = 0;

    // Only the seat under test keeps a model. The raw pointer is good for the current hand alone,
    // since PlayHand replaces the model.
    std::vector<KnowledgeRepresentationModel*> Models() const { return {model_.get()}; }

    // Plays one hand and returns the points by seat. Every deal, pass and card goes both to the
    // table and to the model; if one step were left out, the level would choose from a false
    // picture.
    std::array<int, Seats> PlayHand(const std::array<std::vector<Card*>, Seats>& hands,
                                    int direction, LevelResult& out) {
        HandTable& t = bare_.Table();
        t.NewHand(hands);
        bare_.SetTrick(0);
        // A fresh model each hand: its undo history would only grow.
        model_ = std::make_unique<KnowledgeRepresentationModel>(AISeat, Seats);
        KnowledgeUpdater::CardsDealt(Models(), t, t.HandIDs());

        // Direction 3 is the hand without a pass; 0, 1 and 2 pass cards.
        if (direction != Seats - 1) {
            Pass(direction, out);
        }

        // Asked after the pass, so that it is answered from the hands as they will be played.
        int leader = t.StartingSeat();
        for (int trick = 0; trick < HandSize; ++trick) {
            bare_.SetTrick(trick);
            for (int step = 0; step < Seats; ++step) {
                // Play goes round from the leader: with leader 2 the order is 2, 3, 0, 1.
                const int seat = (leader + step) % Seats;
                Card* card = Choose(seat, out);
                const bool brokeHearts = t.Play(seat, card);
                KnowledgeUpdater::CardPlayed(Models(), t, seat, card->CardID(), brokeHearts);
            }
            leader = t.EndTrick(leader);
        }
        std::vector<std::vector<Card*>> piles(t.won.begin(), t.won.end());
        const std::vector<int> scored = t.rules->GetPointsForRound(piles);
        // Looks at the table's own points, not the scores from the rules that feed the mean. The
        // second test keeps moons shot by the heuristic seats out of the count.
        if (HeartsRules::HasMoonBeenShot(std::vector<int>(t.points.begin(), t.points.end())) &&
            t.points[AISeat] == HeartsRules::ShootTheMoonScore) {
            ++out.moonsShot;
        }
        std::array<int, Seats> result{};
        // A shorter score list leaves the remaining seats at zero, and a longer one is cut to the
        // seats.
        std::copy_n(scored.begin(), std::min<std::size_t>(scored.size(), Seats), result.begin());
        return result;
    }

    // All four seats choose before any card moves, so no choice can depend on cards just received.
    void Pass(int direction, LevelResult& out) {
        HandTable& t = bare_.Table();
        const int count = t.rules->PassCardCount();
        std::array<std::vector<Card*>, Seats> passing;
        for (int seat = 0; seat < Seats; ++seat) {
            auto& hand = t.hands[static_cast<std::size_t>(seat)];
            std::vector<Card*> cards;
            if (seat == AISeat) {
                cards = Level().Pass(t, seat, count, out.badChoices);
            } else {
                cards = heuristic_->Pass(hand, count);
            }
            passing[static_cast<std::size_t>(seat)] = std::move(cards);
        }
        // The argument is evaluated first: the cards have already changed hands on the table when
        // the model hears of it.
        KnowledgeUpdater::CardsPassed(Models(), t, t.Pass(direction, passing));
    }

    // Only picks a card from the legal ones; PlayHand then plays it.
    Card* Choose(int seat, LevelResult& out) {
        HandTable& t = bare_.Table();
        const auto& hand = t.hands[static_cast<std::size_t>(seat)];
        const std::vector<Card*> valid = t.rules->GetValidChoices(
            hand, t.LeadCard(), t.IsFirstTrick(), t.IsHeartsBroken(), seat);
        if (seat != AISeat) {
            return heuristic_->Play(t, valid, seat);
        }
        return Level().Play(t, valid, seat, out.badChoices);
    }

    // Built anew for each decision because the model changes every hand and the systems every
    // level. All four pointers must be set, which RunLevel and PlayHand see to before play starts.
    bench::LevelPlayer Level() { return {*model_, *reasoning_, *reward_, *heuristic_}; }

    // Declared first so that it is destroyed last, after the heuristic player made from its rules.
    bench::BareTable bare_;
    std::shared_ptr<AIData> data_;
    std::unique_ptr<HeuristicPlayer> heuristic_;
    std::unique_ptr<KnowledgeRepresentationModel> model_;
    std::shared_ptr<AIReasoningSystem> reasoning_;
    std::shared_ptr<AIRewardSystem> reward_;
};

// One run prints the table; the counters carry the same figures.
void BM_StrengthAgainstHeuristic(benchmark::State& state) {
    StrengthRun run;
    if (!run.Ready()) {
        state.SkipWithError("the rules or the deck could not be loaded");
        return;
    }
    std::vector<LevelResult> results;
    for (auto _ : state) {
        results.clear();
        for (int level : LevelsUnderTest) {
            results.push_back(run.RunLevel(level, DealsPerLevel));
        }
    }
    // The 6.5 is the 26 points of a round shared by four seats.
    std::printf(
        "\nAI seat against three heuristic seats, duplicate deals "
        "(an even seat takes 6.5 points a hand)\n");
    std::printf(
        "level  hands  AI points/hand (95%% CI)   heuristic points/hand  AI moons  "
        "fallbacks\n");
    int hands = 0;
    for (const LevelResult& r : results) {
        std::printf("%5d  %5d  %6.3f +/- %.3f           %6.3f                 %5d  %9d\n", r.level,
                    r.hands, r.mean, r.halfWidth, r.opponentMean, r.moonsShot, r.badChoices);
        // Appended rather than "L" + ...: GCC 12 at -O3 warns falsely (-Wrestrict)
        // on a literal added to a temporary string.
        std::string level = "L";
        level += std::to_string(r.level);
        state.counters[level + "_points"] = r.mean;
        state.counters[level + "_ci95"] = r.halfWidth;
        hands += r.hands;
    }
    state.SetItemsProcessed(hands);
}
// One iteration already plays every deal at every level, so repeating it would only cost time.
BENCHMARK(BM_StrengthAgainstHeuristic)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
