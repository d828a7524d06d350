/*
 * Measures how many Hearts points one seat gives away, by playing whole matches between that seat
 * (seat 0) and three sparring seats. PlayIn splits the deals among forked processes, or calls Play
 * directly for a single worker; Play plays a deal once for each rotation of its hands, and
 * PlayHand runs the pass and the tricks. As cards fall, the level's knowledge model and the
 * searching seats must both be told of them in playing order, since later choices rest on that.
 * Raw sums travel back through pipes and are joined with Add, after which Summarize turns them
 * into averages and an interval, and the print functions show them.
 */
#include "strength_match.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "hand_table.h"
#include "heuristic_player.h"
#include "level_player.h"

namespace bench {

using hearts::Card;
using Clock = std::chrono::steady_clock;

// Holds one table and the state of one match at a time. Play resets what belongs to a match
// (search_, the times and decision counts), and PlayHand resets what belongs to a hand (model_,
// trace_).
class StrengthMatch::Impl {
public:
    // Builds the two-way map between the table's card pointers and the card numbers that
    // SearchPlayer uses. An early return leaves mapped_ false, so Ready reports the failure.
    explicit Impl(std::shared_ptr<hearts::AIData> data) : bare_(7u), data_(std::move(data)) {
        if (!bare_.Ready()) {
            return;
        }
        HandTable& t = bare_.Table();
        heuristic_ = std::make_unique<HeuristicPlayer>(*t.rules);
        // The place of a letter in this string is the suit number, so the order must match
        // ClubsSuit 0, HeartsSuit 2 and SpadesSuit 3.
        const std::string suits = "CDHS";
        for (Card* card : t.deck) {
            const auto suit = suits.find(card->GetCardData()->Suit()->ID());
            const int rank = t.rules->GetRankValue(card->GetCardData()->Rank());
            if (suit == std::string::npos || rank < 0 || rank >= SuitCards) {
                return;
            }
            // A spade of rank value 10 becomes 3 * 13 + 10 = 49, which is QueenOfSpades.
            const int index = static_cast<int>(suit) * SuitCards + rank;
            byIndex_[static_cast<std::size_t>(index)] = card;
            index_[card] = index;
        }
        // The map counts distinct card pointers, so a deck with too few cards leaves the player
        // not ready.
        mapped_ = index_.size() == static_cast<std::size_t>(Seats * HandSize);
    }

    // heuristic_ stays null when the table was not ready, so the table needs no second test here.
    bool Ready() const { return heuristic_ != nullptr && mapped_ && data_ != nullptr; }
    void SetData(std::shared_ptr<hearts::AIData> data) { data_ = std::move(data); }

    // Plays the whole series in this process; Ready must be true first. If the level's systems
    // cannot be had, or there are no deals, the result comes back with zero hands.
    MatchResult Play(int level, Sparring sparring, const SearchSettings& settings,
                     const std::vector<int>& deals) {
        MatchResult out;
        out.level = level;
        // In a yardstick match seat 0 is itself a SearchPlayer, so the reasoning and reward
        // systems are neither loaded nor required.
        yardstick_ = level == YardstickLevel;
        if (!yardstick_) {
            reasoning_ = data_->GetAIReasoningSystem(level, "default");
            reward_ = data_->GetAIRewardSystem(level, "default");
        }
        if ((!yardstick_ && (!reasoning_ || !reward_)) || deals.empty()) {
            return out;
        }
        sparring_ = sparring;
        search_.clear();
        for (int seat = 0; seat < Seats; ++seat) {
            SearchSettings own = settings;
            // Gives the seats different random streams: with seed 1 the seats get 7919, 7920, 7921
            // and 7922. Neighbouring base seeds lie 7919 apart, so their seats do not share seeds.
            own.seed = settings.seed * 7919u + static_cast<std::uint32_t>(seat);
            search_.emplace_back(seat, own);
        }
        // These totals live in members because Choose adds to them, so they must be cleared before
        // a new match.
        levelTime_ = sparringTime_ = 0.0;
        levelDecisions_ = sparringDecisions_ = 0;
        for (int deal : deals) {
            const auto hands = bare_.Deal(deal);
            // The second remainder keeps the direction in range for negative deal numbers: with
            // four seats, -1 gives (-1 + 4) % 4 = 3.
            const int direction = ((deal % Seats) + Seats) % Seats;
            double dealPoints = 0.0;
            for (int rotation = 0; rotation < Seats; ++rotation) {
                std::array<std::vector<Card*>, Seats> seated;
                for (int seat = 0; seat < Seats; ++seat) {
                    // With rotation 1, seat 0 holds hand 1 and seat 3 holds hand 0. Over the full
                    // set of rotations seat 0 plays each hand of the deal once, with the same
                    // neighbours' hands around it, which evens out the luck of the cards.
                    seated[static_cast<std::size_t>(seat)] =
                        hands[static_cast<std::size_t>((seat + rotation) % Seats)];
                }
                const auto points = PlayHand(seated, direction, out);
                dealPoints += points[0];
                for (int seat = 1; seat < Seats; ++seat) {
                    out.opponentTotal += points[static_cast<std::size_t>(seat)];
                }
                ++out.hands;
            }
            // One sample is kept per deal and not per hand. The rotations share the same cards and
            // so are not independent; counting them singly would make the interval in Summarize
            // too narrow.
            out.dealMeans.push_back(dealPoints / Seats);
        }
        out.levelMsTotal = levelTime_;
        out.sparringMsTotal = sparringTime_;
        out.levelDecisions = levelDecisions_;
        out.sparringDecisions = sparringDecisions_;
        out.Summarize();
        return out;
    }

private:
    static constexpr int LevelSeat = 0;

