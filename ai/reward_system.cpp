/*
 * Picks the cards a computer seat passes, leads or follows with, from the averages a simulation
 * gave them. The candidates are ranked from lowest to highest average, a random fraction is drawn
 * from the range for that kind of pick, and the fraction becomes a position in the ranking.
 * Passing repeats this on a shrinking ranking, while leading and following take one pick through
 * ChooseOne. The static functions do the same for a list the caller has already sorted.
 */
#include "ai/reward_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "game/card.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"

namespace hearts {

namespace {

// Precondition: the value has a card, as there is no null test here.
const std::string& RewardIdOf(const AISimulationRewardValue& value) {
    return value.GetCard()->CardID();
}

// The result's accumulators, lowest average first, in exactly the order
// GetSortedRewardValues gives, without copying them: a pick is made for every
// decision. Their positions are sorted with the same comparisons the copies
// would meet, so the sort moves them the same way.
class SortedRewards {
public:
    // Keeps a reference into the result, so the result must stay alive and unchanged while this
    // object is used.
    explicit SortedRewards(const AISimulationResult& result) : values_(result.RewardValues()) {
        size_ = values_.size();
        // Up to 16 candidates fit the local arrays; from 17 on, order and averages both move to
        // the heap.
        if (size_ > localOrder_.size()) {
            spillOrder_.resize(size_);
            spillAverage_.resize(size_);
        }
        float* average = Averages();
        std::uint32_t* order = Order();
        for (std::size_t i = 0; i < size_; ++i) {
            average[i] = values_[i].CurrentAverage();
            order[i] = static_cast<std::uint32_t>(i);
        }
        // AISimulationResult::CompareRewardValues on the averages: a NaN
        // sorts first.
        std::sort(order, order + size_, [average](std::uint32_t x, std::uint32_t y) {
            const float a = average[x];
            const float b = average[y];
            const bool aNaN = std::isnan(a);
            const bool bNaN = std::isnan(b);
            // A bare a < b is false both ways for a NaN, which would break the strict weak
            // ordering std::sort requires. Two NaNs count as equal.
            if (aNaN || bNaN) {
                return aNaN && !bNaN;
            }
            return a < b;
        });
    }

    std::size_t Size() const { return size_; }
    const AISimulationRewardValue& operator[](std::size_t index) const {
        return values_[Order()[index]];
    }
    // Drops a position from the ranking and leaves the result untouched. The index must be below
    // Size(). Erasing index 1 from the order 4, 0, 2 leaves 4, 2.
    void Erase(std::size_t index) {
        std::uint32_t* order = Order();
        std::move(order + index + 1, order + size_, order + index);
        --size_;
    }

private:
    std::uint32_t* Order() { return spillOrder_.empty() ? localOrder_.data() : spillOrder_.data(); }
    const std::uint32_t* Order() const {
        return spillOrder_.empty() ? localOrder_.data() : spillOrder_.data();
    }
    float* Averages() {
        return spillAverage_.empty() ? localAverage_.data() : spillAverage_.data();
    }

    const std::vector<AISimulationRewardValue>& values_;
    // A hand holds at most 13 cards.
    std::array<std::uint32_t, 16> localOrder_;
    std::array<float, 16> localAverage_;
    std::vector<std::uint32_t> spillOrder_;
    std::vector<float> spillAverage_;
    std::size_t size_ = 0;
};

// The pick's position among count candidates sorted ascending.
std::optional<std::size_t> ChooseIndexAmong(std::size_t count, const AIRewardRange& range) {
    if (count == 0) {
        return std::nullopt;
    }
    // With 13 candidates and r = 0.5, t is 6.5, which gives position 6 when rounding down and 7
    // otherwise. With r = 1, t is 13 and the clamp brings it back to 12, the highest average.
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

// A null argument is replaced by default modifiers, so modifiers_ can be dereferenced without a
// test. Their ranges run from 0 to 0, which picks the lowest average.
AIRewardSystem::AIRewardSystem(int id, std::shared_ptr<const AIRewardModifiers> modifiers)
    : id_(id),
      modifiers_(modifiers ? std::move(modifiers) : std::make_shared<AIRewardModifiers>()) {}

std::optional<std::size_t> AIRewardSystem::ChooseCardIndex(
    const std::vector<AISimulationRewardValue>& sortedValues, const AIRewardRange& range) {
    return ChooseIndexAmong(sortedValues.size(), range);
}

// The pointer leads into sortedValues and is good for as long as that vector is not changed; null
// means the list was empty.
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
        // The fraction applies to what is left, so the same draw can mean another position on the
        // next round: 0.5 rounded down is 6 of 13, then 6 of 12, then 5 of 11.
        const auto index = ChooseIndexAmong(values.Size(), modifiers_->PassRange);
        if (!index) {
            break;
        }
        // The id is read before Erase, because afterwards the index stands for the next candidate.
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
