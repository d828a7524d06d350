/*
 * Chooses Hearts cards by sampling: it deals the unseen cards at random in ways that fit what one
 * seat knows, plays each legal card out to the end of the hand in those worlds, and takes the card
 * with the best total. NewHand resets that knowledge; Passed and Observe keep it current and must
 * be told of the pass and then of every card in order, the seat's own included. Choose works on
 * copies in State, a small simulator with its own rules and card habits, so playouts leave the
 * real record alone. Dealing and playouts draw on one random generator.
 */
#include "search_player.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace bench {

namespace {

// A set holds one bit per card; shifting by the deck size and subtracting 1 sets the bits of the
// whole deck.
constexpr CardSet AllCards = (CardSet{1} << (SearchSeats * SuitCards)) - 1;
constexpr CardSet PointCards = SuitMask(HeartsSuit) | Bit(QueenOfSpades);
// All the points of a hand: thirteen hearts at 1 and the queen of spades at 13.
constexpr int MoonScore = 26;

// Takes the lowest set bit, which is the lowest rank only if the cards share a suit. An empty set
// gives the bit width, not a card.
int Lowest(CardSet cards) {
    return std::countr_zero(cards);
}

// The lowest or highest rank among the cards, hearts last among equal ranks
// so a low lead does not hand out points.
int ByRank(CardSet cards, bool highest) {
    int best = -1;
    // rest & (rest - 1) clears the lowest set bit, so the loop visits each card once: 1100 becomes
    // 1000, then 0.
    for (CardSet rest = cards; rest != 0; rest &= rest - 1) {
        const int card = std::countr_zero(rest);
        if (best < 0) {
            best = card;
            continue;
        }
        const int r = RankOf(card), rb = RankOf(best);
        const bool better = highest ? r > rb : r < rb;
        const bool tieBetter = r == rb && SuitOf(best) == HeartsSuit;
        if (better || tieBetter) {
            best = card;
        }
    }
    return best;
}

int Highest(CardSet cards) {
    return ByRank(cards, true);
}

}  // namespace

int CardPoints(int card) {
    if (card == QueenOfSpades) {
        return 13;
    }
    return SuitOf(card) == HeartsSuit ? 1 : 0;
}

// Answers a position in the trick, not a seat; callers add the leader. A card off the led suit
// cannot win, however high. Works on an unfinished trick too.
int TrickWinner(const int* trick, int count) {
    int winner = 0;
    for (int i = 1; i < count; ++i) {
        if (SuitOf(trick[i]) == SuitOf(trick[0]) && RankOf(trick[i]) > RankOf(trick[winner])) {
            winner = i;
        }
    }
    return winner;
}

// One world, played out card by card on bit sets.
struct SearchPlayer::State {
    std::array<CardSet, SearchSeats> hands{};
    std::array<int, SearchSeats> points{};
    std::array<int, SearchSeats> trick{};
    int count = 0;
    int leader = 0;
    int tricks = 0;
    bool broken = false;

    int ToPlay() const { return (leader + count) % SearchSeats; }

    // The cards the seat may play now, as a set. It is empty only when the hand is, so playouts
    // need hands that last through all the tricks.
    CardSet Legal(int seat) const {
        const CardSet hand = hands[static_cast<std::size_t>(seat)];
        if (count == 0) {
            if (tricks == 0 && (hand & Bit(TwoOfClubs)) != 0) {
                return Bit(TwoOfClubs);
            }
            // Hearts may be led once broken, or when the seat holds nothing else.
            const CardSet noHearts = hand & ~SuitMask(HeartsSuit);
            return !broken && noHearts != 0 ? noHearts : hand;
        }
        const CardSet follow = hand & SuitMask(SuitOf(trick[0]));
        if (follow != 0) {
            return follow;
        }
        // Void on the first trick: no point cards, unless the hand has nothing but those.
        const CardSet clean = hand & ~PointCards;
        return tricks == 0 && clean != 0 ? clean : hand;
    }

