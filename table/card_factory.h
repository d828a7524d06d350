#pragma once
// Makes a game's card objects from the stored card template.
#include <memory>
#include <string_view>
#include <vector>

#include "game/card_data.h"

namespace hearts {

class Card;

class CardFactory {
public:
    static constexpr std::string_view CardTemplatePath = "Game/Card";

    // One card object per definition, in the definitions' order, each at the
    // scene root with identity placement and named "Card " + its id. Empty
    // (and logged) when the template cannot be loaded.
    std::vector<Card*> CreateCards(const std::vector<std::shared_ptr<const CardData>>& cardDatas);
};

}  // namespace hearts
