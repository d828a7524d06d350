// How long one computer seat takes to decide, by kind of decision: the pass,
// the lead with 13, 7 and 6 cards in hand, and the follow as second, third
// and fourth to play. A decision runs inside the frame that asks for it, so
// its worst case must stay far below a frame. Four seats of the authored
// tuning play whole hands over a fixed series of deals; every decision is
// timed (strategy check, simulation, pick, as the seat's controller runs
// them) and each kind reports its median and its worst as counters, in
// microseconds. The names carry "AI" so that --benchmark_filter=AI picks out
// exactly these.
//
// The digest printed with the figures sums up every choice made over the
// series: a change meant to make the AI faster must leave it as it was.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "hand_table.h"
#include "platform/core/random.h"

namespace {

using namespace hearts;
using bench::HandSize;
using bench::HandTable;
using bench::Seats;

// Hands played; each deal passes left, right, across or not at all in turn.
constexpr int Deals = 400;
constexpr int Level = 12;

enum class Kind { Pass, Lead13, Lead7, Lead6, Follow2, Follow3, Follow4, Count };

struct KindSamples {
    std::vector<double> micros;

    double Quantile(double q) const {
        if (micros.empty()) {
            return 0.0;
        }
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
    double Worst() const {
        return micros.empty() ? 0.0 : *std::max_element(micros.begin(), micros.end());
    }
};

class DecisionSampler {
public:
    DecisionSampler() : bare_(11u) {
        if (!bare_.Ready()) {
            return;
        }
        data_ = AIData::LoadPackaged();
        for (int seat = 0; seat < Seats; ++seat) {
            reasoning_[static_cast<std::size_t>(seat)] =
                data_->GetAIReasoningSystem(Level, "default");
            reward_[static_cast<std::size_t>(seat)] = data_->GetAIRewardSystem(Level, "default");
        }
        ready_ = true;
    }

    bool Ready() const { return ready_; }

    void Run(int deals) {
        // The picks and the dealing-out of unknown cards draw from the global
        // generator; seeding it makes the series replay.
        platform::Random::InitState(2024u);
        for (int deal = 0; deal < deals; ++deal) {
            PlayHand(deal);
        }
    }

    const KindSamples& Samples(Kind kind) const { return samples_[static_cast<std::size_t>(kind)]; }
    std::uint32_t Digest() const { return digest_; }
    int BadChoices() const { return badChoices_; }

private:
    // The thread's own processor time: on a shared machine wall-clock
    // samples would carry the waits for a core.
    struct Clock {
        using duration = std::chrono::nanoseconds;
        static std::chrono::nanoseconds now() {
            timespec ts{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
        }
    };

    static double Micros(Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count();
    }

    void Note(const std::string& id) {
        for (unsigned char c : id) {
            digest_ = (digest_ ^ c) * 16777619u;
        }
        digest_ = (digest_ ^ 0xffu) * 16777619u;
    }

    std::vector<KnowledgeRepresentationModel*> Models() const {
        std::vector<KnowledgeRepresentationModel*> models;
        for (const auto& model : models_) {
            models.push_back(model.get());
        }
        return models;
    }

    void PlayHand(int deal) {
        HandTable& t = bare_.Table();
        t.NewHand(bare_.Deal(deal));
        bare_.SetTrick(0);
        for (int seat = 0; seat < Seats; ++seat) {
            // A fresh model each hand: its undo history would only grow.
            models_[static_cast<std::size_t>(seat)] =
                std::make_unique<KnowledgeRepresentationModel>(seat, Seats);
        }
        KnowledgeUpdater::CardsDealt(Models(), t, t.HandIDs());

        SampleFullHandLead(t);
        const int direction = deal % Seats;
        if (direction != Seats - 1) {
            Pass(direction);
        }

        int leader = t.StartingSeat();
        for (int trick = 0; trick < HandSize; ++trick) {
            bare_.SetTrick(trick);
            for (int step = 0; step < Seats; ++step) {
                const int seat = (leader + step) % Seats;
                Card* card = Choose(seat, step);
                const bool brokeHearts = t.Play(seat, card);
                KnowledgeUpdater::CardPlayed(Models(), t, seat, card->CardID(), brokeHearts);
            }
            leader = t.EndTrick(leader);
        }
    }