    // Tells which seats have a live entry in search_. Those seats must get NewHand, Passed and
    // Observe, or their picture of the hand falls behind the table.
    bool Searches(int seat) const {
        return seat == LevelSeat ? yardstick_ : sparring_ == Sparring::Search;
    }

    // What one hand tells the moon diagnosis; joined into the match's
    // counts once the hand's outcome is known.
    struct HandTrace {
        // Both trick fields use -1 for "did not happen", because 0 is a real trick.
        int preventTrick = -1;
        int shooterCardsAtPrevent = 0;
        int firstPointTrick = -1;
        bool shootInPlay = false;
        // These three arrays are indexed by StrategyIndex.
        std::array<int, 3> plays{};
        std::array<int, 3> chances{};
        std::array<int, 3> missed{};
    };

    // Only seat 0 has a knowledge model. The pointer is borrowed from model_ and is good until
    // PlayHand replaces it for the next hand.
    std::vector<hearts::KnowledgeRepresentationModel*> Models() const { return {model_.get()}; }

    // The map lookup throws for a card that is not in the deck, so a foreign pointer cannot turn
    // into a wrong bit.
    CardSet ToSet(const std::vector<Card*>& cards) const {
        CardSet set = 0;
        for (Card* card : cards) {
            set |= Bit(index_.at(card));
        }
        return set;
    }

    std::vector<int> ToIndices(const std::vector<Card*>& cards) const {
        std::vector<int> out;
        for (Card* card : cards) {
            out.push_back(index_.at(card));
        }
        return out;
    }

    static double Millis(Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    }

