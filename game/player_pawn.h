#pragma once
// A seat's four card containers in the table scene.
#include "platform/engine/component.h"

namespace hearts {

class CardContainer;
class Hand;

class PlayerPawn : public platform::Component {
public:
    Hand* HandContainer() const { return handContainer_; }
    // The seat's won tricks.
    CardContainer* TricksContainer() const { return tricksContainer_; }
    // The card the seat played into the current trick.
    CardContainer* PlayContainer() const { return playContainer_; }
    // Where a won trick's cards gather before they go to the won tricks.
    CardContainer* CollectContainer() const { return collectContainer_; }

    void LoadFields(platform::FieldReader& reader) override;

private:
    Hand* handContainer_ = nullptr;
    CardContainer* tricksContainer_ = nullptr;
    CardContainer* playContainer_ = nullptr;
    CardContainer* collectContainer_ = nullptr;
};

}  // namespace hearts