    // Plays for whichever seat is due. The fourth card closes the trick: the winner becomes leader
    // first, then the points go to that new leader. The old cards stay in the array, and count = 0
    // marks them as stale.
    void Play(int card) {
        const int seat = ToPlay();
        hands[static_cast<std::size_t>(seat)] &= ~Bit(card);
        trick[static_cast<std::size_t>(count++)] = card;
        broken = broken || CardPoints(card) > 0;
        if (count == SearchSeats) {
            int taken = 0;
            for (int c : trick) {
                taken += CardPoints(c);
            }
            leader = (leader + TrickWinner(trick.data(), SearchSeats)) % SearchSeats;
            points[static_cast<std::size_t>(leader)] += taken;
            count = 0;
            ++tricks;
        }
    }

    // The rank to stay under in the trick so far.
    int WinningRank() const {
        return RankOf(trick[static_cast<std::size_t>(TrickWinner(trick.data(), count))]);
    }

    // Duck what can be ducked, dump the queen and the hearts when void.
    int SafeCard(CardSet legal) const {
        if (count == 0) {
            return ByRank(legal, false);
        }
        const int led = SuitOf(trick[0]);
        if ((legal & SuitMask(led)) == 0) {
            if ((legal & Bit(QueenOfSpades)) != 0) {
                return QueenOfSpades;
            }
            const CardSet hearts = legal & SuitMask(HeartsSuit);
            return Highest(hearts != 0 ? hearts : legal);
        }
        const int winning = WinningRank();
        CardSet under = 0;
        for (CardSet rest = legal; rest != 0; rest &= rest - 1) {
            const int card = std::countr_zero(rest);
            if (RankOf(card) < winning) {
                under |= Bit(card);
            }
        }
        // The highest card that still loses gets rid of the most rank for free: against a winning
        // rank of 8, ranks 3, 6 and 11 give 6.
        if (under != 0) {
            return Highest(under);
        }
        // Last to play with nothing under the winner, the seat must take the trick, so it spends
        // its highest card but keeps the queen back if it can.
        if (count == SearchSeats - 1) {
            const CardSet noQueen = legal & ~Bit(QueenOfSpades);
            return Highest(noQueen != 0 ? noQueen : legal);
        }
        // Seats still to play may go higher, so the lowest card has the best chance to lose. All
        // legal cards are of the led suit here, as Lowest needs.
        return Lowest(legal);
    }

    // Win every trick: lead and follow high, throw off what carries no points.
    static int MoonCard(CardSet legal, bool following, int ledSuit) {
        if (following && (legal & SuitMask(ledSuit)) == 0) {
            const CardSet clean = legal & ~PointCards;
            return ByRank(clean != 0 ? clean : legal, false);
        }
        return Highest(legal);
    }

    // A seat that has taken every point so far, other than `seat`.
    int Runner(int seat) const {
        int runner = -1;
        for (int s = 0; s < SearchSeats; ++s) {
            if (points[static_cast<std::size_t>(s)] > 0) {
                if (runner >= 0) {
                    return -1;
                }
                runner = s;
            }
        }
        return runner == seat ? -1 : runner;
    }
};

SearchPlayer::SearchPlayer(int seat, SearchSettings settings)
    : seat_(seat), settings_(settings), rng_(settings.seed) {}

void SearchPlayer::NewHand(CardSet hand) {
    hand_ = hand;
    played_ = 0;
    known_ = {};
    voids_ = {};
    // Every seat starts with a full hand; the generator is not reseeded, so its sequence runs on
    // from hand to hand.
    held_.fill(SuitCards);
    points_ = {};
    trick_.clear();
    leader_ = -1;
    tricks_ = 0;
    heartsBroken_ = false;
}

