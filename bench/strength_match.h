#pragma once
// Duplicate matches of one computer level against three sparring seats, for
// the strength benchmark and the tuning tool: each deal is played four times
// with the hands rotated so the level holds every hand of it once, and the
// deals pass left, right, across and not at all in turn.
#include <array>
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

// Played as a level, a search seat takes the level's chair: the yardstick
// for what a strong seat loses to the same sparring seats on the same deals.
inline constexpr int YardstickLevel = 0;

// Why the level lets moons through: when its reasoning chooses to stop a
// moon, what the shooter holds by then, and whether it takes the trick when
// it plays last to a trick carrying points that it could win. Bench-only
// counts read from the level's strategy after each strategy check.
struct MoonDiagnosis {
    static constexpr int Never = 13;
    // Moons against, by the trick in which the level first chose to stop the
    // moon (index Never: it never did).
    std::array<int, 14> againstByPreventTrick{};
    // Moons against, by the shooter's point cards when the level first chose
    // to stop the moon.
    std::array<int, 15> againstByShooterCards{};
    // Moons against, by the trick in which the shooter took its first point.
    std::array<int, 14> againstByFirstPointTrick{};
    // Hands in which the level chose to stop a moon, and of those the ones a
    // sparring seat shot anyway.
    int preventHands = 0;
    int preventHandsShot = 0;
    // The level's plays under each strategy (avoid, prevent, shoot).
    std::array<int, 3> plays{};
    // Playing last to a trick with points that a sparring seat alone has
    // taken points in so far, holding a card that takes it: by strategy, the
    // chances and the ones it let go.
    std::array<int, 3> lastSeatChances{};
    std::array<int, 3> lastSeatMissed{};
    // The same, counted in the hands a sparring seat shot the moon in.
    std::array<int, 3> lastSeatChancesShot{};
    std::array<int, 3> lastSeatMissedShot{};
    // Hands the level chose to shoot at the pass, and hands it switched to
    // shooting during the play.
    int shootAtPass = 0;
    int shootInPlay = 0;

    void Add(const MoonDiagnosis& other);
};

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
    MoonDiagnosis diagnosis;

    void Add(const MatchResult& slice);
    // Means, the interval and the times from the sums.
    void Summarize();
};

// The figures as a table, one row a level.
void PrintResults(std::FILE* out, const char* title, const std::vector<MatchResult>& results);
// The moon diagnosis of one match as text.
void PrintDiagnosis(std::FILE* out, const MatchResult& result);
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
