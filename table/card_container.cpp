#include "table/card_container.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "table/card_animation.h"
#include "table/card_transition.h"

namespace hearts {

namespace {

void StopRoutinesOn(platform::GameObject& object) {
    for (const auto& component : object.Components()) {
        component->StopAllRoutines();
    }
}

}  // namespace

void CardContainer::AddCards(CardContainer* from, std::vector<Card*> addedCards,
                             std::shared_ptr<CardTransition> transition) {
    TakeIn(from, addedCards, std::move(transition));
    KeepAsSpare(std::move(addedCards));
}

std::vector<Card*> CardContainer::SpareList() {
    // A move started from a handler while another runs gets a list of its own.
    return std::exchange(spareList_, {});
}

void CardContainer::KeepAsSpare(std::vector<Card*> list) {
    list.clear();
    if (list.capacity() > spareList_.capacity()) {
        spareList_ = std::move(list);
    }
}

void CardContainer::TakeIn(CardContainer* from, std::vector<Card*>& addedCards,
                           std::shared_ptr<CardTransition> transition) {
    addedCards = SortCards(std::move(addedCards));
    // A snap overwrites every pose it takes in, so the world ones need not
    // be kept through the change of parent: only their scale outlives it.
    const bool placedAtOnce =
        transition != nullptr && transition->PlacesCardsAtStart() && !TargetsReadCardPose();
    // The containers the cards came from, each once in the order first met:
    // one or two for almost every move.
    std::array<CardContainer*, 4> firstPrevious{};
    std::size_t previousCount = 0;
    std::vector<CardContainer*> morePrevious;
    const auto remember = [&](CardContainer* old) {
        const auto end = firstPrevious.begin() + std::min(previousCount, firstPrevious.size());
        if (std::find(firstPrevious.begin(), end, old) != end ||
            std::find(morePrevious.begin(), morePrevious.end(), old) != morePrevious.end()) {
            return;
        }
        if (previousCount < firstPrevious.size()) {
            firstPrevious[previousCount] = old;
        } else {
            morePrevious.push_back(old);
        }
        ++previousCount;
    };
    for (Card* card : addedCards) {
        CardContainer* old = card->CurrentContainer();
        // A card listed here names this container, or none once returned to
        // its new state: one that names another cannot be listed, and most
        // moves need not search the list.
        if ((old == this || old == nullptr) && GetIndexOfCard(card) >= 0) {
            DebugLogger::LogFormat("Adding card {0}, that is already in container {1}",
                                   card->GetGameObject().Name(), GetGameObject().Name());
            continue;
        }
        if (old != nullptr) {
            old->RemoveCard(card);
            remember(old);
        }
        StopRoutinesOn(card->GetGameObject());
        // No hand state may keep listening to a card that moved.
        card->ClearTouchEvents();
        card->SetCurrentContainer(this);
        cards_.push_back(card);
        platform::Transform& t = card->GetTransform();
        if (placedAtOnce) {
            t.SetParentKeepingScale(&GetTransform());
        } else {
            t.SetParent(&GetTransform(), true);
        }
        t.SetAsLastSibling();
    }
    for (std::size_t i = 0; i < std::min(previousCount, firstPrevious.size()); ++i) {
        firstPrevious[i]->OnCardsChanged().Invoke();
    }
    for (CardContainer* old : morePrevious) {
        old->OnCardsChanged().Invoke();
    }
    cards_ = SortCards(std::move(cards_));
    onCardsChanged_.Invoke();
    if (currentTransition_ && !currentTransition_->IsComplete()) {
        currentTransition_->Cancel();
    }
    currentTransition_ = std::move(transition);
    if (currentTransition_) {
        currentTransition_->Initialize(from, this, addedCards);
        currentTransition_->Start();
    }
}

void CardContainer::AddCard(CardContainer* from, Card* card,
                            std::shared_ptr<CardTransition> transition) {
    // Most moves take one card: the list keeps its room for the next one.
    std::vector<Card*> one = SpareList();
    one.assign(1, card);
    TakeIn(from, one, std::move(transition));
    KeepAsSpare(std::move(one));
}

void CardContainer::RemoveCard(Card* card) {
    auto it = std::find(cards_.begin(), cards_.end(), card);
    if (it == cards_.end()) {
        DebugLogger::LogFormat("Removing card {0}, that is not in container {1}",
                               card != nullptr ? card->GetGameObject().Name() : std::string("null"),
                               GetGameObject().Name());
        return;
    }
    cards_.erase(it);
    onCardRemoved_.Invoke(*card);
}

void CardContainer::BindCardTargets(Card& card) {
    // A card that outlives this container keeps its current placement.
    card.FollowContainer(*this);
}

void CardContainer::ResetCardPositions() {
    ResetCardPositions(cards_);
}

void CardContainer::ResetCardPositions(const std::vector<Card*>& cards) {
    for (Card* card : cards) {
        BindCardTargets(*card);
    }
}

int CardContainer::GetIndexOfCard(const Card* card) const {
    auto it = std::find(cards_.begin(), cards_.end(), card);
    return it == cards_.end() ? -1 : static_cast<int>(it - cards_.begin());
}

bool CardContainer::IsInTransition() const {
    return currentTransition_ && !currentTransition_->IsComplete();
}

void CardContainer::CancelTransition() {
    if (currentTransition_ && !currentTransition_->IsComplete()) {
        currentTransition_->Cancel();
    }
    for (Card* card : cards_) {
        if (CardAnimation* animation = card->GetCardAnimation()) {
            animation->CancelAnimation();
        }
        StopRoutinesOn(card->GetGameObject());
    }
}

void CardContainer::ReleaseCards() {
    // The moves run as routines of the container they go to.
    CancelTransition();
    StopAllRoutines();
    currentTransition_.reset();
    for (Card* card : cards_) {
        if (card->CurrentContainer() == this) {
            card->SetCurrentContainer(nullptr);
        }
    }
    cards_.clear();
}

void CardContainer::Update(float deltaTime) {
    if (!currentTransition_) {
        return;
    }
    if (!currentTransition_->IsComplete()) {
        currentTransition_->Update(deltaTime);
        return;
    }
    // Handlers may start the next move; the ended one stays alive meanwhile.
    const std::shared_ptr<CardTransition> ended = std::move(currentTransition_);
    currentTransition_.reset();
    OnTransitionEnded.Invoke();
    ResetCardPositions();
}

glm::vec3 CardContainer::GetTargetCardPosition(Card&) {
    return glm::vec3(0.0f);
}

glm::quat CardContainer::GetTargetCardRotation(Card&) {
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::vec3 CardContainer::GetTargetCardColliderCenter(Card&) {
    return glm::vec3(0.0f);
}

glm::vec3 CardContainer::GetTargetCardColliderSize(Card&) {
    return glm::vec3(1.0f);
}

std::vector<Card*> CardContainer::SortCards(std::vector<Card*> cards) {
    return cards;
}

}  // namespace hearts