    // In a hand the 13-card lead is the forced opening card; the cost of a
    // free lead from a full hand is sampled as if a later trick were led by
    // a seat that still held all its cards. Kept out of line, as Choose,
    // so that a profiler can be pointed at one kind of decision
    // (valgrind --toggle-collect='*SampleFullHandLead*').
    [[gnu::noinline]] void SampleFullHandLead(HandTable& t) {
        const int seat = (t.StartingSeat() + 1) % Seats;
        bare_.SetTrick(1);
        const auto start = Clock::now();
        auto& reasoning = *reasoning_[static_cast<std::size_t>(seat)];
        auto& model = *models_[static_cast<std::size_t>(seat)];
        reasoning.CheckStrategyForPlay(t, model, seat);
        const auto& result = reasoning.GenerateRewardValuesForPlay(t, model, seat, seat);
        const std::string id = reward_[static_cast<std::size_t>(seat)]->ChooseCardToLead(result);
        Record(Kind::Lead13, Clock::now() - start);
        Note(id);
        bare_.SetTrick(0);
    }

    void Pass(int direction) {
        HandTable& t = bare_.Table();
        const int count = t.rules->PassCardCount();
        std::array<std::vector<Card*>, Seats> passing;
        for (int seat = 0; seat < Seats; ++seat) {
            auto& reasoning = *reasoning_[static_cast<std::size_t>(seat)];
            auto& model = *models_[static_cast<std::size_t>(seat)];
            const auto start = Clock::now();
            reasoning.CheckStrategyForPass(t, model, seat);
            const auto& result = reasoning.GenerateRewardValuesForPass(t, model, seat, seat);
            const std::vector<std::string> ids =
                reward_[static_cast<std::size_t>(seat)]->ChooseCardsToPass(result, count);
            Record(Kind::Pass, Clock::now() - start);
            const auto& hand = t.hands[static_cast<std::size_t>(seat)];
            auto& cards = passing[static_cast<std::size_t>(seat)];
            for (const std::string& id : ids) {
                Note(id);
                Card* card = t.CardByID(id);
                if (card != nullptr && std::find(hand.begin(), hand.end(), card) != hand.end() &&
                    std::find(cards.begin(), cards.end(), card) == cards.end()) {
                    cards.push_back(card);
                }
            }
            // Made up from the hand's first cards, so the hand goes on.
            for (Card* card : hand) {
                if (static_cast<int>(cards.size()) >= count) {
                    break;
                }
                if (std::find(cards.begin(), cards.end(), card) == cards.end()) {
                    ++badChoices_;
                    cards.push_back(card);
                }
            }
        }
        KnowledgeUpdater::CardsPassed(Models(), t, t.Pass(direction, passing));
    }

    [[gnu::noinline]] Card* Choose(int seat, int position) {
        HandTable& t = bare_.Table();
        const auto& hand = t.hands[static_cast<std::size_t>(seat)];
        const std::vector<Card*> valid = t.rules->GetValidChoices(
            hand, t.LeadCard(), t.IsFirstTrick(), t.IsHeartsBroken(), seat);
        auto& reasoning = *reasoning_[static_cast<std::size_t>(seat)];
        auto& model = *models_[static_cast<std::size_t>(seat)];
        const auto handSize = hand.size();
        const auto start = Clock::now();
        reasoning.CheckStrategyForPlay(t, model, seat);
        const int lead = t.leadSeat < 0 ? seat : t.leadSeat;
        const auto& result = reasoning.GenerateRewardValuesForPlay(t, model, lead, seat);
        const auto& reward = *reward_[static_cast<std::size_t>(seat)];
        const std::string id = result.LeadPlayerID() == seat ? reward.ChooseCardToLead(result)
                                                             : reward.ChooseCardToFollow(result);
        const auto taken = Clock::now() - start;
        if (position > 0) {
            Record(static_cast<Kind>(static_cast<int>(Kind::Follow2) + position - 1), taken);
        } else if (handSize == 7) {
            Record(Kind::Lead7, taken);
        } else if (handSize == 6) {
            Record(Kind::Lead6, taken);
        }
        Note(id);
        Card* card = t.CardByID(id);
        if (card == nullptr || std::find(valid.begin(), valid.end(), card) == valid.end()) {
            // As the seat's controller does, a legal card keeps the hand going.
            ++badChoices_;
            return valid.front();
        }
        return card;
    }

