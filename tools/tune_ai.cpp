// Measures the computer levels against the sparring seats and, with --tune,
// searches the AI record's strategy weights and thresholds for a stronger
// top level by duplicate matches against the search seat.
//
//   tune_ai --report [--record FILE] [--deals N] [--workers N] [--worlds N]
//           [--levels 1,6,12] [--sparring both|heuristic|search] [--diagnose]
//           [--first-deal N] [--compare FILE]
//   tune_ai --tune --out FILE --log FILE [--record FILE] [--generations N]
//           [--offspring N] [--deals N] [--workers N] [--worlds N] [--seed N]
//           [--moon-defence] [--objective moons|points]
//
// Level 0 in --levels seats a search player in the level's chair, the
// yardstick for the levels' figures. --diagnose adds, for each match, when
// the level chose to stop a moon and whether it could have. --compare plays
// the same deals under another record and prints the difference deal by
// deal. --moon-defence seeds the tuning with the moon-defence scorers.
//
// The tuning plays deals 0.. of the fixed series; the report plays deals
// from 1,000,000 on, which the tuning never sees (--first-deal 0 reports on
// the tuning's own deals, to look into them without touching the held-out
// ones).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "platform/io/json.h"
#include "strength_match.h"

namespace {

using platform::json::Json;

constexpr int HeldOutFirstDeal = 1000000;
constexpr int TuningFirstDeal = 0;
constexpr int TopLevel = 12;

struct Options {
    std::string record;
    std::string compare;
    std::string out;
    std::string log;
    int deals = 500;
    int firstDeal = HeldOutFirstDeal;
    int workers = 4;
    int worlds = bench::SearchSettings{}.worlds;
    int generations = 10;
    int offspring = 4;
    unsigned seed = 1;
    std::vector<int> levels = {1, 6, 12};
    std::string sparring = "both";
    bool report = false;
    bool tune = false;
    bool diagnose = false;
    bool moonDefence = false;
    // "moons": the top level's points against the search seats with each
    // moon against counted again; "points": its points against the search
    // seats plus its points against the heuristic seats.
    std::string objective = "moons";
};

std::vector<int> ParseLevels(const std::string& text) {
    std::vector<int> levels;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty() || std::isdigit(static_cast<unsigned char>(item.front())) == 0) {
            continue;
        }
        const int level = std::atoi(item.c_str());
        if (level >= bench::YardstickLevel) {
            levels.push_back(level);
        }
    }
    return levels;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--report") {
            o.report = true;
        } else if (arg == "--compare" && hasValue) {
            o.compare = argv[++i];
        } else if (arg == "--first-deal" && hasValue) {
            o.firstDeal = std::atoi(argv[++i]);
        } else if (arg == "--objective" && hasValue) {
            o.objective = argv[++i];
        } else if (arg == "--moon-defence") {
            o.moonDefence = true;
        } else if (arg == "--diagnose") {
            o.diagnose = true;
        } else if (arg == "--tune") {
            o.tune = true;
        } else if (arg == "--record" && hasValue) {
            o.record = argv[++i];
        } else if (arg == "--out" && hasValue) {
            o.out = argv[++i];
        } else if (arg == "--log" && hasValue) {
            o.log = argv[++i];
        } else if (arg == "--deals" && hasValue) {
            o.deals = std::atoi(argv[++i]);
        } else if (arg == "--workers" && hasValue) {
            o.workers = std::atoi(argv[++i]);
        } else if (arg == "--worlds" && hasValue) {
            o.worlds = std::atoi(argv[++i]);
        } else if (arg == "--generations" && hasValue) {
            o.generations = std::atoi(argv[++i]);
        } else if (arg == "--offspring" && hasValue) {
            o.offspring = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--levels" && hasValue) {
            o.levels = ParseLevels(argv[++i]);
        } else if (arg == "--sparring" && hasValue) {
            o.sparring = argv[++i];
        } else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", arg.c_str());
            return false;
        }
    }
    const bool sparringKnown =
        o.sparring == "both" || o.sparring == "heuristic" || o.sparring == "search";
    const bool tuneComplete = !o.tune || (!o.out.empty() && !o.log.empty());
    const bool objectiveKnown = o.objective == "moons" || o.objective == "points";
    return (o.report != o.tune) && tuneComplete && sparringKnown && objectiveKnown && o.deals > 0 &&
           o.workers > 0 && o.worlds > 0 && o.generations >= 0 && o.offspring > 0 &&
           !o.levels.empty();
}