// Gives each card a danger score and passes the highest. It only reads the hand; Passed makes the
// change.
std::vector<int> SearchPlayer::ChoosePass(int count) const {
    std::array<int, SearchSeats> length{};
    int high = 0;
    for (CardSet rest = hand_; rest != 0; rest &= rest - 1) {
        const int card = std::countr_zero(rest);
        ++length[static_cast<std::size_t>(SuitOf(card))];
        high += RankOf(card) >= 10 ? 1 : 0;
    }
    const int hearts = length[HeartsSuit];
    const bool topHearts = (hand_ & Bit(HeartsSuit * SuitCards + 12)) != 0;
    // A hand worth running for the moon: six or more cards from the top three ranks, at least four
    // hearts and the highest heart among them.
    const bool moon = high >= 6 && hearts >= 4 && topHearts;
    const bool queen = (hand_ & Bit(QueenOfSpades)) != 0;
    const int lowSpades =
        std::popcount(hand_ & SuitMask(SpadesSuit) & ((CardSet{1} << QueenOfSpades) - 1));
    std::vector<std::pair<int, int>> danger;
    for (CardSet rest = hand_; rest != 0; rest &= rest - 1) {
        const int card = std::countr_zero(rest);
        const int rank = RankOf(card);
        const int suit = SuitOf(card);
        int score = 0;
        if (moon) {
            // For the moon the order turns round: low cards go first, so rank 0 scores 52 and rank
            // 12 scores 4, while the -100 keeps hearts back.
            score = (SuitCards - rank) * 4 + (suit == HeartsSuit ? -100 : 0);
        } else if (card == QueenOfSpades) {
            // With four or more lower spades to play before her, the queen can stay; otherwise she
            // scores 100, above every other card.
            score = lowSpades >= 4 ? 5 : 100;
        } else if (suit == SpadesSuit && rank > 10) {
            // Spades above the queen may be forced to capture her. They score 91 or 92, unless
            // three lower spades give cover and the queen is not in this hand.
            score = lowSpades >= 3 && !queen ? rank : 80 + rank;
        } else if (suit == HeartsSuit) {
            score = 10 + rank * 3;
        } else {
            // The extra 15 favours emptying a short suit: its top card scores 36 + 15 = 51, more
            // than the highest heart at 46.
            score = rank * 3 + (length[static_cast<std::size_t>(suit)] <= 3 ? 15 : 0);
        }
        danger.emplace_back(score, card);
    }
    std::sort(danger.begin(), danger.end(), std::greater<>());
    std::vector<int> out;
    for (int i = 0; i < count && i < static_cast<int>(danger.size()); ++i) {
        out.push_back(danger[static_cast<std::size_t>(i)].second);
    }
    return out;
}

void SearchPlayer::Passed(const std::vector<int>& given, int toSeat,
                          const std::vector<int>& received) {
    // The receiver surely holds these until they are played, so Deal can place them there. held_
    // stays as it is, which assumes each seat gets as many cards as it gives.
    for (int card : given) {
        hand_ &= ~Bit(card);
        known_[static_cast<std::size_t>(toSeat)] |= Bit(card);
    }
    for (int card : received) {
        hand_ |= Bit(card);
    }
}

void SearchPlayer::Observe(int seat, int card) {
    if (trick_.empty()) {
        leader_ = seat;
    } else if (SuitOf(card) != SuitOf(trick_.front())) {
        // Not following suit proves the seat is out of the led suit; one bit per suit records it
        // for the rest of the hand.
        voids_[static_cast<std::size_t>(seat)] |= 1 << SuitOf(trick_.front());
    }
    played_ |= Bit(card);
    --held_[static_cast<std::size_t>(seat)];
    if (seat == seat_) {
        hand_ &= ~Bit(card);
    }
    heartsBroken_ = heartsBroken_ || CardPoints(card) > 0;
    trick_.push_back(card);
    if (static_cast<int>(trick_.size()) == SearchSeats) {
        int taken = 0;
        for (int c : trick_) {
            taken += CardPoints(c);
        }
        leader_ = (leader_ + TrickWinner(trick_.data(), SearchSeats)) % SearchSeats;
        points_[static_cast<std::size_t>(leader_)] += taken;
        trick_.clear();
        ++tricks_;
    }
}

