#pragma once
// A sparring seat for the strength benchmark, never part of the game: it
// deals the cards it cannot see into many worlds that agree with everything
// it has seen (its own pass, the cards it received, the suits each seat has
// shown void in), plays each legal card out in every world with a fast
// rollout policy, and takes the card with the best average. In each world it
// also tries playing for the moon, so it shoots when its cards allow.
//
// Cards are numbered suit * 13 + rank: clubs 0, diamonds 1, hearts 2,
// spades 3; rank 0 is the two, 12 the ace. Standard rules: the two of clubs
// leads, no points on the first trick while a seat can help it, hearts are
// led once any point card has fallen, the queen of spades is 13 points and
// taking all 26 gives the other seats 26 each.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

using CardSet = std::uint64_t;

inline constexpr int SearchSeats = 4;
inline constexpr int SuitCards = 13;
inline constexpr int ClubsSuit = 0;
inline constexpr int HeartsSuit = 2;
inline constexpr int SpadesSuit = 3;
inline constexpr int TwoOfClubs = 0;
inline constexpr int QueenOfSpades = SpadesSuit * SuitCards + 10;

inline constexpr int SuitOf(int card) {
    return card / SuitCards;
}
inline constexpr int RankOf(int card) {
    return card % SuitCards;
}
inline constexpr CardSet Bit(int card) {
    return CardSet{1} << card;
}
inline constexpr CardSet SuitMask(int suit) {
    return CardSet{0x1fff} << (suit * SuitCards);
}
int CardPoints(int card);

struct SearchSettings {
    // Worlds dealt for each decision, and rollouts of each card in each.
    int worlds = 40;
    int rolloutsPerWorld = 1;
    std::uint32_t seed = 1;
};

class SearchPlayer {
public:
    SearchPlayer(int seat, SearchSettings settings);

    // The start of a hand with these 13 cards.
    void NewHand(CardSet hand);
    // Its own passing rule: the cards most likely to cost it points, unless
    // the hand is strong enough to run for the moon, when it keeps its high
    // cards and passes its lowest.
    std::vector<int> ChoosePass(int count) const;
    // The pass as it went: what it gave and to whom, what it received.
    void Passed(const std::vector<int>& given, int toSeat, const std::vector<int>& received);
    // Every card played at the table, its own included, in order.
    void Observe(int seat, int card);
    // Its card among the legal ones (the table's rules decide those).
    int Choose(const std::vector<int>& legal);

    CardSet Hand() const { return hand_; }
    // The cards each other seat may still hold in a world consistent with
    // what it has seen; exposed so a world can be checked.
    std::array<CardSet, SearchSeats> SampleWorld();
    int Seat() const { return seat_; }

private:
    struct State;
    State Current() const;
    bool Deal(State& state, bool keepVoids);

    int seat_;
    SearchSettings settings_;
    std::mt19937 rng_;
    CardSet hand_ = 0;
    CardSet played_ = 0;
    std::array<CardSet, SearchSeats> known_{};
    std::array<int, SearchSeats> voids_{};
    std::array<int, SearchSeats> held_{};
    std::array<int, SearchSeats> points_{};
    std::vector<int> trick_;
    int leader_ = -1;
    int tricks_ = 0;
    bool heartsBroken_ = false;
};

// The winner's offset from the leader of four cards led by trick[0].
int TrickWinner(const int* trick, int count);

}  // namespace bench
