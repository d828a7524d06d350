#include "ai/reward_system.h"

#include <algorithm>
#include <cmath>

#include "game/card.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"

namespace hearts {

namespace {

const std::string& RewardIdOf(const AISimulationRewardValue& value) {
    return value.GetCard()->CardID();
}

}  // namespace

void AIRewardModifiers::Serialize(platform::json::Archive& ar) {
    ar("PassRange", PassRange);
    ar("PassOverrides", PassOverrides);
    ar("LeadRange", LeadRange);
    ar("LeadOverrides", LeadOverrides);
    ar("FollowRange", FollowRange);
    ar("FollowOverrides", FollowOverrides);
}

AIRewardSystem::AIRewardSystem(int id, std::shared_ptr<const AIRewardModifiers> modifiers)
    : id_(id),
      modifiers_(modifiers ? std::move(modifiers) : std::make_shared<AIRewardModifiers>()) {}

std::optional<std::size_t> AIRewardSystem::ChooseCardIndex(
    const std::vector<AISimulationRewardValue>& sortedValues, const AIRewardRange& range) {
    if (sortedValues.empty()) {
        return std::nullopt;
    }
    const float r = platform::Random::Range(range.Min, range.Max);
    const float t = static_cast<float>(sortedValues.size()) * platform::Clamp01(r);
    const float position = range.RoundDown ? std::floor(t) : std::ceil(t);
    const int last = static_cast<int>(sortedValues.size()) - 1;
    return static_cast<std::size_t>(platform::Clamp(static_cast<int>(position), 0, last));
}

const AISimulationRewardValue* AIRewardSystem::ChooseCard(
    const std::vector<AISimulationRewardValue>& sortedValues, const AIRewardRange& range,
    const std::optional<AIRewardOverrides>& /*overrides*/) {
    const auto index = ChooseCardIndex(sortedValues, range);
    return index ? &sortedValues[*index] : nullptr;
}

std::vector<std::string> AIRewardSystem::ChooseCardsToPass(const AISimulationResult& result,
                                                           int passCount) const {
    std::vector<AISimulationRewardValue> values = result.GetSortedRewardValues();
    std::vector<std::string> picked;
    for (int i = 0; i < passCount; ++i) {
        const auto index = ChooseCardIndex(values, modifiers_->PassRange);
        if (!index) {
            break;
        }
        picked.push_back(RewardIdOf(values[*index]));
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(*index));
    }
    return picked;
}

std::string AIRewardSystem::ChooseOne(const AISimulationResult& result, const AIRewardRange& range,
                                      const std::optional<AIRewardOverrides>& overrides) const {
    const std::vector<AISimulationRewardValue> values = result.GetSortedRewardValues();
    const AISimulationRewardValue* choice = ChooseCard(values, range, overrides);
    return choice == nullptr ? std::string() : RewardIdOf(*choice);
}

std::string AIRewardSystem::ChooseCardToLead(const AISimulationResult& result) const {
    return ChooseOne(result, modifiers_->LeadRange, modifiers_->LeadOverrides);
}

std::string AIRewardSystem::ChooseCardToFollow(const AISimulationResult& result) const {
    return ChooseOne(result, modifiers_->FollowRange, modifiers_->FollowOverrides);
}

}  // namespace hearts
