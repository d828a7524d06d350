#pragma once
// A computer seat's card pick. The seat does not always take its best-scored
// card: a random fraction drawn from a range of its difficulty level chooses a
// position in the candidates sorted from worst to best, so weaker levels
// spread their picks further down the list.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "platform/io/json.h"

namespace hearts {

struct AIRewardRange {
    float Min = 0.0f;
    float Max = 0.0f;
    // Floor the position rather than ceil it.
    bool RoundDown = false;

    AIRewardRange Copy() const { return *this; }
    void Serialize(platform::json::Archive& ar) {
        ar("Min", Min);
        ar("Max", Max);
        ar("RoundDown", RoundDown);
    }
};

// Carried with the tuning data; the pick does not read it.
struct AIRewardPair {
    int CardIndex = 0;
    float PickPercentage = 0.0f;

    AIRewardPair Copy() const { return *this; }
    void Serialize(platform::json::Archive& ar) {
        ar("CardIndex", CardIndex);
        ar("PickPercentage", PickPercentage);
    }
};

using AIRewardOverrides = std::map<int, std::vector<AIRewardPair>>;

struct AIRewardModifiers {
    AIRewardRange PassRange;
    std::optional<AIRewardOverrides> PassOverrides;
    AIRewardRange LeadRange;
    std::optional<AIRewardOverrides> LeadOverrides;
    AIRewardRange FollowRange;
    std::optional<AIRewardOverrides> FollowOverrides;

    // New ranges and new override maps; a missing map stays missing.
    std::shared_ptr<AIRewardModifiers> Copy() const {
        return std::make_shared<AIRewardModifiers>(*this);
    }
    void Serialize(platform::json::Archive& ar);
};

class AIRewardSystem {
public:
    AIRewardSystem(int id, std::shared_ptr<const AIRewardModifiers> modifiers);

    // Card ids in the order picked; never the same card twice. Fewer than
    // passCount when fewer cards were scored.
    std::vector<std::string> ChooseCardsToPass(const AISimulationResult& result,
                                               int passCount) const;
    // Empty when nothing was scored.
    std::string ChooseCardToLead(const AISimulationResult& result) const;
    std::string ChooseCardToFollow(const AISimulationResult& result) const;
    // One pick from values sorted ascending; none from an empty list.
    static std::optional<std::size_t> ChooseCardIndex(
        const std::vector<AISimulationRewardValue>& sortedValues, const AIRewardRange& range);
    static const AISimulationRewardValue* ChooseCard(
        const std::vector<AISimulationRewardValue>& sortedValues, const AIRewardRange& range,
        const std::optional<AIRewardOverrides>& overrides);

    int ID() const { return id_; }
    const AIRewardModifiers& Modifiers() const { return *modifiers_; }

private:
    std::string ChooseOne(const AISimulationResult& result, const AIRewardRange& range,
                          const std::optional<AIRewardOverrides>& overrides) const;

    int id_ = -1;
    std::shared_ptr<const AIRewardModifiers> modifiers_;
};

}  // namespace hearts