    // Plays one hand from deal to score and returns the points by seat. The counts for the match
    // go straight into out, while the moon diagnosis is gathered in trace_ and joined at the end,
    // since its split depends on whether a moon was shot.
    std::array<int, Seats> PlayHand(const std::array<std::vector<Card*>, Seats>& hands,
                                    int direction, MatchResult& out) {
        HandTable& t = bare_.Table();
        t.NewHand(hands);
        bare_.SetTrick(0);
        model_ = std::make_unique<hearts::KnowledgeRepresentationModel>(LevelSeat, Seats);
        // The model has to learn the dealt hands before Pass, which reports the moved cards to it
        // as a change to them.
        hearts::KnowledgeUpdater::CardsDealt(Models(), t, t.HandIDs());
        for (int seat = 0; seat < Seats; ++seat) {
            if (Searches(seat)) {
                search_[static_cast<std::size_t>(seat)].NewHand(
                    ToSet(t.hands[static_cast<std::size_t>(seat)]));
            }
        }
        trace_ = HandTrace{};
        // The last direction is the hold hand: no cards are passed, and no choice at the pass is
        // counted.
        if (direction != Seats - 1) {
            Pass(direction, out);
            // Read directly after the pass, before a play can change the current strategy.
            if (!yardstick_ && reasoning_->CurrentStrategy().StrategyType() ==
                                   hearts::AIStrategyType::ShootTheMoon) {
                ++out.diagnosis.shootAtPass;
            }
        }
        // Asked after the pass, because the pass can move the two of clubs, which leads.
        int leader = t.StartingSeat();
        bool underWay = false;
        bool levelTookAfter = false;
        for (int trick = 0; trick < HandSize; ++trick) {
            bare_.SetTrick(trick);
            for (int step = 0; step < Seats; ++step) {
                const int seat = (leader + step) % Seats;
                Card* card = Choose(seat, out);
                const bool brokeHearts = t.Play(seat, card);
                hearts::KnowledgeUpdater::CardPlayed(Models(), t, seat, card->CardID(),
                                                     brokeHearts);
                // Every searching seat is told of the card, including the one that played it, as
                // Observe expects.
                for (int s = 0; s < Seats; ++s) {
                    if (Searches(s)) {
                        search_[static_cast<std::size_t>(s)].Observe(seat, index_.at(card));
                    }
                }
            }
            // Taken before EndTrick, so that the points won in this trick show up as a difference.
            const int levelBefore = t.points[LevelSeat];
            const bool pointsBefore =
                std::any_of(t.points.begin(), t.points.end(), [](int p) { return p > 0; });
            leader = t.EndTrick(leader);
            if (!pointsBefore && trace_.firstPointTrick < 0 &&
                std::any_of(t.points.begin(), t.points.end(), [](int p) { return p > 0; })) {
                // The first trick in which any seat took points. PrintDiagnosis calls it the
                // shooter's, which holds because Diagnose uses it only for moons, where one seat
                // took all the points.
                trace_.firstPointTrick = trick;
            }
            // Tested before underWay is updated, so the trick that first makes a moon look likely
            // cannot also count as the one that stopped it.
            if (underWay && t.points[LevelSeat] > levelBefore) {
                levelTookAfter = true;
            }
            if (!underWay) {
                int holders = 0, total = 0, holder = -1;
                for (int s = 0; s < Seats; ++s) {
                    if (t.points[static_cast<std::size_t>(s)] > 0) {
                        ++holders;
                        holder = s;
                        total += t.points[static_cast<std::size_t>(s)];
                    }
                }
                // A moon counts as under way once a single sparring seat holds all the points so
                // far and has at least 10. The queen alone (13) is enough, nine hearts are not,
                // and 12 points beside another seat's 1 are not. Once set, it stays set for the
                // hand.
                underWay = holders == 1 && holder != LevelSeat && total >= 10;
            }
        }
        std::vector<std::vector<Card*>> piles(t.won.begin(), t.won.end());
        // The returned scores come from the rules' scoring of the won piles, while the moon tests
        // read the table's own points per seat.
        const std::vector<int> scored = t.rules->GetPointsForRound(piles);
        const bool moon = hearts::HeartsRules::HasMoonBeenShot(
            std::vector<int>(t.points.begin(), t.points.end()));
        if (moon) {
            if (t.points[LevelSeat] == hearts::HeartsRules::ShootTheMoonScore) {
                ++out.moonsShot;
            } else {
                ++out.moonsAgainst;
            }
        }
        if (!yardstick_) {
            Diagnose(moon && t.points[LevelSeat] != hearts::HeartsRules::ShootTheMoonScore,
                     out.diagnosis);
        }
        if (underWay) {
            ++out.moonsUnderWay;
            // Counts as stopped only if seat 0 took points after the moon was under way. A moon
            // broken by another sparring seat alone adds to moonsUnderWay but not here.
            if (!moon && levelTookAfter) {
                ++out.moonsStopped;
            }
        }
        std::array<int, Seats> result{};
        std::copy_n(scored.begin(), std::min<std::size_t>(scored.size(), Seats), result.begin());
        return result;
    }

