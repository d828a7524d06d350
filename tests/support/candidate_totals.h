#pragma once
// A play decision's candidates with their summed scores and completion
// counts, in the result's order: what tests compare between two ways of
// reaching the same decision.
#include <vector>

#include "ai/ai_simulation_result.h"
#include "game/card.h"

namespace testing_support {

struct CandidateTotals {
    hearts::Card* card = nullptr;
    float total = 0.0f;
    int count = 0;
};

inline std::vector<CandidateTotals> TotalsOf(const hearts::AISimulationResult& result) {
    std::vector<CandidateTotals> totals;
    for (const auto& value : result.RewardValues()) {
        totals.push_back({value.GetCard(), value.TotalValue(), value.Count()});
    }
    return totals;
}

}  // namespace testing_support
