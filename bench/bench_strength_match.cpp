// How well the computer levels play against two kinds of sparring seat: the
// simple heuristic one, and a search seat that reads the cards it has seen
// and shoots the moon. Deals are duplicate and rotated; the matches run in
// HEARTS_BENCH_WORKERS processes (4 unless set).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "strength_match.h"

namespace {

// Deals the tuning never plays; 500 deals are 2,000 hands.
constexpr int ReportFirstDeal = 1000000;
constexpr int ReportDeals = 500;

int Workers() {
    const char* set = std::getenv("HEARTS_BENCH_WORKERS");
    const int workers = set != nullptr ? std::atoi(set) : 4;
    return workers > 0 ? workers : 1;
}

void BM_StrengthMatch(benchmark::State& state) {
    bench::StrengthMatch match(hearts::AIData::LoadPackaged());
    if (!match.Ready()) {
        state.SkipWithError("the rules, the deck or the AI record could not be loaded");
        return;
    }
    const auto sparring =
        state.range(0) == 0 ? bench::Sparring::Heuristic : bench::Sparring::Search;
    const std::vector<int> deals = bench::DealSeries(ReportFirstDeal, ReportDeals);
    std::vector<bench::MatchResult> results;
    for (auto _ : state) {
        results.clear();
        for (int level : {1, 6, 12}) {
            results.push_back(
                match.PlayIn(Workers(), level, sparring, bench::SearchSettings{}, deals));
        }
    }
    bench::PrintResults(stdout,
                        sparring == bench::Sparring::Heuristic
                            ? "Level against three heuristic seats"
                            : "Level against three search seats",
                        results);
    int hands = 0;
    for (const auto& r : results) {
        std::string level = "L";
        level += std::to_string(r.level);
        state.counters[level + "_points"] = r.mean;
        state.counters[level + "_ci95"] = r.halfWidth;
        state.counters[level + "_moons_against"] = r.moonsAgainst;
        hands += r.hands;
    }
    state.SetItemsProcessed(hands);
}
BENCHMARK(BM_StrengthMatch)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