    // Lets all seats choose before any card moves, so no choice can depend on cards received. Then
    // the table makes the exchange, and the model and the searching seats are told of it.
    void Pass(int direction, MatchResult& out) {
        HandTable& t = bare_.Table();
        const int count = t.rules->PassCardCount();
        std::array<std::vector<Card*>, Seats> passing;
        for (int seat = 0; seat < Seats; ++seat) {
            auto& hand = t.hands[static_cast<std::size_t>(seat)];
            std::vector<Card*> cards;
            if (seat == LevelSeat && !yardstick_) {
                cards = Level().Pass(t, seat, count, out.fallbacks);
            } else if (Searches(seat)) {
                for (int index : search_[static_cast<std::size_t>(seat)].ChoosePass(count)) {
                    cards.push_back(byIndex_[static_cast<std::size_t>(index)]);
                }
            } else {
                cards = heuristic_->Pass(hand, count);
            }
            passing[static_cast<std::size_t>(seat)] = std::move(cards);
        }
        const auto passes = t.Pass(direction, passing);
        hearts::KnowledgeUpdater::CardsPassed(Models(), t, passes);
        for (int seat = 0; seat < Seats; ++seat) {
            if (Searches(seat)) {
                std::vector<int> received;
                for (const auto& pass : passes) {
                    if (pass.toPlayerID == seat) {
                        for (const std::string& id : pass.cardIDs) {
                            received.push_back(index_.at(t.CardByID(id)));
                        }
                    }
                }
                // Relies on the table returning the passes in order of the giving seat.
                const auto& given = passes[static_cast<std::size_t>(seat)];
                search_[static_cast<std::size_t>(seat)].Passed(
                    ToIndices(passing[static_cast<std::size_t>(seat)]), given.toPlayerID, received);
            }
        }
    }

    // Picks a legal card for the seat by whichever player sits there. Heuristic sparring plays are
    // not timed or counted, so the sparring averages describe search decisions alone.
    Card* Choose(int seat, MatchResult& out) {
        HandTable& t = bare_.Table();
        const auto& hand = t.hands[static_cast<std::size_t>(seat)];
        const std::vector<Card*> valid = t.rules->GetValidChoices(
            hand, t.LeadCard(), t.IsFirstTrick(), t.IsHeartsBroken(), seat);
        // Started after the legal cards are found, so that work is not charged to the player.
        const auto start = Clock::now();
        if (seat == LevelSeat && yardstick_) {
            const int index = search_[static_cast<std::size_t>(seat)].Choose(ToIndices(valid));
            levelTime_ += Millis(start);
            ++levelDecisions_;
            return byIndex_[static_cast<std::size_t>(index)];
        }
        if (seat != LevelSeat) {
            if (sparring_ == Sparring::Heuristic) {
                return heuristic_->Play(t, valid, seat);
            }
            const int index = search_[static_cast<std::size_t>(seat)].Choose(ToIndices(valid));
            sparringTime_ += Millis(start);
            ++sparringDecisions_;
            return byIndex_[static_cast<std::size_t>(index)];
        }
        Card* card = Level().Play(t, valid, seat, out.fallbacks);
        levelTime_ += Millis(start);
        ++levelDecisions_;
        // Runs after the clock is read, so the diagnosis does not add to the level's time, and
        // after the play, so it sees the strategy behind this card.
        Trace(valid, card);
        return card;
    }

    static int StrategyIndex(hearts::AIStrategyType type) {
        // Keeps the value inside the three-element counters. The names in PrintDiagnosis must
        // follow the same order.
        return std::clamp(static_cast<int>(type), 0, 2);
    }

    // The level's strategy for this play, and whether, playing last to a
    // trick with points while one sparring seat alone holds points, it let
    // a trick go that one of its cards would have taken.
    void Trace(const std::vector<Card*>& valid, Card* chosen) {
        HandTable& t = bare_.Table();
        const auto type = reasoning_->CurrentStrategy().StrategyType();
        const int strategy = StrategyIndex(type);
        ++trace_.plays[static_cast<std::size_t>(strategy)];
        int holders = 0, holder = -1;
        for (int s = 0; s < Seats; ++s) {
            if (t.points[static_cast<std::size_t>(s)] > 0) {
                ++holders;
                holder = s;
            }
        }
        // Only the first choice of prevent in a hand is kept. The point cards are counted at that
        // moment, and are 0 when nobody holds points yet.
        if (type == hearts::AIStrategyType::PreventShootTheMoon && trace_.preventTrick < 0) {
            trace_.preventTrick = t.trick;
            trace_.shooterCardsAtPrevent =
                holder >= 0
                    ? t.rules->GetNumberOfPointCards(t.won[static_cast<std::size_t>(holder)])
                    : 0;
        }
        // Trick 0 is left out, so a shoot strategy seen only there does not count as shooting
        // during the play.
        if (type == hearts::AIStrategyType::ShootTheMoon && t.trick > 0) {
            trace_.shootInPlay = true;
        }
        // Gathers the cards in playing order from the leader, so a card's place in the list is its
        // offset from the leader.
        std::vector<Card*> trick;
        for (int step = 0; step < Seats - 1; ++step) {
            const auto& cards = t.played[static_cast<std::size_t>((t.leadSeat + step) % Seats)];
            trick.insert(trick.end(), cards.begin(), cards.end());
        }
        // Three cards on the table mean that seat 0 plays last and knows for certain which cards
        // win.
        const bool last = t.leadSeat >= 0 && trick.size() == Seats - 1;
        if (!last || holders != 1 || holder == LevelSeat) {
            return;
        }
        // The added card sits at offset 3, so a winner of 3 means it takes the trick. The trick
        // must also hold points, since winning an empty one does not spoil a moon.
        const auto takes = [&](Card* card) {
            std::vector<Card*> full = trick;
            full.push_back(card);
            return t.rules->GetTrickWinner(full, full.front()) == Seats - 1 &&
                   t.rules->GetPointsForTrick(full) > 0;
        };
        // With no legal card that wins, letting the trick go was forced and is not a chance.
        if (std::none_of(valid.begin(), valid.end(), takes)) {
            return;
        }
        ++trace_.chances[static_cast<std::size_t>(strategy)];
        if (!takes(chosen)) {
            ++trace_.missed[static_cast<std::size_t>(strategy)];
        }
    }

