#pragma once
// The Golden Hand fan: the human's hand spread in an arc in front of the
// camera while the power-up swaps it for a golden one.
#include <memory>
#include <vector>

#include "game/card_data.h"
#include "platform/engine/animation_curve.h"
#include "table/card_container.h"

namespace hearts {

class GoldenHandContainer : public CardContainer {
public:
    float WidthSpacing() const { return widthSpacing_; }
    float DepthSpacing() const { return depthSpacing_; }
    float HeightSpacing() const { return heightSpacing_; }
    const platform::AnimationCurve& HeightCurve() const { return heightCurve_; }
    float MaxRotation() const { return maxRotation_; }
    const CardSortingValue* SortingValues() const { return sortingValues_.get(); }
    bool FlipSorting() const { return flipSorting_; }

    // The normal hand arrives sorted descending, the golden one ascending.
    void PrepareToReceiveNormalHand() { flipSorting_ = false; }
    void PrepareToChangeHandToGold() { flipSorting_ = true; }

    glm::vec3 GetTargetCardPosition(Card& card) override;
    glm::quat GetTargetCardRotation(Card& card) override;
    std::vector<Card*> SortCards(std::vector<Card*> cards) override;

    void LoadFields(platform::FieldReader& reader) override;

private:
    // -1 for the first card, +1 for the last, 0 for a card alone.
    float DistanceFromCentre(const Card& card) const;

    float widthSpacing_ = 0.5f;
    float depthSpacing_ = 0.01f;
    float heightSpacing_ = 0.5f;
    platform::AnimationCurve heightCurve_;
    float maxRotation_ = 15.0f;
    std::shared_ptr<const CardSortingValue> sortingValues_;
    bool flipSorting_ = false;
};

}  // namespace hearts
