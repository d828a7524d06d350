#include "game/card_containers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "game/card.h"
#include "platform/core/random.h"
#include "platform/engine/object_template.h"
#include "platform/io/guid.h"

namespace hearts {

void Deck::LoadFields(platform::FieldReader& reader) {
    reader.Ref("deckImage", deckImage_);
}

void Deck::Awake() {
    cardsChanged_ = OnCardsChanged().Add(this, &Deck::OnDeckChanged);
}

void Deck::OnDeckChanged() {
    for (Card* card : Cards()) {
        card->SetDarkened(false);
        card->SetColourSuit();
    }
}

void Deck::Update(float deltaTime) {
    CardContainer::Update(deltaTime);
    if (deckImage_ == nullptr) {
        return;
    }
    const bool show = !Cards().empty();
    if (deckImage_->ActiveSelf() != show) {
        deckImage_->SetActive(show);
    }
}

std::vector<Card*> Deck::SortCards(std::vector<Card*> cards) {
    // The GUID's bits come from the global generator, so a run seeded by a
    // test or the host's --seed deals the same hands again; each shuffle
    // still gets a seed of its own.
    const platform::Guid id = platform::Guid::NewGuid(platform::Random::Global());
    platform::Rng rng(static_cast<std::uint32_t>(id.HashCode()));
    std::vector<Keyed>& keyed = sortScratch_;
    keyed.clear();
    keyed.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        keyed.push_back(
            Keyed{static_cast<std::uint32_t>(rng.Range(0, std::numeric_limits<int>::max())),
                  static_cast<std::uint32_t>(i), cards[i]});
    }
    // Ties keep their order, as a stable sort on the key would.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        cards[i] = keyed[i].card;
    }
    return cards;
}

void Trick::LoadFields(platform::FieldReader& reader) {
    reader.Field("widthSpacing", widthSpacing_);
    reader.Field("depthSpacing", depthSpacing_);
    reader.Field("heightSpacing", heightSpacing_);
}

glm::vec3 Trick::GetCardDefaultPosition(Card& card) const {
    const float i = static_cast<float>(GetIndexOfCard(&card));
    const float n = static_cast<float>(Cards().size());
    const float w = Card::Width() * widthSpacing_;
    return {w * 0.5f + (w * i - n * 0.5f * w), depthSpacing_ * i, heightSpacing_ * i};
}

}  // namespace hearts
