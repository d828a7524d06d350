#pragma once
// A knowledge model's card records as text, for tests that compare models:
// every record in its order, with its seats in theirs ("QS=13 2C=0 ").
#include <string>

#include "ai/knowledge.h"

namespace testing_support {

inline std::string RecordsOf(const hearts::KnowledgeRepresentationModel& model) {
    std::string out;
    const auto& records = model.GetCardKnowledge();
    for (std::size_t i = 0; i < records.Size(); ++i) {
        out += records.IDAt(i) + "=";
        for (int seat : records.CardAt(i).Players()) {
            out += std::to_string(seat);
        }
        out += " ";
    }
    return out;
}

}  // namespace testing_support
