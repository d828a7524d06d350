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

    // An id of up to seven characters with its length in the top byte, so
    // never 0; 0 for a longer id (kept in longIDs_).
    static std::uint64_t Pack(const std::string& cardID);
    std::size_t StartOf(std::uint64_t key) const;
    void Insert(std::uint64_t key, Card* card);

    // At most half full, so a search meets an empty slot soon.
    std::vector<Slot> slots_;
    unsigned shift_ = 60;  // 64 - log2(slots_.size())
    std::unordered_map<std::string, Card*> longIDs_;
};

}  // namespace hearts
