#include "game/card_containers.h"

#include <algorithm>
#include <array>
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

namespace {

// The words of std::mt19937 seeded with `seed`, in the same order, with the
// seeding done only as far as the words drawn need it: a shuffle of one deck
// draws a few dozen words of the 624 that a full seeding and twist prepare.
class SeededWords {
public:
    explicit SeededWords(std::uint32_t seed) { state_[0] = seed; }

    std::uint32_t operator()() {
        if (next_ == N) {
            next_ = 0;
            firstRound_ = false;
        }
        const std::size_t i = next_++;
        if (firstRound_) {
            // The twist of word i reads words i + 1 and i + M as seeded.
            SeedUpTo(i + M < N ? i + M : N - 1);
        }
        const std::uint32_t y = (state_[i] & UpperMask) | (state_[(i + 1) % N] & LowerMask);
        state_[i] = state_[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) != 0 ? MatrixA : 0u);
        std::uint32_t z = state_[i];
        z ^= z >> 11;
        z ^= (z << 7) & 0x9d2c5680u;
        z ^= (z << 15) & 0xefc60000u;
        z ^= z >> 18;
        return z;
    }

private:
    static constexpr std::size_t N = 624;
    static constexpr std::size_t M = 397;
    static constexpr std::uint32_t MatrixA = 0x9908b0dfu;
    static constexpr std::uint32_t UpperMask = 0x80000000u;
    static constexpr std::uint32_t LowerMask = 0x7fffffffu;

    void SeedUpTo(std::size_t last) {
        for (; seeded_ <= last; ++seeded_) {
            const std::uint32_t previous = state_[seeded_ - 1];
            state_[seeded_] =
                1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(seeded_);
        }
    }

    std::array<std::uint32_t, N> state_;
    std::size_t seeded_ = 1;
    std::size_t next_ = 0;
    bool firstRound_ = true;
};

}  // namespace

std::vector<Card*> Deck::SortCards(std::vector<Card*> cards) {
    // The GUID's bits come from the global generator, so a run seeded by a
    // test or the host's --seed deals the same hands again; each shuffle
    // still gets a seed of its own.
    const platform::Guid id = platform::Guid::NewGuid(platform::Random::Global());
    SeededWords words(static_cast<std::uint32_t>(id.HashCode()));
    // Each card's key is what platform::Rng::Range(0, INT_MAX) would draw
    // from the same generator, so the order is the one it gives.
    constexpr std::uint64_t span = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    constexpr std::uint64_t twoTo32 = std::uint64_t{1} << 32;
    constexpr std::uint64_t limit = twoTo32 - twoTo32 % span;
    std::vector<Keyed>& keyed = sortScratch_;
    keyed.clear();
    keyed.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        std::uint64_t draw = 0;
        do {
            draw = words();
        } while (draw >= limit);
        keyed.push_back(Keyed{static_cast<std::uint32_t>(draw % span),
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
