#pragma once
// Duplicate matches of one computer level against three sparring seats, for
// the strength benchmark and the tuning tool: each deal is played four times
// with the hands rotated so the level holds every hand of it once, and the
// deals pass left, right, across and not at all in turn.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "search_player.h"

namespace hearts {
class AIData;
}

namespace bench {

enum class Sparring { Heuristic, Search };

struct MatchResult {
    int level = 0;
    int hands = 0;
    double mean = 0.0;       // the level's points a hand
    double halfWidth = 0.0;  // 95% interval, a deal (four rotations) one sample
    double opponentMean = 0.0;
    int moonsShot = 0;      // by the level
    int moonsAgainst = 0;   // by a sparring seat
    int moonsUnderWay = 0;  // hands where one sparring seat held every point, 10 or more
    int moonsStopped = 0;   // of those, the level took a point afterwards and no moon came
    int fallbacks = 0;
    double levelMsPerDecision = 0.0;
    double sparringMsPerDecision = 0.0;

    // The raw sums the figures above are made from, so that slices of a
    // match played apart can be joined.
    std::vector<double> dealMeans;
    double opponentTotal = 0.0;
    double levelMsTotal = 0.0;
    double sparringMsTotal = 0.0;
    int levelDecisions = 0;
    int sparringDecisions = 0;

    void Add(const MatchResult& slice);
    // Means, the interval and the times from the sums.
    void Summarize();
};

// The figures as a table, one row a level.
void PrintResults(std::FILE* out, const char* title, const std::vector<MatchResult>& results);
// Deals `first`, `first` + 1, ... : the tuning plays one series and the
// reported figures come from another it never saw.
std::vector<int> DealSeries(int first, int count);

class StrengthMatch {
public:
    explicit StrengthMatch(std::shared_ptr<hearts::AIData> data);
    ~StrengthMatch();
    StrengthMatch(const StrengthMatch&) = delete;
    StrengthMatch& operator=(const StrengthMatch&) = delete;

    bool Ready() const;
    void SetData(std::shared_ptr<hearts::AIData> data);
    // Deals by number from the fixed series; the same numbers give the same
    // cards on every run.
    MatchResult Play(int level, Sparring sparring, const SearchSettings& settings,
                     const std::vector<int>& deals);
    // The same match in `workers` processes, each with its share of the
    // deals; the figures are those of one process playing them all.
    MatchResult PlayIn(int workers, int level, Sparring sparring, const SearchSettings& settings,
                       const std::vector<int>& deals);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench
