#pragma once
// The game's cards by id. Every deal, pass, play and knowledge update looks
// its cards up by id, and an id is two or three characters: it is packed
// into one word and found by open addressing, where a string hash would read
// and hash the characters of every lookup.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace hearts {

class Card;

// An id of up to seven characters as one word, its length in the top byte so
// that it is never 0; 0 for a longer id.
// Inline: the knowledge model packs ids in its own lookups too.
inline std::uint64_t PackCardID(const std::string& cardID) {
    if (cardID.size() > 7) {
        return 0;
    }
    std::uint64_t key = static_cast<std::uint64_t>(cardID.size() + 1) << 56;
    for (std::size_t i = 0; i < cardID.size(); ++i) {
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(cardID[i])) << (8 * i);
    }
    return key;
}

class CardIndex {
public:
    // In place of what was indexed: null cards are left out, and of cards
    // that share an id the later one is found.
    void Assign(const std::vector<Card*>& cards);
    void Clear();
    // Null for an id of no card.
    Card* Find(const std::string& cardID) const;

private:
    struct Slot {
        std::uint64_t key = 0;  // 0: empty
        Card* card = nullptr;
    };

    std::size_t StartOf(std::uint64_t key) const;
    void Insert(std::uint64_t key, Card* card);

    // At most half full, so a search meets an empty slot soon.
    std::vector<Slot> slots_;  // ids PackCardID cannot pack are in longIDs_
    unsigned shift_ = 60;      // 64 - log2(slots_.size())
    std::unordered_map<std::string, Card*> longIDs_;
};

}  // namespace hearts
