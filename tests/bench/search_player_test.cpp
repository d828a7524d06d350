/*
 * Plays whole four-seat hands of Hearts with search players and checks what they play, pass and
 * imagine. Cards are the numbers 0 to 51 and a hand is a set of bits, one per card, so small
 * helpers turn lists into sets and back. PlayOut gives each seat its own cards, asks it in turn
 * for a legal card and tells all four what was played. The last two tests talk to one player
 * directly, calling NewHand before anything else.
 */
#include "search_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <vector>

namespace {

using bench::Bit;
using bench::CardSet;
using bench::SearchPlayer;
using bench::SearchSeats;
using bench::SuitCards;
using bench::SuitMask;

// Each suit takes a block of SuitCards numbers, with the two at rank 0 and the ace at rank 12, so
// the queen of spades is 3 * 13 + 10 = 49.
constexpr int Card(int suit, int rank) {
    return suit * SuitCards + rank;
}
constexpr int Clubs = 0, Diamonds = 1, Hearts = 2, Spades = 3;

CardSet SetOf(const std::vector<int>& cards) {
    CardSet set = 0;
    for (int c : cards) {
        set |= Bit(c);
    }
    return set;
}

std::vector<int> Cards(CardSet set) {
    std::vector<int> out;
    // Clearing the lowest set bit each round ends the loop and gives the cards in rising order:
    // 0b1010 yields 1, then 3.
    for (; set != 0; set &= set - 1) {
        out.push_back(std::countr_zero(set));
    }
    return out;
}

// Standard legal cards, as the table's rules give them to the seat.
std::vector<int> Legal(CardSet hand, const std::vector<int>& trick, int tricks, bool broken) {
    if (trick.empty()) {
        if (tricks == 0 && (hand & Bit(0)) != 0) {
            return {0};
        }
        const CardSet noHearts = hand & ~SuitMask(Hearts);
        return Cards(!broken && noHearts != 0 ? noHearts : hand);
    }
    const CardSet follow = hand & SuitMask(bench::SuitOf(trick.front()));
    if (follow != 0) {
        return Cards(follow);
    }
    const CardSet clean = hand & ~SuitMask(Hearts) & ~Bit(bench::QueenOfSpades);
    // A seat void in the suit led may throw anything, except that the first trick takes no heart
    // or queen of spades while another card is left.
    return Cards(tricks == 0 && clean != 0 ? clean : hand);
}

// A whole hand with four search seats; answers each seat's points and
// checks every choice is legal on the way.
std::array<int, SearchSeats> PlayOut(const std::array<CardSet, SearchSeats>& dealt, int worlds) {
    std::vector<SearchPlayer> seats;
    for (int s = 0; s < SearchSeats; ++s) {
        seats.emplace_back(s, bench::SearchSettings{worlds, 1, static_cast<std::uint32_t>(s + 1)});
        seats.back().NewHand(dealt[static_cast<std::size_t>(s)]);
    }
    std::array<CardSet, SearchSeats> hands = dealt;
    std::array<int, SearchSeats> points{};
    int leader = 0;
    // Some seat must hold card 0, the two of clubs, or this search would run past the last seat.
    while ((hands[static_cast<std::size_t>(leader)] & Bit(0)) == 0) {
        ++leader;
    }
    bool broken = false;
    for (int trick = 0; trick < SuitCards; ++trick) {
        std::vector<int> played;
        for (int step = 0; step < SearchSeats; ++step) {
            const int seat = (leader + step) % SearchSeats;
            const auto legal = Legal(hands[static_cast<std::size_t>(seat)], played, trick, broken);
            const int card = seats[static_cast<std::size_t>(seat)].Choose(legal);
            EXPECT_NE(std::find(legal.begin(), legal.end(), card), legal.end()) << "seat " << seat;
            hands[static_cast<std::size_t>(seat)] &= ~Bit(card);
            broken = broken || bench::CardPoints(card) > 0;
            played.push_back(card);
            for (auto& s : seats) {
                s.Observe(seat, card);
            }
        }
        int taken = 0;
        for (int c : played) {
            taken += bench::CardPoints(c);
        }
        // TrickWinner answers a place in playing order, not a seat: with leader 2 and place 3 the
        // trick goes to seat (2 + 3) % 4 = 1, which also leads next.
        leader = (leader + bench::TrickWinner(played.data(), SearchSeats)) % SearchSeats;
        points[static_cast<std::size_t>(leader)] += taken;
    }
    return points;
}

// The total holds for any deal, so the result does not hang on how the library's shuffle orders
// the deck for this seed.
TEST(SearchPlayer, PlaysRandomDealsLegallyAndScoresAllPoints) {
    std::mt19937 rng(11);
    for (int deal = 0; deal < 3; ++deal) {
        std::vector<int> deck(52);
        for (int i = 0; i < 52; ++i) {
            deck[static_cast<std::size_t>(i)] = i;
        }
        std::shuffle(deck.begin(), deck.end(), rng);
        std::array<CardSet, SearchSeats> dealt{};
        for (int i = 0; i < 52; ++i) {
            dealt[static_cast<std::size_t>(i % 4)] |= Bit(deck[static_cast<std::size_t>(i)]);
        }
        const auto points = PlayOut(dealt, 8);
        int total = 0;
        for (int p : points) {
            total += p;
        }
        EXPECT_EQ(total, 26);
    }
}

// The top eight hearts and the two, the top spades and the ace of clubs,
// with the other hearts spread thin: leading the hearts from the top takes
// every trick, while leading the two as a safe card gives a trick away.
TEST(SearchPlayer, ShootsTheMoonWhenItsHandAllows) {
    std::vector<int> moon = {Card(Hearts, 0), Card(Spades, 12), Card(Spades, 11), Card(Spades, 10),
                             Card(Clubs, 12)};
    for (int r = 5; r < SuitCards; ++r) {
        moon.push_back(Card(Hearts, r));
    }
    std::array<CardSet, SearchSeats> dealt{};
    dealt[1] = SetOf(moon);
    // The complement also sets the bits above card 51, so the mask drops them before they become
    // cards.
    CardSet rest = ~dealt[1] & ((CardSet{1} << 52) - 1);
    int seat = 0;
    // Rising order fills one seat at a time: seat 0 gets the clubs below the ace and one diamond,
    // seat 2 the other diamonds and one heart, seat 3 three hearts and ten spades. Seat 0
    // therefore opens with the two of clubs, and seat 1's lone ace takes the lead.
    for (int c : Cards(rest)) {
        if (seat == 1) {
            ++seat;
        }
        dealt[static_cast<std::size_t>(seat)] |= Bit(c);
        if (std::popcount(dealt[static_cast<std::size_t>(seat)]) == SuitCards) {
            ++seat;
        }
    }
    const auto points = PlayOut(dealt, 16);
    EXPECT_EQ(points[1], 26);
}

TEST(SearchPlayer, PassesItsDangerUnlessRunningForTheMoon) {
    SearchPlayer player(0, {});
    player.NewHand(
        SetOf({Card(Spades, 10), Card(Spades, 12), Card(Hearts, 11), Card(Clubs, 0), Card(Clubs, 1),
               Card(Clubs, 2), Card(Clubs, 3), Card(Diamonds, 0), Card(Diamonds, 1),
               Card(Diamonds, 2), Card(Diamonds, 3), Card(Diamonds, 4), Card(Spades, 1)}));
    const auto pass = player.ChoosePass(3);
    EXPECT_EQ(SetOf(pass), SetOf({Card(Spades, 10), Card(Spades, 12), Card(Hearts, 11)}));
}

// A world never gives a seat a suit it showed void in, keeps the cards this
// seat passed with their receiver, and deals each seat the count it holds.
TEST(SearchPlayer, SampledWorldsAgreeWithPassesAndVoids) {
    // Dealing by c % 4 gives seat 0 exactly three spades, 40, 44 and 48, which the pass below
    // needs. The clubs it receives, 3, 7 and 11, come from seat 3.
    std::array<CardSet, SearchSeats> dealt{};
    for (int c = 0; c < 52; ++c) {
        dealt[static_cast<std::size_t>(c % 4)] |= Bit(c);
    }
    SearchPlayer player(0, {});
    player.NewHand(dealt[0]);
    const std::vector<int> given = Cards(dealt[0] & SuitMask(Spades));
    const std::vector<int> kept(given.begin(), given.begin() + 3);
    player.Passed(kept, 1, {Card(Clubs, 3), Card(Clubs, 7), Card(Clubs, 11)});
    // Seat 3 leads a diamond; seat 2 throws a heart on it: void in diamonds.
    player.Observe(3, Card(Diamonds, 2));
    player.Observe(0, Card(Diamonds, 3));
    player.Observe(1, Card(Diamonds, 4));
    player.Observe(2, Card(Hearts, 0));
    for (int w = 0; w < 30; ++w) {
        const auto world = player.SampleWorld();
        EXPECT_EQ(world[2] & SuitMask(Diamonds), 0u);
        EXPECT_EQ(world[1] & SetOf(kept), SetOf(kept));
        // Thirteen cards less the one each seat has played.
        EXPECT_EQ(std::popcount(world[1]), 12);
        EXPECT_EQ(std::popcount(world[2]), 12);
        EXPECT_EQ(std::popcount(world[3]), 12);
        EXPECT_EQ((world[1] | world[2] | world[3]) & player.Hand(), 0u);
    }
}

}  // namespace
