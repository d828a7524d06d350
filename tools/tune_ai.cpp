// Measures the computer levels against the search sparring seat and, with
// --tune, searches the AI record's values for a stronger top level.
//   tune_ai --report [--record FILE] [--deals N] [--workers N] [--worlds N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_data.h"
#include "platform/io/json.h"
#include "strength_match.h"

namespace {

constexpr int HeldOutFirstDeal = 1000000;

struct Options {
    std::string record;
    int deals = 500;
    int workers = 4;
    int worlds = bench::SearchSettings{}.worlds;
    bool report = false;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--report") {
            o.report = true;
        } else if (arg == "--record" && hasValue) {
            o.record = argv[++i];
        } else if (arg == "--deals" && hasValue) {
            o.deals = std::atoi(argv[++i]);
        } else if (arg == "--workers" && hasValue) {
            o.workers = std::atoi(argv[++i]);
        } else if (arg == "--worlds" && hasValue) {
            o.worlds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", arg.c_str());
            return false;
        }
    }
    return o.deals > 0 && o.workers > 0 && o.worlds > 0;
}

std::shared_ptr<hearts::AIData> LoadRecord(const std::string& path) {
    if (path.empty()) {
        return hearts::AIData::LoadPackaged();
    }
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto json = platform::json::Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        std::fprintf(stderr, "%s is not JSON\n", path.c_str());
        return nullptr;
    }
    return hearts::AIData::Load(json);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o) || !o.report) {
        std::fprintf(
            stderr,
            "usage: tune_ai --report [--record FILE] [--deals N] [--workers N] [--worlds N]\n");
        return 2;
    }
    auto data = LoadRecord(o.record);
    if (!data) {
        return 1;
    }
    bench::StrengthMatch match(data);
    if (!match.Ready()) {
        std::fprintf(stderr, "the rules, the deck or the AI record could not be loaded\n");
        return 1;
    }
    bench::SearchSettings settings;
    settings.worlds = o.worlds;
    const auto deals = bench::DealSeries(HeldOutFirstDeal, o.deals);
    for (auto sparring : {bench::Sparring::Heuristic, bench::Sparring::Search}) {
        std::vector<bench::MatchResult> results;
        for (int level : {1, 6, 12}) {
            results.push_back(match.PlayIn(o.workers, level, sparring, settings, deals));
        }
        bench::PrintResults(stdout,
                            sparring == bench::Sparring::Heuristic
                                ? "Level against three heuristic seats"
                                : "Level against three search seats",
                            results);
    }
    return 0;
}