SearchPlayer::State SearchPlayer::Current() const {
    State state;
    state.hands[static_cast<std::size_t>(seat_)] = hand_;
    state.points = points_;
    state.count = static_cast<int>(trick_.size());
    std::copy(trick_.begin(), trick_.end(), state.trick.begin());
    // With no card on the table the seat itself is taken to lead, so call this only when it is
    // this seat's turn.
    state.leader = trick_.empty() ? seat_ : leader_;
    state.tricks = tricks_;
    state.broken = heartsBroken_;
    return state;
}

// Deals the unseen cards so each seat gets the count it holds, its known
// cards, and (when asked) nothing of a suit it has shown void in. The most
// constrained cards go first; a seat is picked in proportion to its room.
bool SearchPlayer::Deal(State& state, bool keepVoids) {
    std::array<int, SearchSeats> room{};
    CardSet pool = AllCards & ~hand_ & ~played_;
    for (int s = 0; s < SearchSeats; ++s) {
        if (s == seat_) {
            continue;
        }
        // known_ is never cleared of played cards, so they are masked out here.
        const CardSet known = known_[static_cast<std::size_t>(s)] & ~played_;
        state.hands[static_cast<std::size_t>(s)] = known;
        pool &= ~known;
        room[static_cast<std::size_t>(s)] =
            held_[static_cast<std::size_t>(s)] - std::popcount(known);
    }
    std::vector<std::pair<int, int>> cards;  // (seats it may go to, card)
    for (CardSet rest = pool; rest != 0; rest &= rest - 1) {
        const int card = std::countr_zero(rest);
        int open = 0;
        for (int s = 0; s < SearchSeats; ++s) {
            if (s != seat_ &&
                (!keepVoids || (voids_[static_cast<std::size_t>(s)] >> SuitOf(card) & 1) == 0)) {
                ++open;
            }
        }
        cards.emplace_back(open, card);
    }
    // Shuffling before a stable sort keeps the order random among cards with the same number of
    // open seats.
    std::shuffle(cards.begin(), cards.end(), rng_);
    std::stable_sort(cards.begin(), cards.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [open, card] : cards) {
        int total = 0;
        std::array<int, SearchSeats> weight{};
        for (int s = 0; s < SearchSeats; ++s) {
            const bool allowed =
                s != seat_ &&
                (!keepVoids || (voids_[static_cast<std::size_t>(s)] >> SuitOf(card) & 1) == 0);
            weight[static_cast<std::size_t>(s)] =
                allowed ? std::max(room[static_cast<std::size_t>(s)], 0) : 0;
            total += weight[static_cast<std::size_t>(s)];
        }
        if (total == 0) {
            return false;
        }
        // Walks the weights until the draw fits: with weights 0, 3, 5, 2 a draw of 4 passes seats
        // 0 and 1, leaves 1 and stops at seat 2. A seat of weight 0 is never picked.
        int pick = std::uniform_int_distribution<int>(0, total - 1)(rng_);
        int s = 0;
        while (pick >= weight[static_cast<std::size_t>(s)]) {
            pick -= weight[static_cast<std::size_t>(s)];
            ++s;
        }
        state.hands[static_cast<std::size_t>(s)] |= Bit(card);
        --room[static_cast<std::size_t>(s)];
    }
    return true;
}

std::array<CardSet, SearchSeats> SearchPlayer::SampleWorld() {
    State state = Current();
    bool dealt = false;
    // Random placing can run into a dead end even when a fitting deal exists, hence up to twenty
    // tries.
    for (int attempt = 0; attempt < 20 && !dealt; ++attempt) {
        state = Current();
        dealt = Deal(state, true);
    }
    if (!dealt) {
        // As a last resort the shown voids are ignored, so that the playouts still get a world.
        state = Current();
        Deal(state, false);
    }
    return state.hands;
}

