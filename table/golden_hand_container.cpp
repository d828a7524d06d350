/*
 * Lays a hand out as a fan: a card's list index becomes a distance from the centre, -1 to 1 across
 * the hand, from which its sideways place, height and turn follow, while depth grows with the
 * index itself. SortCards sets the list order and so decides where each card lies.
 */
#include "table/golden_hand_container.h"

#include <algorithm>
#include <cmath>

#include "game/card.h"
#include "platform/core/mathf.h"
#include "platform/engine/object_template.h"
#include "table/small_stable_sort.h"

namespace hearts {

void GoldenHandContainer::LoadFields(platform::FieldReader& reader) {
    reader.Field("widthSpacing", widthSpacing_);
    reader.Field("depthSpacing", depthSpacing_);
    reader.Field("heightSpacing", heightSpacing_);
    reader.Field("heightCurve", heightCurve_);
    reader.Field("maxRotation", maxRotation_);
    reader.Asset("sortingValues", sortingValues_);
}

float GoldenHandContainer::DistanceFromCentre(const Card& card) const {
    const int n = static_cast<int>(Cards().size());
    if (n < 2) {
        return 0.0f;
    }
    const float i = static_cast<float>(GetIndexOfCard(&card));
    // With five cards, index 1 gives (1/4 - 0.5) * 2 = -0.5; the ends give -1 and 1.
    return (i / static_cast<float>(n - 1) - 0.5f) * 2.0f;
}

glm::vec3 GoldenHandContainer::GetTargetCardPosition(Card& card) {
    const float n = static_cast<float>(Cards().size());
    const float d = DistanceFromCentre(card);
    const float i = static_cast<float>(std::max(GetIndexOfCard(&card), 0));
    // The outer cards sit at plus and minus half of widthSpacing_ * n: five cards at spacing 2
    // span -5 to 5, so neighbours lie 2.5 apart, not 2.
    return {d * (widthSpacing_ * n) * 0.5f, depthSpacing_ * i,
            heightCurve_.Evaluate(std::abs(d)) * heightSpacing_};
}

glm::quat GoldenHandContainer::GetTargetCardRotation(Card& card) {
    return platform::Euler(0.0f, maxRotation_ * DistanceFromCentre(card), 0.0f);
}

std::vector<Card*> GoldenHandContainer::SortCards(std::vector<Card*> cards) {
    if (!sortingValues_) {
        return cards;
    }
    const CardSortingValue& order = *sortingValues_;
    const bool ascending = flipSorting_;
    SmallStableSort(cards.begin(), cards.end(), [&order, ascending](const Card* a, const Card* b) {
        const int suitA = order.SuitIndex(a->Suit());
        const int suitB = order.SuitIndex(b->Suit());
        const int rankA = order.RankIndex(a->Rank());
        const int rankB = order.RankIndex(b->Rank());
        // Suit decides first and rank only within a suit; flipSorting_ reverses both.
        if (suitA != suitB) {
            return ascending ? suitA < suitB : suitA > suitB;
        }
        return ascending ? rankA < rankB : rankA > rankB;
    });
    return cards;
}

}  // namespace hearts