bool ReadJson(const std::string& path, Json& json) {
    std::ifstream in(path.empty() ? std::string(HEARTS_DEFAULT_DATA_DIR) +
                                        "/backend/TitleData/AIData_1.0.json"
                                  : path);
    if (!in) {
        std::fprintf(stderr, "cannot read the record %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        std::fprintf(stderr, "the record %s is not JSON\n", path.c_str());
        return false;
    }
    return true;
}

// The tunable values: every strategy and scorer weight, and every
// threshold given as a fraction. The prevent strategy's pass scorers are left
// out: a pass never chooses that strategy, so their values change nothing.
void CollectTunables(const Json& json, const std::string& at, std::vector<std::string>& out) {
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& key = it.key();
            const std::string path = at + "/" + key;
            if (key == "PreventShootTheMoonPassModifiers") {
                continue;
            }
            const bool fraction =
                key.size() > 9 && key.ends_with("Threshold") && it->is_number_float();
            if ((key == "Weight" && it->is_number()) || fraction) {
                out.push_back(path);
            } else {
                CollectTunables(*it, path, out);
            }
        }
    } else if (json.is_array()) {
        for (std::size_t i = 0; i < json.size(); ++i) {
            CollectTunables(json[i], at + "/" + std::to_string(i), out);
        }
    }
}

bool HoldsScorer(const Json& list, const std::string& type) {
    return list.is_array() && std::any_of(list.begin(), list.end(), [&](const Json& scorer) {
               return scorer.is_object() && scorer.value("$type", std::string()) == type;
           });
}

// The moon diagnosis finds that once the level notices a shooter it almost
// never gets a trick it could take from it: what would have stopped the
// shooter went in the pass or the early tricks. These scorers give the
// search a say there: the avoid pass one that keeps the ace and king of
// hearts, the prevent play one that rewards taking a trick with points (the
// taking answer is Min, so Min 1 and Max 0 reward it). Both start light, as
// a firm hold on the high hearts measured worse, and the search weighs them.
void AddMoonDefence(Json& record) {
    for (Json& set : record["AIModifiers"]["livetest1"]) {
        Json& pass = set["AvoidPointsPassModifiers"];
        if (!HoldsScorer(pass, "DontUseCardsStrategyModifier")) {
            pass.push_back(Json{{"$type", "DontUseCardsStrategyModifier"},
                                {"Weight", 0.5},
                                {"Min", 0.0},
                                {"Max", 1.0},
                                {"Cards", Json::array({"AH", "KH"})}});
        }
        Json& play = set["PreventShootTheMoonPlayModifiers"];
        if (!HoldsScorer(play, "LostTrickWithPointsStrategyModifier")) {
            play.push_back(Json{{"$type", "LostTrickWithPointsStrategyModifier"},
                                {"Weight", 1.0},
                                {"Min", 1.0},
                                {"Max", 0.0}});
        }
    }
}

Json Mutate(const Json& parent, const std::vector<std::string>& tunables, std::mt19937& rng,
            std::string& change) {
    Json child = parent;
    std::uniform_int_distribution<std::size_t> pick(0, tunables.size() - 1);
    std::normal_distribution<double> step(0.0, 1.0);
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int c = 0; c < changes; ++c) {
        const std::string& path = tunables[pick(rng)];
        Json& value = child[Json::json_pointer(path)];
        const double before = value.get<double>();
        double after = before;
        if (path.ends_with("Threshold")) {
            after = std::clamp(before + 0.08 * step(rng), 0.0, 1.0);
        } else {
            after = std::clamp(std::max(before, 0.05) * std::exp(0.4 * step(rng)), 0.0, 20.0);
        }
        after = std::round(after * 1000.0) / 1000.0;
        value = after;
        char line[512];
        std::snprintf(line, sizeof line, "%s%s %.3f->%.3f", change.empty() ? "" : "; ",
                      path.c_str(), before, after);
        change += line;
    }
    return child;
}

bench::SearchSettings Settings(const Options& o) {
    bench::SearchSettings settings;
    settings.worlds = o.worlds;
    return settings;
}

