/*
 * Turns card definitions into card objects by instantiating one stored template, requested once
 * per call and used for the whole batch. An unloadable template, or one without a Card component,
 * gives an empty result; otherwise the caller gets raw pointers to objects living in the scene.
 */
#include "table/card_factory.h"

#include <string>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"

namespace hearts {

std::vector<Card*> CardFactory::CreateCards(
    const std::vector<std::shared_ptr<const CardData>>& cardDatas) {
    std::vector<Card*> cards;
    auto cardTemplate = platform::ObjectTemplate::Load(CardTemplatePath);
    if (!cardTemplate) {
        DebugLogger::LogError("CardFactory: the card template \"" + std::string(CardTemplatePath) +
                              "\" could not be loaded");
        return cards;
    }
    cards.reserve(cardDatas.size());
    for (const auto& cardData : cardDatas) {
        platform::GameObject* object = platform::Instantiate(*cardTemplate);
        // A failed instance is skipped without a log entry, so the result can be shorter than
        // cardDatas and its indices need not match.
        if (object == nullptr) {
            continue;
        }
        platform::Transform& t = object->GetTransform();
        t.SetLocalPosition(glm::vec3(0.0f));
        t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        t.SetLocalScale(glm::vec3(1.0f));
        Card* card = object->GetComponent<Card>();
        if (card == nullptr) {
            DebugLogger::LogError("CardFactory: the card template has no Card component");
            platform::GameObject::Destroy(object);
            return {};
        }
        card->Initialize(cardData);
        object->SetName("Card " + card->CardID());
        cards.push_back(card);
    }
    return cards;
}

}  // namespace hearts