    void Record(Kind kind, Clock::duration taken) {
        samples_[static_cast<std::size_t>(kind)].micros.push_back(Micros(taken));
    }

    bench::BareTable bare_;
    bool ready_ = false;
    std::shared_ptr<AIData> data_;
    std::array<std::unique_ptr<KnowledgeRepresentationModel>, Seats> models_;
    std::array<std::shared_ptr<AIReasoningSystem>, Seats> reasoning_;
    std::array<std::shared_ptr<AIRewardSystem>, Seats> reward_;
    std::array<KindSamples, static_cast<std::size_t>(Kind::Count)> samples_;
    std::uint32_t digest_ = 2166136261u;
    int badChoices_ = 0;
};

struct SeriesFigures {
    bool ready = false;
    std::array<KindSamples, static_cast<std::size_t>(Kind::Count)> samples;
};

// The series is played once, by the first benchmark that asks; only its
// figures are kept, so its engine is gone before the next benchmark makes
// its own.
const SeriesFigures& SampledSeries() {
    static const SeriesFigures figures = [] {
        SeriesFigures out;
        DecisionSampler sampler;
        if (!sampler.Ready()) {
            return out;
        }
        sampler.Run(Deals);
        std::printf("AI decisions over %d deals, level %d: choices digest %08x, %d bad\n", Deals,
                    Level, sampler.Digest(), sampler.BadChoices());
        for (std::size_t kind = 0; kind < out.samples.size(); ++kind) {
            out.samples[kind] = sampler.Samples(static_cast<Kind>(kind));
        }
        out.ready = true;
        return out;
    }();
    return figures;
}

// The iteration's time is the median, so the table's time column reads as
// the typical decision; the counters carry the median, the 99th percentile
// and the worst.
void ReportDecisions(benchmark::State& state, Kind kind) {
    const SeriesFigures& series = SampledSeries();
    if (!series.ready) {
        state.SkipWithError("the rules, the deck or the AI data could not be loaded");
        return;
    }
    const KindSamples& samples = series.samples[static_cast<std::size_t>(kind)];
    const double p50 = samples.Quantile(0.5);
    for (auto _ : state) {
        state.SetIterationTime(p50 / 1e6);
    }
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = samples.Quantile(0.99);
    state.counters["worst_us"] = samples.Worst();
    state.counters["samples"] = static_cast<double>(samples.micros.size());
}

#define AI_DECISION_BENCHMARK(name, kind)                 \
    void BM_AI_Decision_##name(benchmark::State& state) { \
        ReportDecisions(state, kind);                     \
    }                                                     \
    BENCHMARK(BM_AI_Decision_##name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond)

AI_DECISION_BENCHMARK(Pass, Kind::Pass);
AI_DECISION_BENCHMARK(LeadWith13, Kind::Lead13);
AI_DECISION_BENCHMARK(LeadWith7, Kind::Lead7);
AI_DECISION_BENCHMARK(LeadWith6, Kind::Lead6);
AI_DECISION_BENCHMARK(FollowSecond, Kind::Follow2);
AI_DECISION_BENCHMARK(FollowThird, Kind::Follow3);
AI_DECISION_BENCHMARK(FollowFourth, Kind::Follow4);

}  // namespace
