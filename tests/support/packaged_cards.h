#pragma once
// The packaged cards by id, each made once as an engine object of its own
// (the engine fixture destroys them): rules and scorer tests write their
// hands as "2C 3D QS".
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/card.h"
#include "game/card_data.h"
#include "platform/engine/game_object.h"
#include "platform/io/resources.h"

namespace testing_support {

class PackagedCards {
public:
    hearts::Card* Of(const std::string& id) {
        hearts::Card*& card = cards_[id];
        if (card == nullptr) {
            auto data = platform::Resources::Load<hearts::CardData>("Cards/Cards/" + id);
            EXPECT_TRUE(data) << id;
            card = &platform::GameObject::Create(id).AddComponent<hearts::Card>();
            card->Initialize(data);
        }
        return card;
    }

    // "2C 3D QS" gives those cards, in that order.
    std::vector<hearts::Card*> List(const std::string& ids) {
        std::vector<hearts::Card*> cards;
        std::istringstream in(ids);
        for (std::string id; in >> id;) {
            cards.push_back(Of(id));
        }
        return cards;
    }

private:
    std::map<std::string, hearts::Card*> cards_;
};

}  // namespace testing_support
