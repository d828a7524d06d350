/*
 * Finds cards by id through a linear-probing hash table of packed ids, with a map beside it for
 * ids too long to pack. Assign sizes the table and fills it through Insert; Find then walks the
 * same path from StartOf. Single entries are never removed, so an empty slot proves a key absent.
 */
#include "game/card_index.h"

#include "game/card.h"

namespace hearts {

std::size_t CardIndex::StartOf(std::uint64_t key) const {
    // The top bits of the product: the ids differ in their low bytes.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

void CardIndex::Clear() {
    slots_.clear();
    longIDs_.clear();
}

void CardIndex::Assign(const std::vector<Card*>& cards) {
    Clear();
    // Doubling the size takes one off the shift, keeping StartOf within the table: 52 cards need
    // 104 slots, so size goes 16, 32, 64, 128 and shift_ ends at 57, leaving 7 bits.
    std::size_t size = 16;
    shift_ = 60;
    while (size < 2 * cards.size()) {
        size *= 2;
        --shift_;
    }
    slots_.assign(size, Slot{});
    for (Card* card : cards) {
        if (card == nullptr) {
            continue;
        }
        const std::uint64_t key = PackCardID(card->CardID());
        if (key == 0) {
            longIDs_[card->CardID()] = card;
        } else {
            Insert(key, card);
        }
    }
}

// An equal key is overwritten, which lets the later card win. The loop ends because the table
// always has an empty slot.
void CardIndex::Insert(std::uint64_t key, Card* card) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = StartOf(key);; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.key == 0 || slot.key == key) {
            slot = {key, card};
            return;
        }
    }
}

Card* CardIndex::Find(const std::string& cardID) const {
    const std::uint64_t key = PackCardID(cardID);
    if (key == 0) {
        const auto it = longIDs_.find(cardID);
        return it == longIDs_.end() ? nullptr : it->second;
    }
    // Without slots, size() - 1 would wrap round and the probe would read outside the vector.
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = StartOf(key);; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.key == key) {
            return slot.card;
        }
        if (slot.key == 0) {
            return nullptr;
        }
    }
}

}  // namespace hearts