    // Adds one finished hand to the match's counts. Chances and misses go in twice when a sparring
    // seat shot the moon: once in the totals and once in the "Shot" counts, so the latter are a
    // part of the former.
    void Diagnose(bool moonAgainst, MoonDiagnosis& d) const {
        for (std::size_t i = 0; i < 3; ++i) {
            d.plays[i] += trace_.plays[i];
            d.lastSeatChances[i] += trace_.chances[i];
            d.lastSeatMissed[i] += trace_.missed[i];
            if (moonAgainst) {
                d.lastSeatChancesShot[i] += trace_.chances[i];
                d.lastSeatMissedShot[i] += trace_.missed[i];
            }
        }
        d.shootInPlay += trace_.shootInPlay ? 1 : 0;
        if (trace_.preventTrick >= 0) {
            ++d.preventHands;
            d.preventHandsShot += moonAgainst ? 1 : 0;
        }
        if (!moonAgainst) {
            return;
        }
        // Hands where prevent was not chosen get a slot of their own, so this row adds up to the
        // number of moons against.
        const int at = trace_.preventTrick < 0 ? MoonDiagnosis::Never : trace_.preventTrick;
        ++d.againstByPreventTrick[static_cast<std::size_t>(at)];
        if (trace_.preventTrick >= 0) {
            // 14 is the most a seat can hold: thirteen hearts and the queen of spades.
            ++d.againstByShooterCards[static_cast<std::size_t>(
                std::clamp(trace_.shooterCardsAtPrevent, 0, 14))];
        }
        if (trace_.firstPointTrick >= 0) {
            ++d.againstByFirstPointTrick[static_cast<std::size_t>(trace_.firstPointTrick)];
        }
    }

    // Made afresh at each use, so it refers to the current hand's model_. Not for yardstick
    // matches, where the reasoning and reward systems are not loaded.
    LevelPlayer Level() { return {*model_, *reasoning_, *reward_, *heuristic_}; }

