#include "ai/reward_system.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/card.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"

namespace hearts {

namespace {

const std::string& RewardIdOf(const AISimulationRewardValue& value) {
    return value.GetCard()->CardID();
}

// The result's accumulators with their averages, lowest first, in exactly
// the order GetSortedRewardValues gives, without allocating for a hand's
// worth of candidates: a pick is made for every decision.
class SortedRewards {
public:
    explicit SortedRewards(const AISimulationResult& result) {
        const auto& values = result.RewardValues();
        size_ = values.size();
        if (size_ > local_.size()) {
            spill_.assign(values.begin(), values.end());
        } else {
            std::copy(values.begin(), values.end(), local_.begin());
        }
        AISimulationRewardValue* first = Data();
        for (std::size_t i = 0; i < size_; ++i) {
            first[i].SetAverageValue();
        }
        // The same comparisons, so the same order; called directly rather
        // than through a pointer, which the sort would call on every step.
        std::sort(first, first + size_,
                  [](const AISimulationRewardValue& x, const AISimulationRewardValue& y) {
                      return AISimulationResult::CompareRewardValues(x, y);
                  });
    }

    std::size_t Size() const { return size_; }
    const AISimulationRewardValue& operator[](std::size_t index) const { return Data()[index]; }
    void Erase(std::size_t index) {
        AISimulationRewardValue* first = Data();
        std::move(first + index + 1, first + size_, first + index);
        --size_;
    }

private:
    AISimulationRewardValue* Data() { return spill_.empty() ? local_.data() : spill_.data(); }
    const AISimulationRewardValue* Data() const {
        return spill_.empty() ? local_.data() : spill_.data();
    }

    // A hand holds at most 13 cards.
    std::array<AISimulationRewardValue, 16> local_;
    std::vector<AISimulationRewardValue> spill_;
    std::size_t size_ = 0;
};

// The pick's position among count candidates sorted ascending.
std::optional<std::size_t> ChooseIndexAmong(std::size_t count, const AIRewardRange& range) {
    if (count == 0) {
        return std::nullopt;
    }
    const float r = platform::Random::Range(range.Min, range.Max);
    const float t = static_cast<float>(count) * platform::Clamp01(r);
    const float position = range.RoundDown ? std::floor(t) : std::ceil(t);
    const int last = static_cast<int>(count) - 1;
    return static_cast<std::size_t>(platform::Clamp(static_cast<int>(position), 0, last));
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
    return ChooseIndexAmong(sortedValues.size(), range);
}

const AISimulationRewardValue* AIRewardSystem::ChooseCard(
    const std::vector<AISimulationRewardValue>& sortedValues, const AIRewardRange& range,
    const std::optional<AIRewardOverrides>& /*overrides*/) {
    const auto index = ChooseCardIndex(sortedValues, range);
    return index ? &sortedValues[*index] : nullptr;
}

std::vector<std::string> AIRewardSystem::ChooseCardsToPass(const AISimulationResult& result,
                                                           int passCount) const {
    SortedRewards values(result);
    std::vector<std::string> picked;
    for (int i = 0; i < passCount; ++i) {
        const auto index = ChooseIndexAmong(values.Size(), modifiers_->PassRange);
        if (!index) {
            break;
        }
        picked.push_back(RewardIdOf(values[*index]));
        values.Erase(*index);
    }
    return picked;
}

std::string AIRewardSystem::ChooseOne(const AISimulationResult& result, const AIRewardRange& range,
                                      const std::optional<AIRewardOverrides>& overrides) const {
    // The overrides are carried with the tuning data; the pick does not read them.
    (void)overrides;
    const SortedRewards values(result);
    const auto index = ChooseIndexAmong(values.Size(), range);
    return index ? RewardIdOf(values[*index]) : std::string();
}

std::string AIRewardSystem::ChooseCardToLead(const AISimulationResult& result) const {
    return ChooseOne(result, modifiers_->LeadRange, modifiers_->LeadOverrides);
}

std::string AIRewardSystem::ChooseCardToFollow(const AISimulationResult& result) const {
    return ChooseOne(result, modifiers_->FollowRange, modifiers_->FollowOverrides);
}

}  // namespace hearts