// The level's points a hand under the record less those under the other
// record, deal by deal (both matches deal the same cards in the same
// order), with a 95% interval: the cards' luck cancels out.
void PrintDifference(const bench::MatchResult& mine, const bench::MatchResult& other) {
    const std::size_t n = std::min(mine.dealMeans.size(), other.dealMeans.size());
    if (n < 2) {
        return;
    }
    double sum = 0.0, sumSquares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = mine.dealMeans[i] - other.dealMeans[i];
        sum += d;
        sumSquares += d * d;
    }
    const double mean = sum / static_cast<double>(n);
    const double variance =
        std::max(0.0, (sumSquares - static_cast<double>(n) * mean * mean) / (n - 1.0));
    std::printf("level %2d: %+.3f +/- %.3f points a hand against the compared record (%.3f)\n",
                mine.level, mean, 1.96 * std::sqrt(variance / static_cast<double>(n)), other.mean);
}

int Report(const Options& o) {
    Json json;
    Json compared;
    if (!ReadJson(o.record, json) || (!o.compare.empty() && !ReadJson(o.compare, compared))) {
        return 1;
    }
    // One match plays both records in turn: the table's engine is one a
    // process.
    const auto data = hearts::AIData::Load(json);
    const auto other = o.compare.empty() ? nullptr : hearts::AIData::Load(compared);
    bench::StrengthMatch match(data);
    if (!match.Ready() || (!o.compare.empty() && other == nullptr)) {
        std::fprintf(stderr, "the rules, the deck or the AI record could not be loaded\n");
        return 1;
    }
    const auto deals = bench::DealSeries(o.firstDeal, o.deals);
    std::printf("search seat: %d worlds a decision; deals %d.. (%d hands a level)\n", o.worlds,
                o.firstDeal, o.deals * 4);
    for (auto sparring : {bench::Sparring::Heuristic, bench::Sparring::Search}) {
        const bool heuristic = sparring == bench::Sparring::Heuristic;
        if (o.sparring != "both" && (o.sparring == "heuristic") != heuristic) {
            continue;
        }
        std::vector<bench::MatchResult> results;
        for (int level : o.levels) {
            results.push_back(match.PlayIn(o.workers, level, sparring, Settings(o), deals));
        }
        bench::PrintResults(
            stdout,
            heuristic ? "Level against three heuristic seats" : "Level against three search seats",
            results);
        if (o.diagnose) {
            for (const bench::MatchResult& r : results) {
                bench::PrintDiagnosis(stdout, r);
            }
        }
        if (other) {
            match.SetData(other);
            for (const bench::MatchResult& r : results) {
                if (r.level != bench::YardstickLevel) {
                    PrintDifference(r,
                                    match.PlayIn(o.workers, r.level, sparring, Settings(o), deals));
                }
            }
            match.SetData(data);
        }
    }
    return 0;
}

// A candidate's figure, lower is better. "moons": the top level's points a
// hand against the search seats, with the hands it lets a search seat shoot
// the moon counted again. "points": its points a hand against the search
// seats plus those against the heuristic seats; a moon against already costs
// its 26 points, and the diagnosis finds the level lets no more moons
// through than a search seat in its chair does.
double Score(const Options& o, const bench::MatchResult& search, double heuristic) {
    if (o.objective == "points") {
        return search.mean + heuristic;
    }
    return search.mean + (search.hands > 0 ? 6.5 * search.moonsAgainst / search.hands : 0.0);
}

std::string HeuristicText(const Options& o, double heuristic) {
    if (o.objective != "points") {
        return {};
    }
    char text[64];
    std::snprintf(text, sizeof text, ", against heuristic %.3f", heuristic);
    return text;
}