// Expects a non-empty list and this seat's turn. Each legal card is tried in the same sampled
// worlds, so differences between totals come from the card more than from the luck of the deal.
int SearchPlayer::Choose(const std::vector<int>& legal) {
    if (legal.size() == 1) {
        return legal.front();
    }
    // Running for the moon only while no other seat has taken a point.
    bool moonOpen = true;
    for (int s = 0; s < SearchSeats; ++s) {
        moonOpen = moonOpen && (s == seat_ || points_[static_cast<std::size_t>(s)] == 0);
    }
    const int plans = moonOpen ? 2 : 1;
    // Without noise, repeated playouts of one world, card and plan would be identical. So one move
    // in ten is random when there is more than one.
    const double noise = settings_.rolloutsPerWorld > 1 ? 0.1 : 0.0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<double, 2>> total(legal.size(), {0.0, 0.0});
    for (int w = 0; w < settings_.worlds; ++w) {
        const std::array<CardSet, SearchSeats> world = SampleWorld();
        State dealt = Current();
        dealt.hands = world;
        for (std::size_t i = 0; i < legal.size(); ++i) {
            for (int plan = 0; plan < plans; ++plan) {
                for (int r = 0; r < settings_.rolloutsPerWorld; ++r) {
                    State s = dealt;
                    s.Play(legal[i]);
                    while (s.tricks < SuitCards) {
                        const int seat = s.ToPlay();
                        const CardSet options = s.Legal(seat);
                        int card = 0;
                        if (noise > 0.0 && unit(rng_) < noise) {
                            const int n = std::popcount(options);
                            CardSet rest = options;
                            // Clears k low bits to reach a random one of the n options.
                            for (int k = std::uniform_int_distribution<int>(0, n - 1)(rng_); k > 0;
                                 --k) {
                                rest &= rest - 1;
                            }
                            card = std::countr_zero(rest);
                        } else if (seat == seat_ && plan == 1) {
                            // Plan 1 changes only this seat's habits; the others still play safe.
                            card = State::MoonCard(options, s.count > 0, SuitOf(s.trick[0]));
                        } else {
                            card = s.SafeCard(options);
                            // A seat that sees another running with every
                            // point takes a heart off it when it safely can.
                            const int runner = s.Runner(seat);
                            // Ten points is the threshold at which a lone scorer counts as a
                            // threat. The seat then follows suit with its highest card to try to
                            // win the trick.
                            if (runner >= 0 && s.points[static_cast<std::size_t>(runner)] >= 10 &&
                                s.count > 0 && (options & SuitMask(SuitOf(s.trick[0]))) != 0) {
                                card = Highest(options);
                            }
                        }
                        s.Play(card);
                    }
                    std::array<int, SearchSeats> score = s.points;
                    for (int m = 0; m < SearchSeats; ++m) {
                        // A seat with all 26 points scores 0 and the others 26 each.
                        if (score[static_cast<std::size_t>(m)] == MoonScore) {
                            for (int o = 0; o < SearchSeats; ++o) {
                                score[static_cast<std::size_t>(o)] = o == m ? 0 : MoonScore;
                            }
                            break;
                        }
                    }
                    double others = 0.0;
                    for (int o = 0; o < SearchSeats; ++o) {
                        others += o == seat_ ? 0.0 : score[static_cast<std::size_t>(o)];
                    }
                    // Own score minus the average of the others, lower being better. Taking 5 of
                    // the 26 points gives 5 - 21/3 = -2, a moon of one's own 0 - 78/3 = -26.
                    total[i][static_cast<std::size_t>(plan)] +=
                        score[static_cast<std::size_t>(seat_)] - others / (SearchSeats - 1);
                }
            }
        }
    }
    std::size_t best = 0;
    double bestValue = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < legal.size(); ++i) {
        for (int plan = 0; plan < plans; ++plan) {
            // Each card and plan had equally many playouts, so plain sums compare fairly. A card
            // counts by its better plan, and on a tie the earlier one stays.
            if (total[i][static_cast<std::size_t>(plan)] < bestValue) {
                bestValue = total[i][static_cast<std::size_t>(plan)];
                best = i;
            }
        }
    }
    return legal[best];
}

}  // namespace bench