    // Declared first and so destroyed last: heuristic_ is built on this table's rules, and the
    // card maps point into its deck.
    BareTable bare_;
    std::shared_ptr<hearts::AIData> data_;
    std::unique_ptr<HeuristicPlayer> heuristic_;
    std::array<Card*, Seats * HandSize> byIndex_{};
    std::map<const Card*, int> index_;
    bool mapped_ = false;
    Sparring sparring_ = Sparring::Heuristic;
    bool yardstick_ = false;
    std::vector<SearchPlayer> search_;
    std::unique_ptr<hearts::KnowledgeRepresentationModel> model_;
    std::shared_ptr<hearts::AIReasoningSystem> reasoning_;
    std::shared_ptr<hearts::AIRewardSystem> reward_;
    HandTrace trace_;
    double levelTime_ = 0.0, sparringTime_ = 0.0;
    int levelDecisions_ = 0, sparringDecisions_ = 0;
};

// Adds counts slot by slot, so slices may be joined in any order. A new counter must be added here
// too, or it is lost when workers are used.
void MoonDiagnosis::Add(const MoonDiagnosis& o) {
    const auto join = [](auto& into, const auto& from) {
        for (std::size_t i = 0; i < into.size(); ++i) {
            into[i] += from[i];
        }
    };
    join(againstByPreventTrick, o.againstByPreventTrick);
    join(againstByShooterCards, o.againstByShooterCards);
    join(againstByFirstPointTrick, o.againstByFirstPointTrick);
    preventHands += o.preventHands;
    preventHandsShot += o.preventHandsShot;
    join(plays, o.plays);
    join(lastSeatChances, o.lastSeatChances);
    join(lastSeatMissed, o.lastSeatMissed);
    join(lastSeatChancesShot, o.lastSeatChancesShot);
    join(lastSeatMissedShot, o.lastSeatMissedShot);
    shootAtPass += o.shootAtPass;
    shootInPlay += o.shootInPlay;
}

// Joins raw sums only. The level and the averages are left alone, so Summarize must run after the
// last Add.
void MatchResult::Add(const MatchResult& slice) {
    diagnosis.Add(slice.diagnosis);
    hands += slice.hands;
    moonsShot += slice.moonsShot;
    moonsAgainst += slice.moonsAgainst;
    moonsUnderWay += slice.moonsUnderWay;
    moonsStopped += slice.moonsStopped;
    fallbacks += slice.fallbacks;
    dealMeans.insert(dealMeans.end(), slice.dealMeans.begin(), slice.dealMeans.end());
    opponentTotal += slice.opponentTotal;
    levelMsTotal += slice.levelMsTotal;
    sparringMsTotal += slice.sparringMsTotal;
    levelDecisions += slice.levelDecisions;
    sparringDecisions += slice.sparringDecisions;
}

// Derives the averages from the raw sums and may be run again after more are added. Deal means of
// 6 and 8 give a sum of 14 and squares of 100, so the mean is 7, the variance (100 - 2 * 49) / 1 =
// 2, and the half width 1.96 * sqrt(2 / 2) = 1.96. With no deals, the fields keep their values.
void MatchResult::Summarize() {
    const double n = static_cast<double>(dealMeans.size());
    if (n == 0) {
        return;
    }
    double sum = 0.0, sumSquares = 0.0;
    for (double m : dealMeans) {
        sum += m;
        sumSquares += m * m;
    }
    mean = sum / n;
    // Divides by n - 1 as the mean is itself estimated from the sample. A single deal gives 0,
    // which means no estimate and not a perfect one.
    const double variance = n > 1 ? (sumSquares - n * mean * mean) / (n - 1) : 0.0;
    // Rounding can push the variance of nearly equal means slightly below zero, which would make
    // the square root NaN.
    halfWidth = 1.96 * std::sqrt(std::max(variance, 0.0) / n);
    // opponentTotal sums all sparring seats, so it is divided by the seats as well as the hands:
    // 19.5 points a hand among three seats is 6.5 each.
    opponentMean = hands > 0 ? opponentTotal / (hands * (Seats - 1)) : 0.0;
    levelMsPerDecision = levelDecisions > 0 ? levelMsTotal / levelDecisions : 0.0;
    sparringMsPerDecision = sparringDecisions > 0 ? sparringMsTotal / sparringDecisions : 0.0;
}

// Expects results that have been through Summarize. The 6.5 in the title is the 26 points of a
// hand shared by four seats.
void PrintResults(std::FILE* out, const char* title, const std::vector<MatchResult>& results) {
    std::fprintf(out, "\n%s (an even seat takes 6.5 points a hand)\n", title);
    std::fprintf(out,
                 "level  hands  points/hand (95%% CI)  sparring/hand  moons by  moons against  "
                 "moons under way  stopped  level ms  sparring ms\n");
    for (const MatchResult& r : results) {
        char name[16];
        std::snprintf(name, sizeof name, "%5d", r.level);
        // The share is of moons under way, not of hands, and shows as 0 when there were none.
        const double stoppedShare =
            r.moonsUnderWay > 0 ? 100.0 * r.moonsStopped / r.moonsUnderWay : 0.0;
        std::fprintf(
            out,
            "%5s  %5d  %6.3f +/- %.3f       %6.3f         %4d (%.1f%%)  %4d (%.1f%%)  %5d  "
            "%5.1f%%  %8.3f  %11.3f\n",
            r.level == YardstickLevel ? "srch" : name, r.hands, r.mean, r.halfWidth, r.opponentMean,
            r.moonsShot, r.hands > 0 ? 100.0 * r.moonsShot / r.hands : 0.0, r.moonsAgainst,
            r.hands > 0 ? 100.0 * r.moonsAgainst / r.hands : 0.0, r.moonsUnderWay, stoppedShare,
            r.levelMsPerDecision, r.sparringMsPerDecision);
    }
    std::fflush(out);
}

void PrintDiagnosis(std::FILE* out, const MatchResult& r) {
    const MoonDiagnosis& d = r.diagnosis;
    // Generic because the rows are arrays of different lengths.
    const auto row = [out](const char* name, const auto& counts) {
        std::fprintf(out, "%-44s", name);
        for (int c : counts) {
            std::fprintf(out, " %3d", c);
        }
        std::fprintf(out, "\n");
    };
    std::fprintf(out, "\nMoon diagnosis, level %d: %d hands, %d moons against\n", r.level, r.hands,
                 r.moonsAgainst);
    std::fprintf(out, "%-44s", "trick / point cards");
    // Fifteen columns cover the longest row, point cards 0 to 14; the trick rows end sooner.
    for (int i = 0; i < 15; ++i) {
        std::fprintf(out, " %3d", i);
    }
    std::fprintf(out, "\n");
    row("moons against by first prevent trick (13=no)", d.againstByPreventTrick);
    row("moons against by shooter's cards at prevent", d.againstByShooterCards);
    row("moons against by shooter's first point trick", d.againstByFirstPointTrick);
    std::fprintf(out, "hands with prevent chosen: %d, a moon against came anyway in %d\n",
                 d.preventHands, d.preventHandsShot);
    static constexpr const char* Names[3] = {"avoid points", "prevent", "shoot"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::fprintf(out,
                     "%-12s plays %6d; last seat could stop: %4d chances, %4d let go (in moons "
                     "against: %4d, %4d)\n",
                     Names[i], d.plays[i], d.lastSeatChances[i], d.lastSeatMissed[i],
                     d.lastSeatChancesShot[i], d.lastSeatMissedShot[i]);
    }
    std::fprintf(out, "level chose to shoot: at the pass %d hands, during the play %d hands\n",
                 d.shootAtPass, d.shootInPlay);
    std::fflush(out);
}

// First 5 and count 3 give 5, 6, 7. Play takes the pass direction from the deal number, so a count
// that is a multiple of four covers all directions equally.
std::vector<int> DealSeries(int first, int count) {
    std::vector<int> deals;
    for (int i = 0; i < count; ++i) {
        deals.push_back(first + i);
    }
    return deals;
}

namespace {

// A slice's sums through a pipe: the counters, then the deal means.
void WriteAll(int fd, const void* data, std::size_t size) {
    // A pipe may accept only part of the data, hence the loop. On failure it stops silently; the
    // reader then comes up short, and Receive reports it.
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = write(fd, at, size);
        if (wrote <= 0) {
            return;
        }
        at += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

bool ReadAll(int fd, void* data, std::size_t size) {
    // Returns false on an error or if the pipe ends early. A size of zero succeeds without
    // reading.
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Sent as raw bytes, which works because both ends are the same program after a fork. The order of
// the values is fixed by Send and must be matched in Receive.
struct SliceHeader {
    int counters[9];
    double sums[3];
};

void Send(int fd, const MatchResult& r) {
    SliceHeader h{
        {r.hands, r.moonsShot, r.moonsAgainst, r.moonsUnderWay, r.moonsStopped, r.fallbacks,
         r.levelDecisions, r.sparringDecisions, static_cast<int>(r.dealMeans.size())},
        {r.opponentTotal, r.levelMsTotal, r.sparringMsTotal}};
    WriteAll(fd, &h, sizeof h);
    // Copies the diagnosis byte for byte, so MoonDiagnosis must stay plain counters, without
    // vectors or pointers.
    WriteAll(fd, &r.diagnosis, sizeof r.diagnosis);
    WriteAll(fd, r.dealMeans.data(), r.dealMeans.size() * sizeof(double));
}

// Reads in the order Send writes. After a false return r may be partly filled and must not be
// used.
bool Receive(int fd, MatchResult& r) {
    SliceHeader h{};
    if (!ReadAll(fd, &h, sizeof h) || !ReadAll(fd, &r.diagnosis, sizeof r.diagnosis)) {
        return false;
    }
    r.hands = h.counters[0];
    r.moonsShot = h.counters[1];
    r.moonsAgainst = h.counters[2];
    r.moonsUnderWay = h.counters[3];
    r.moonsStopped = h.counters[4];
    r.fallbacks = h.counters[5];
    r.levelDecisions = h.counters[6];
    r.sparringDecisions = h.counters[7];
    // The header carries the number of deal means, so the vector can be sized before they are
    // read.
    r.dealMeans.resize(static_cast<std::size_t>(std::max(h.counters[8], 0)));
    r.opponentTotal = h.sums[0];
    r.levelMsTotal = h.sums[1];
    r.sparringMsTotal = h.sums[2];
    return ReadAll(fd, r.dealMeans.data(), r.dealMeans.size() * sizeof(double));
}

}  // namespace

// Spreads the deals over child processes and joins their sums. Because the workers' seeds differ,
// results with searching seats can depend on the number of workers.
MatchResult StrengthMatch::PlayIn(int workers, int level, Sparring sparring,
                                  const SearchSettings& settings, const std::vector<int>& deals) {
    // Keeps at least one worker and no more than there are deals, so no share is empty: 10 workers
    // for 3 deals become 3, and 0 becomes 1.
    workers = std::clamp(workers, 1, std::max<int>(1, static_cast<int>(deals.size())));
    if (workers == 1) {
        return Play(level, sparring, settings, deals);
    }
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
    };
    std::vector<Worker> running;
    for (int w = 0; w < workers; ++w) {
        std::vector<int> share;
        // Deals are handed out in turn: with 3 workers and 8 deals, worker 0 gets places 0, 3 and
        // 6, worker 1 gets 1, 4 and 7, and worker 2 gets 2 and 5.
        for (std::size_t i = static_cast<std::size_t>(w); i < deals.size();
             i += static_cast<std::size_t>(workers)) {
            share.push_back(deals[i]);
        }
        int fds[2];
        if (pipe(fds) != 0) {
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            SearchSettings own = settings;
            // Moves each worker's random streams apart; worker 0 keeps the given seed.
            own.seed += static_cast<std::uint32_t>(w) * 104729u;
            // The child plays on its own copy of the table and players, so nothing it does changes
            // the parent's state.
            Send(fds[1], Play(level, sparring, own, share));
            close(fds[1]);
            // Leaves without exit handlers or flushing stdio, so output buffered before the fork
            // is not written a second time.
            _exit(0);
        }
        // The parent must drop its writing end, or a read would wait forever after a child died.
        // Closing it before the next fork also keeps later children from inheriting it.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        running.push_back({pid, fds[0]});
    }
    MatchResult out;
    out.level = level;
    // False if a pipe or fork failed and some shares were not started.
    bool whole = static_cast<int>(running.size()) == workers;
    for (const Worker& w : running) {
        MatchResult slice;
        // Receive stands first so that it runs even after an earlier worker failed. Reading comes
        // before waitpid, because a child blocked on a full pipe could not exit while the parent
        // waited for it.
        whole = Receive(w.fd, slice) && whole;
        close(w.fd);
        int status = 0;
        waitpid(w.pid, &status, 0);
        whole = whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        out.Add(slice);
    }
    if (!whole) {
        // A lost worker would bias the figures; play the match here instead.
        return Play(level, sparring, settings, deals);
    }
    // Done once over all deal means, since the slices' own averages and intervals could not simply
    // be added.
    out.Summarize();
    return out;
}

StrengthMatch::StrengthMatch(std::shared_ptr<hearts::AIData> data)
    : impl_(std::make_unique<Impl>(std::move(data))) {}
// Defined here, where Impl is complete, as the unique_ptr needs the full type to delete it.
StrengthMatch::~StrengthMatch() = default;
bool StrengthMatch::Ready() const {
    return impl_->Ready();
}
// Takes effect at the next Play, which fetches the level's systems from the data again.
void StrengthMatch::SetData(std::shared_ptr<hearts::AIData> data) {
    impl_->SetData(std::move(data));
}
MatchResult StrengthMatch::Play(int level, Sparring sparring, const SearchSettings& settings,
                                const std::vector<int>& deals) {
    return impl_->Play(level, sparring, settings, deals);
}

}  // namespace bench