int Tune(const Options& o) {
    Json best;
    if (!ReadJson(o.record, best)) {
        return 1;
    }
    if (o.moonDefence) {
        if (!best.contains("AIModifiers") || !best["AIModifiers"].contains("livetest1") ||
            !best["AIModifiers"]["livetest1"].is_array()) {
            std::fprintf(stderr, "the record holds no livetest1 modifier sets\n");
            return 1;
        }
        AddMoonDefence(best);
    }
    std::vector<std::string> tunables;
    CollectTunables(best["AIModifiers"], "/AIModifiers", tunables);
    if (tunables.empty()) {
        std::fprintf(stderr, "the record holds no values to tune\n");
        return 1;
    }
    std::ofstream log(o.log);
    if (!log) {
        std::fprintf(stderr, "cannot write the log %s\n", o.log.c_str());
        return 1;
    }
    bench::StrengthMatch match(hearts::AIData::Load(best));
    if (!match.Ready()) {
        std::fprintf(stderr, "the rules, the deck or the AI record could not be loaded\n");
        return 1;
    }
    const auto deals = bench::DealSeries(TuningFirstDeal, o.deals);
    double heuristic = 0.0;  // of the record evaluated last
    const auto evaluate = [&](const Json& record) {
        match.SetData(hearts::AIData::Load(record));
        if (o.objective == "points") {
            heuristic =
                match.PlayIn(o.workers, TopLevel, bench::Sparring::Heuristic, Settings(o), deals)
                    .mean;
        }
        return match.PlayIn(o.workers, TopLevel, bench::Sparring::Search, Settings(o), deals);
    };
    std::mt19937 rng(o.seed);
    bench::MatchResult bestResult = evaluate(best);
    double bestScore = Score(o, bestResult, heuristic);
    double bestHeuristic = heuristic;
    char line[1024];
    std::snprintf(line, sizeof line,
                  "generation 0 start: score %.3f, points %.3f +/- %.3f, moons against %d of "
                  "%d%s; %zu values\n",
                  bestScore, bestResult.mean, bestResult.halfWidth, bestResult.moonsAgainst,
                  bestResult.hands, HeuristicText(o, bestHeuristic).c_str(), tunables.size());
    log << line << std::flush;
    std::fputs(line, stdout);
    for (int g = 1; g <= o.generations; ++g) {
        Json generationBest;
        double generationScore = 1e9;
        std::string generationChange;
        bench::MatchResult generationResult;
        double generationHeuristic = 0.0;
        for (int k = 0; k < o.offspring; ++k) {
            std::string change;
            Json child = Mutate(best, tunables, rng, change);
            const bench::MatchResult r = evaluate(child);
            const double score = Score(o, r, heuristic);
            std::snprintf(
                line, sizeof line,
                "generation %d child %d: score %.3f, points %.3f, moons against %d%s: %s\n", g, k,
                score, r.mean, r.moonsAgainst, HeuristicText(o, heuristic).c_str(), change.c_str());
            log << line << std::flush;
            if (score < generationScore) {
                generationScore = score;
                generationBest = std::move(child);
                generationChange = change;
                generationResult = r;
                generationHeuristic = heuristic;
            }
        }
        const bool kept = generationScore < bestScore;
        if (kept) {
            best = std::move(generationBest);
            bestScore = generationScore;
            bestResult = generationResult;
            bestHeuristic = generationHeuristic;
        }
        std::snprintf(line, sizeof line,
                      "generation %d best: score %.3f, points %.3f, moons against %d%s (%s): %s\n",
                      g, generationScore, generationResult.mean, generationResult.moonsAgainst,
                      HeuristicText(o, generationHeuristic).c_str(), kept ? "kept" : "parent stays",
                      generationChange.c_str());
        log << line << std::flush;
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
    std::ofstream out(o.out);
    out << best.dump(2) << "\n";
    if (!out) {
        std::fprintf(stderr, "cannot write the record %s\n", o.out.c_str());
        return 1;
    }
    std::snprintf(line, sizeof line,
                  "final: score %.3f, points %.3f, moons against %d of %d%s; written to %s\n",
                  bestScore, bestResult.mean, bestResult.moonsAgainst, bestResult.hands,
                  HeuristicText(o, bestHeuristic).c_str(), o.out.c_str());
    log << line;
    std::fputs(line, stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(
            stderr,
            "usage: tune_ai --report [--record FILE] [--deals N] [--workers N] [--worlds N] "
            "[--levels 1,6,12] [--sparring both|heuristic|search] [--diagnose] [--first-deal N] "
            "[--compare FILE]\n"
            "       tune_ai --tune --out FILE --log FILE [--record FILE] [--generations N] "
            "[--offspring N] [--deals N] [--workers N] [--worlds N] [--seed N] [--moon-defence] "
            "[--objective moons|points]\n");
        return 2;
    }
    return o.tune ? Tune(o) : Report(o);
}
