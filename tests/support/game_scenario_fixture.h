/*
 * Plays complete games without a screen and checks them against a second, independent statement of
 * the rules. GameScenarioTest starts the managers, answers the hub events that screens would
 * answer, and steps the engine while ActForHuman supplies seat 0's passes and plays. A Referee,
 * built by a test over the same manager, listens to the game's events, works out from the table
 * what each should have said, and collects disagreements as text for Describe to print. Snapshot,
 * History and SaveWatch serve tests that undo, save or resume a game.
 */
#pragma once
// Whole games on the authored table, headless: the game manager and the back
// end as start-up leaves them, the screens' answers given by the test, the
// human's seat driven through its controller, and a referee that watches the
// game from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_data.h"
#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "game/auto_hearts_game.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/hearts_states.h"
#include "game/local_player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "meta/powerup_data.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/game_setup.h"
#include "tests/support/temp_data_dir.h"

namespace hearts::scenario {

inline constexpr const char* SaveFile = "hearts_save.txt";

// Tells each write of the save file cheaply enough to ask every frame, where
// reading the growing file would not be: every write renames a new file over
// the old one, and the new file's inode is taken while the old one still
// exists, so it differs from the one seen before.
class SaveWatch {
public:
    // Takes note of a file that already exists, so that it is not reported as a write later.
    SaveWatch() { Written(); }
    // True once for each write since the last call.
    bool Written() {
        struct stat info {};
        const auto path = platform::FileStore::PathOf(SaveFile);
        // A missing file reads as 0, which is not reported as a write. It still replaces last_, so
        // a file that appears afterwards counts as written.
        const ino_t inode = ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
        const bool written = inode != 0 && inode != last_;
        last_ = inode;
        return written;
    }

private:
    ino_t last_ = 0;
};

// ---------------------------------------------------------------------------
// The rules of Hearts as the authored rules state them (2C opens, hearts are
// worth 1 and QS 13, QS may be led before hearts are broken), written apart
// from HeartsRules so that a fault there shows as a disagreement instead of
// agreeing with itself.

inline char SuitOf(const std::string& id) {
    // The suit is the last character, so "10H" gives 'H'. The id must not be empty.
    return id.back();
}

// Gives the position in the rank list after dropping the suit letter: "2C" is 0, "10H" is 8 and
// "AS" is 12. An unknown rank gives -1, below every real one.
inline int RankOf(const std::string& id) {
    static const std::vector<std::string> ranks = {"2", "3",  "4", "5", "6", "7", "8",
                                                   "9", "10", "J", "Q", "K", "A"};
    const auto it = std::find(ranks.begin(), ranks.end(), id.substr(0, id.size() - 1));
    return it == ranks.end() ? -1 : static_cast<int>(it - ranks.begin());
}

// Thirteen hearts and QS add up to 26, the total that CheckRound expects from a round.
inline int PointsOf(const std::string& id) {
    if (id == "QS") {
        return 13;
    }
    return SuitOf(id) == 'H' ? 1 : 0;
}

inline bool IsPointCard(const std::string& id) {
    return PointsOf(id) > 0;
}

// Why `card` may not be played from `hand` (which holds it), or "" when it may.
inline std::string WhyIllegal(const std::vector<std::string>& hand, const std::string& card,
                              const std::optional<std::string>& lead, bool firstTrick,
                              bool heartsBroken) {
    // The checks run from the strictest down, and the first that applies gives the reason. `hand`
    // must still contain the card being played, so OnPlayed puts it back before asking.
    const auto holds = [&](auto pred) { return std::any_of(hand.begin(), hand.end(), pred); };
    if (std::find(hand.begin(), hand.end(), card) == hand.end()) {
        return "the card is not in the hand";
    }
    // No lead means this card opens the trick. With 2C and 5H in hand, leading 5H is refused
    // because 2C must go first.
    if (!lead) {
        if (card == "2C") {
            return "";
        }
        if (holds([](const std::string& c) { return c == "2C"; })) {
            return "the holder of 2C must lead it";
        }
        // Only hearts are barred here, not every point card. A hand such as 4H and 9H has nothing
        // else to lead, so a heart is then allowed even before hearts are broken.
        const auto unleadable = [](const std::string& c) { return SuitOf(c) == 'H'; };
        if (!heartsBroken && unleadable(card) &&
            holds([&](const std::string& c) { return !unleadable(c); })) {
            return "a heart led before hearts are broken";
        }
        return "";
    }
    if (SuitOf(card) == SuitOf(*lead)) {
        return "";
    }
    // Reached only with a card of another suit, so holding even one card of the lead's suit makes
    // the play illegal.
    if (holds([&](const std::string& c) { return SuitOf(c) == SuitOf(*lead); })) {
        return "did not follow " + *lead;
    }
    // The seat is void in the lead's suit here. A hand of only QS and 5H may still play either,
    // since it has no pointless card to give instead.
    if (firstTrick && IsPointCard(card) &&
        holds([](const std::string& c) { return !IsPointCard(c); })) {
        return "a point card in the first trick";
    }
    return "";
}

// Keeps the container's order, and treats a null container as an empty one.
inline std::vector<std::string> IdsIn(const CardContainer* container) {
    std::vector<std::string> ids;
    if (container != nullptr) {
        for (const Card* card : container->Cards()) {
            ids.push_back(card->CardID());
        }
    }
    return ids;
}

// For comparisons where it matters which cards are held but not how they lie.
inline std::vector<std::string> SortedIds(const CardContainer* container) {
    auto ids = IdsIn(container);
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline std::vector<std::string> Sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Right adds SeatCount - 1 instead of subtracting 1, which keeps the remainder from going
// negative: with four seats, seat 0 passes to seat 3. Across takes seat 3 to seat 1. Any other
// direction gives -1, which is no seat.
inline int ReceiverOf(int seat, PassDirection direction) {
    switch (direction) {
        case PassDirection::Left:
            return (seat + 1) % SeatCount;
        case PassDirection::Right:
            return (seat + SeatCount - 1) % SeatCount;
        case PassDirection::Across:
            return (seat + SeatCount / 2) % SeatCount;
        default:
            return -1;
    }
}

// Placement among distinct scores, lowest first.
inline int PlacementOf(int seat, const std::vector<int>& scores) {
    // Equal scores share a place and leave no gap after it. Scores of 10, 25, 10 and 40 place
    // seats 0 and 2 at 0, seat 1 at 1 and seat 3 at 2.
    std::vector<int> distinct = scores;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return static_cast<int>(std::find(distinct.begin(), distinct.end(), scores.at(seat)) -
                            distinct.begin());
}

// ---------------------------------------------------------------------------
// Follows every game the manager runs through the hub and the bus and notes
// each departure from the rules: deals, passes, plays, trick winners and
// points, round and game scores, the game-end decision and the placement.
// Replayed and redone commands are checked against the table as well; the
// moments only a first run announces are checked on first runs.
class Referee {
public:
    // What one round end announced, kept whether or not it passed the checks. The placement stays
    // -1 unless the round ended the game.
    struct RoundResult {
        int round = 0;
        std::vector<int> roundPoints, gamePoints;
        bool gameEnd = false;
        int placement = -1;
    };

    // The listeners hold this object's address, which is why copying is deleted below. The manager
    // must outlive the referee, as it is kept by reference.
    explicit Referee(GameInstanceManager& manager) : manager_(manager) {
        GameEvents& events = manager.GetGameEvents();
        subs_ += events.OnCardsDealt.Add([this](const SeatCardIDs& h) { OnDealt(h); });
        subs_ += events.OnCardsPassed.Add([this](const PassCommand& p) { OnPassed(p); });
        // Only notes the seat. OnPlayed compares it with the player, so this event has to arrive
        // before the OnCardPlayed of the same play.
        subs_ += events.OnHeartsBroken.Add([this](int seat) { brokenBy_ = seat; });
        subs_ += events.OnCardPlayed.Add(
            [this](const PlayCardCommand& p, bool broke) { OnPlayed(p, broke); });
        subs_ += events.OnShootTheMoon.Add([this](int seat, int round) { moonBy_[round] = seat; });
        subs_ += events.OnRoundStartCheck.Add([this](bool show, int round) {
            if (show && Watching() && !Silent()) {
                // The scores as the round begins, from which CheckRound works out what they should
                // be at its end. A silent replay leaves no baseline, and that check is then
                // skipped.
                baseline_ = Game().GetPlayerGamePoints();
                baselineRound_ = round;
            }
        });
        subs_ += NotificationManager::RegisterObserverToEvent<TrickEndEventArgs>(
            &NotificationManager::TrickEndEvent(), this, &Referee::OnTrickEnd);
        subs_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
            &NotificationManager::RoundEndEvent(), this, &Referee::OnRoundEnd);
        subs_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
            &NotificationManager::GameEndEvent(), this, &Referee::OnGameEnd);
        subs_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
            &NotificationManager::GameEndScoresSetEvent(), this, &Referee::OnScoresSet);
    }
    Referee(const Referee&) = delete;
    Referee& operator=(const Referee&) = delete;

    // Empty as long as no rule was seen broken. Faults pile up over all games this referee
    // watches.
    const std::vector<std::string>& Faults() const { return faults_; }
    const std::vector<RoundResult>& Rounds() const { return rounds_; }
    // The pass direction of each first-run deal, in order.
    const std::vector<PassDirection>& DealDirections() const { return dealDirections_; }
    int PlaysChecked() const { return plays_; }

private:
    // Dereferences the current game without a check, so the handlers call Watching() first and
    // return when it says no.
    HeartsGame& Game() const { return *manager_.CurrentGame(); }
    // A resumed game announces its replay before the manager reports it
    // built, so a new game is told by the game itself; the next game may
    // reuse the object's address, never its start time.
    bool Watching() {
        HeartsGame* game = manager_.CurrentGame();
        // Both are needed: the handlers read the game through Game() and the table through Pawn().
        if (game == nullptr || manager_.GetLevelInfo() == nullptr) {
            return false;
        }
        if (game != watched_ || game->GameStartTime() != watchedStart_) {
            watched_ = game;
            watchedStart_ = game->GameStartTime();
            NewGame();
        }
        return true;
    }
    // Tells a replay from a first run by the state machine's silent mode.
    bool Silent() const { return Game().GetStateMachine().SilentMode(); }
    PlayerPawn& Pawn(int seat) const {
        return *manager_.GetLevelInfo()->Players()[static_cast<std::size_t>(seat)];
    }
    std::string Where() const {
        return "round " + std::to_string(Game().CurrentRound()) + " trick " +
               std::to_string(Game().CurrentTrick()) + ": ";
    }
    void Fault(const std::string& what) { faults_.push_back(Where() + what); }

    // Clears what belongs to one game, so that trick 0 or round 1 of the next is not checked
    // against old values. Faults, round results, deal directions and the play count are kept
    // across games.
    void NewGame() {
        baseline_.clear();
        baselineRound_ = -1;
        trickPoints_.clear();
        moonBy_.clear();
        expectedTrick_.reset();
        brokenBy_ = -1;
        scoresDue_ = false;
    }

    // Checks the announced hands against the cards that lie on the table, then all four hands
    // together against a full deck.
    void OnDealt(const SeatCardIDs& hands) {
        if (!Watching()) {
            return;
        }
        std::vector<std::string> all;
        for (int seat = 0; seat < SeatCount; ++seat) {
            const auto it = hands.find(seat);
            if (it == hands.end() || it->second.size() != 13u) {
                Fault("seat " + std::to_string(seat) + " was not dealt 13 cards");
                // This seat's cards are then missing from `all`, so the whole-deck check below
                // reports a fault too.
                continue;
            }
            // A Golden Hand deals the human's cards into the fan first.
            auto held = IdsIn(Pawn(seat).HandContainer());
            if (seat == 0) {
                const auto fan = IdsIn(manager_.GetLevelInfo()->GetGoldenHandContainer());
                held.insert(held.end(), fan.begin(), fan.end());
            }
            // Sorted on both sides, since a hand may be arranged differently from the order in
            // which it was dealt.
            if (Sorted(it->second) != Sorted(held)) {
                Fault("seat " + std::to_string(seat) + "'s hand is not what was dealt");
            }
            all.insert(all.end(), it->second.begin(), it->second.end());
        }
        std::sort(all.begin(), all.end());
        // After sorting, equal ids are neighbours, so adjacent_find finds any card dealt twice.
        if (hands.size() != static_cast<std::size_t>(SeatCount) || all.size() != 52u ||
            std::adjacent_find(all.begin(), all.end()) != all.end()) {
            Fault("the deal is not the 52 cards once each");
        }
        if (Game().IsDealActiveState() && !Silent()) {
            dealDirections_.push_back(Game().CurrentPassDirection());
        }
    }

    // Expects the cards to have changed hands already: each passed card is looked for in its
    // receiver's hand, and each hand must be back at 13.
    void OnPassed(const PassCommand& pass) {
        if (!Watching()) {
            return;
        }
        const PassDirection direction = Game().CurrentPassDirection();
        const auto& passes = pass.PassCardCommands();
        // A round without passing may still announce a pass, but it must be an empty one. The
        // checks below need a real direction and are skipped.
        if (direction == PassDirection::None) {
            if (!passes.empty()) {
                Fault("cards passed in a round without passing");
            }
            return;
        }
        std::vector<int> from;
        for (const auto& p : passes) {
            from.push_back(p->FromPlayerID());
            if (p->ToPlayerID() != ReceiverOf(p->FromPlayerID(), direction)) {
                Fault("seat " + std::to_string(p->FromPlayerID()) + " passed to the wrong seat");
            }
            if (p->CardIDs().size() != 3u) {
                Fault("a pass of other than three cards");
            }
            const auto held = IdsIn(Pawn(ReceiverOf(p->FromPlayerID(), direction)).HandContainer());
            for (const auto& id : p->CardIDs()) {
                if (std::find(held.begin(), held.end(), id) == held.end()) {
                    Fault(id + " did not reach its receiver");
                }
            }
        }
        std::sort(from.begin(), from.end());
        // The sorted senders must be exactly 0, 1, 2 and 3, which catches a missing seat as well
        // as one that passed twice.
        if (from != std::vector<int>{0, 1, 2, 3}) {
            Fault("not one pass from every seat");
        }
        for (int seat = 0; seat < SeatCount; ++seat) {
            if (Pawn(seat).HandContainer()->Cards().size() != 13u) {
                Fault("seat " + std::to_string(seat) + " does not hold 13 cards after the pass");
            }
        }
    }

    // Judges a play after the card has moved. The state before the play is rebuilt from the
    // containers, not asked of the game, so an error in the game's own bookkeeping cannot hide
    // itself.
    void OnPlayed(const PlayCardCommand& play, bool broke) {
        if (!Watching()) {
            return;
        }
        const int seat = play.PlayerID();
        const std::string& card = play.CardID();
        const std::string who = "seat " + std::to_string(seat) + " played " + card + ": ";
        std::vector<std::string> hand = IdsIn(Pawn(seat).HandContainer());
        if (std::find(hand.begin(), hand.end(), card) != hand.end()) {
            Fault(who + "the card is still in the hand");
        }
        if (IdsIn(Pawn(seat).PlayContainer()) != std::vector<std::string>{card}) {
            Fault(who + "the play area does not hold just this card");
        }
        // Restores the hand to what it was when the card was chosen, as WhyIllegal needs it.
        hand.push_back(card);

        // Plays go round the table, so the seats before this one that have a
        // card down are this trick's earlier plays; the farthest one led.
        std::vector<int> earlier;
        // If seat 2 plays while seats 1 and 0 have cards down and seat 3 has none, `earlier`
        // becomes 1, 0 and its last entry, seat 0, is the leader.
        for (int back = 1; back < SeatCount; ++back) {
            const int s = (seat + SeatCount - back) % SeatCount;
            if (Pawn(s).PlayContainer()->Cards().empty()) {
                break;
            }
            earlier.push_back(s);
        }
        // One pass over the table gathers three facts: how many cards are in play, whether no
        // trick has been won yet, and whether a point card was already out. Cards just won may lie
        // in the collect area or in the tricks area, so both are looked at.
        int down = 0;
        bool firstTrick = true;
        bool broken = false;
        for (int s = 0; s < SeatCount; ++s) {
            down += Pawn(s).PlayContainer()->Cards().empty() ? 0 : 1;
            firstTrick = firstTrick && Pawn(s).TricksContainer()->Cards().empty() &&
                         Pawn(s).CollectContainer()->Cards().empty();
            for (const CardContainer* c :
                 {Pawn(s).PlayContainer(), Pawn(s).TricksContainer(), Pawn(s).CollectContainer()}) {
                for (const auto& id : IdsIn(c)) {
                    // Leaves out the card being judged, because the question is whether hearts
                    // were broken before it.
                    broken = broken || (id != card && IsPointCard(id));
                }
            }
        }
        // The seats in `earlier` form an unbroken run up to this one. A larger count means a card
        // lies beyond a gap, so some seat played before its turn.
        if (down != static_cast<int>(earlier.size()) + 1) {
            Fault(who + "a card lies in play out of turn");
        }
        std::optional<std::string> lead;
        if (!earlier.empty()) {
            lead = IdsIn(Pawn(earlier.back()).PlayContainer()).front();
        }
        if (const auto why = WhyIllegal(hand, card, lead, firstTrick, broken); !why.empty()) {
            Fault(who + why);
        }
        if (!Silent()) {
            // The first point card played breaks hearts, and QS counts as one just as a heart
            // does. The flag is checked on first runs only, where the break is announced.
            const bool breaks = IsPointCard(card) && !broken;
            if (broke != breaks) {
                Fault(who + "hearts-broken flag " + (broke ? "set" : "not set"));
            }
            if (broke && brokenBy_ != seat) {
                Fault(who + "broke hearts without OnHeartsBroken");
            }
        }
        // Used up with each play, so a break announced for one card cannot vouch for a later one.
        brokenBy_ = -1;
        ++plays_;

        // The fourth card completes the trick, so its result is worked out now. A new lead drops
        // any expectation that was not met, as can be left when a completed trick is undone.
        if (earlier.size() + 1 == static_cast<std::size_t>(SeatCount)) {
            ExpectTrick(earlier.back());
        } else if (earlier.empty()) {
            expectedTrick_.reset();
        }
    }

    // Works out winner, points and card order while the four cards still lie in the play areas,
    // for OnTrickEnd to compare. The leader wins until a higher card of the led suit is found. If
    // seat 0 leads 5H and 9H, KS and JH follow, seat 3 takes the trick with JH and 3 points.
    void ExpectTrick(int leader) {
        const std::string lead = IdsIn(Pawn(leader).PlayContainer()).front();
        TrickEndEventArgs expected(leader, std::vector<int>(SeatCount, 0), {});
        int points = 0;
        for (int s = 0; s < SeatCount; ++s) {
            const std::string id = IdsIn(Pawn(s).PlayContainer()).front();
            points += PointsOf(id);
            const std::string best = IdsIn(Pawn(expected.TrickWinner).PlayContainer()).front();
            if (SuitOf(id) == SuitOf(lead) && RankOf(id) > RankOf(best)) {
                expected.TrickWinner = s;
            }
        }
        expected.TrickPoints[static_cast<std::size_t>(expected.TrickWinner)] = points;
        expectedTrick_ = expected;
        expectedCards_.clear();
        // The announced cards are expected to start with the winner's and go round from there: if
        // seat 2 wins, the order is seats 2, 3, 0, 1.
        for (int i = 0; i < SeatCount; ++i) {
            expectedCards_.push_back(
                IdsIn(Pawn((expected.TrickWinner + i) % SeatCount).PlayContainer()).front());
        }
    }

    void OnTrickEnd(const void*, const TrickEndEventArgs& args) {
        if (!Watching()) {
            return;
        }
        if (!expectedTrick_) {
            Fault("a trick ended that was not played out");
            return;
        }
        std::vector<std::string> cards;
        for (const Card* card : args.TrickCards) {
            cards.push_back(card->CardID());
        }
        // Winner, points and card order must all match, though the message names only the two
        // winners. Equal seats in the message mean that the points or the cards differ.
        if (args.TrickWinner != expectedTrick_->TrickWinner ||
            args.TrickPoints != expectedTrick_->TrickPoints || cards != expectedCards_) {
            Fault("trick won by seat " + std::to_string(args.TrickWinner) + ", expected seat " +
                  std::to_string(expectedTrick_->TrickWinner));
        }
        // Keyed by the trick counter, so a trick played again after an undo
        // replaces its first outcome.
        trickPoints_[Game().CurrentTrick()] = args.TrickPoints;
        // One played-out trick allows one trick end, so a second announcement is reported as a
        // fault.
        expectedTrick_.reset();
    }

    void OnRoundEnd(const void*, const RoundEndEventArgs& args) {
        CheckRound(args.RoundPoints, args.GamePoints, false, -1);
    }
    void OnGameEnd(const void*, const GameEndEventArgs& args) {
        CheckRound(args.RoundPoints, args.GamePoints, true, args.Placement);
    }

    // Checks a round's scores from several sides: the sum of the points, the tricks noted during
    // play, the scores before the round, the end of the game and the placement.
    void CheckRound(const std::vector<int>& roundPoints, const std::vector<int>& gamePoints,
                    bool gameEnd, int placement) {
        if (!Watching()) {
            return;
        }
        const int round = Game().CurrentRound();
        // The flag is raised by a round end and lowered by OnScoresSet, which expects the two
        // events to alternate.
        if (scoresDue_) {
            Fault("two round ends without the scores between them");
        }
        scoresDue_ = true;
        std::vector<int> sorted = roundPoints;
        std::sort(sorted.begin(), sorted.end());
        // A moon shot gives the shooter 0 and the others 26 each, a sum of 78, so it is recognized
        // by its pattern and not by the sum.
        const bool moon = sorted == std::vector<int>{0, 26, 26, 26};
        int sum = 0;
        for (int p : roundPoints) {
            sum += p;
        }
        if (roundPoints.size() != static_cast<std::size_t>(SeatCount) || (sum != 26 && !moon)) {
            Fault("round points do not share out the deck's 26");
        }
        // Only for a round this referee saw whole.
        std::vector<int> fromTricks(SeatCount, 0);
        bool whole = true;
        // The trick counter runs on through the game, so round 1 covers tricks 0 to 12 and round 2
        // tricks 13 to 25. A single missing trick, as when watching began in mid-round, drops this
        // check.
        for (int t = (round - 1) * 13; t < round * 13; ++t) {
            const auto it = trickPoints_.find(t);
            whole = whole && it != trickPoints_.end();
            for (int s = 0; whole && s < SeatCount; ++s) {
                fromTricks[static_cast<std::size_t>(s)] += it->second[static_cast<std::size_t>(s)];
            }
        }
        if (whole) {
            // A seat with 26 points won every point card. Tricks adding up to 0, 26, 0, 0
            // therefore have to be scored 26, 0, 26, 26, and the moon shot must have been
            // announced for seat 1 in this round.
            const auto shooter = std::find(fromTricks.begin(), fromTricks.end(), 26);
            if (shooter != fromTricks.end()) {
                const auto who = static_cast<int>(shooter - fromTricks.begin());
                fromTricks.assign(SeatCount, 26);
                fromTricks[static_cast<std::size_t>(who)] = 0;
                if (moonBy_.count(round) == 0 || moonBy_[round] != who) {
                    Fault("a moon shot without OnShootTheMoon for its shooter");
                }
            } else if (moonBy_.count(round) != 0) {
                Fault("OnShootTheMoon without a moon shot");
            }
            if (fromTricks != roundPoints) {
                Fault("round points are not the sum of the tricks won");
            }
        }
        // Scores of 10, 20, 0, 5 before a round worth 3, 13, 10, 0 must become 13, 33, 10, 5. A
        // baseline from another round says nothing about this one.
        if (baselineRound_ == round) {
            std::vector<int> expected = baseline_;
            for (std::size_t s = 0; s < expected.size() && s < roundPoints.size(); ++s) {
                expected[s] += roundPoints[s];
            }
            if (expected != gamePoints) {
                Fault("game scores are not the scores before the round plus its points");
            }
        }
        // The first game is over after any round. Other games end once a seat has reached the end
        // score, and reaching it exactly is enough.
        const bool over = Game().IsFirstGame() ||
                          std::any_of(gamePoints.begin(), gamePoints.end(),
                                      [&](int p) { return p >= Game().Model()->GameEndScore(); });
        if (over != gameEnd) {
            Fault(gameEnd ? "the game ended before a seat reached the end score"
                          : "the game went on past the end score");
        }
        // Placement is announced for the human at seat 0. It is worked out for every round,
        // because OnScoresSet compares it even when the game goes on.
        expectedPlacement_ = PlacementOf(0, gamePoints);
        if (gameEnd && placement != expectedPlacement_) {
            Fault("placement " + std::to_string(placement) + ", expected " +
                  std::to_string(expectedPlacement_));
        }
        expectedScores_ = {roundPoints, gamePoints};
        rounds_.push_back({round, roundPoints, gamePoints, gameEnd, placement});
    }

    // The scores event repeats what the round end before it announced, so it is compared with the
    // values CheckRound stored.
    void OnScoresSet(const void*, const GameEndEventArgs& args) {
        if (!Watching()) {
            return;
        }
        if (Silent()) {
            return;
        }
        if (!scoresDue_) {
            Fault("game-end scores without a round end before them");
            return;
        }
        scoresDue_ = false;
        if (args.RoundPoints != expectedScores_.first ||
            args.GamePoints != expectedScores_.second || args.Placement != expectedPlacement_) {
            Fault("game-end scores differ from the round end's");
        }
    }

    GameInstanceManager& manager_;
    // Only compared with the current game and not dereferenced, since the game it points to may be
    // gone.
    const HeartsGame* watched_ = nullptr;
    float watchedStart_ = -1.0f;
    platform::SubscriptionSet subs_;
    std::vector<std::string> faults_;
    std::vector<RoundResult> rounds_;
    std::vector<PassDirection> dealDirections_;
    int plays_ = 0;
    std::vector<int> baseline_;
    int baselineRound_ = -1;
    // Points per seat for each trick, by trick counter. CheckRound adds up thirteen of them.
    std::map<int, std::vector<int>> trickPoints_;
    // The shooter announced for each round, by round number.
    std::map<int, int> moonBy_;
    // Holds a value from a trick's fourth card until its end is announced; empty otherwise.
    std::optional<TrickEndEventArgs> expectedTrick_;
    std::vector<std::string> expectedCards_;
    int brokenBy_ = -1;
    bool scoresDue_ = false;
    std::pair<std::vector<int>, std::vector<int>> expectedScores_;
    int expectedPlacement_ = -1;
};

// ---------------------------------------------------------------------------

class GameScenarioTest : public testing_support::EngineTest {
protected:
    // Starts the managers, then stands in for the screens by listening on the game hub. These
    // listeners must be in place before a game is requested, as a round would otherwise wait for
    // an answer nobody gives.
    void SetUp() override {
        EngineTest::SetUp();
        const auto managers = test_support::StartTableManagers();
        backend_ = managers.backend;
        manager_ = managers.manager;
        ASSERT_TRUE(backend_->TitleData().AIData);
        GameEvents& events = manager_->GetGameEvents();
        // Read when a game is initialized, so a test that wants real transitions must clear
        // skipTransitions_ before Start or Resume.
        subscriptions_ += events.OnGameInitialized.Add([this](HeartsGame& game) {
            game.GetTransitionFactory()->SetSkipTransitions(skipTransitions_);
        });
        // In place of the round banner, the round-end board and the
        // tutorial intro.
        subscriptions_ += events.OnRoundStartCheck.Add([&events](bool show, int) {
            if (show) {
                events.OnRoundStartContinue.Invoke();
            }
        });
        // The flag is read each time a round ends, so a test can change it in mid-game. With it
        // off, the test has to invoke OnRoundEndContinue itself.
        subscriptions_ += events.OnRoundOverCheck.Add([this, &events](bool show) {
            if (show && answerRoundEnd_) {
                events.OnRoundEndContinue.Invoke();
            }
        });
        // Only remembered here. ActForHuman closes the intro later, once the game has nothing left
        // to run.
        subscriptions_ += events.OnTutorialStartCheck.Add(
            [this](bool show) { tutorialIntroShown_ = tutorialIntroShown_ || show; });
    }

    void TearDown() override {
        // The listeners refer to the hub and to this fixture, so they are removed before the
        // engine is torn down.
        subscriptions_.Clear();
        EngineTest::TearDown();
        // The statistics are static and would otherwise carry over into the next test.
        AutoHeartsGame::ResetStatistics();
    }

    // An authored set-up with some of its values replaced.
    static std::shared_ptr<HeartsDataModel> Setup(const std::string& name,
                                                  const platform::json::Json& changes = {}) {
        return test_support::LoadGameSetup(name, changes);
    }

    // Requests the game and runs until the manager has built it.
    bool Start(const std::shared_ptr<HeartsDataModel>& model) {
        // A set-up that could not be loaded arrives here as null and is reported as a failed
        // start, which the test should assert on.
        if (!model) {
            return false;
        }
        // The manager builds the game in later frames, so the engine is stepped until there is
        // one, for at most 10 frames.
        manager_->RequestGame(GameRequest(model));
        return engine().RunUntil([this]() { return Game() != nullptr; }, 10);
    }

    // Resumes the record in the save file and runs until it is rebuilt.
    bool Resume() {
        // Nothing is requested when the record cannot be read, and false is returned.
        auto saved = HeartsDataModel::Read(SaveFile);
        if (!saved) {
            return false;
        }
        manager_->ResumeGame(GameRequest(saved));
        return engine().RunUntil([this]() { return Game() != nullptr; }, 10);
    }

    // Adds the power-up straight to the loaded user data, without a purchase or any other back-end
    // call.
    void UnlockGoldenHand() {
        backend_->UserData().UnlockedPowerupsData->Unlocked().push_back(
            manager_->GoldenHandPowerUpData().PowerupID);
    }

    HeartsGame* Game() const { return manager_->CurrentGame(); }
    // Needs the table scene, because the level info is dereferenced without a check.
    PlayerPawn& Pawn(int seat) const {
        return *manager_->GetLevelInfo()->Players()[static_cast<std::size_t>(seat)];
    }
    Hand& HumanHand() const { return *Pawn(0).HandContainer(); }

    // Whether it is the human's turn and the human has not played yet.
    bool HumanToPlay() const {
        // The play state can stay active for some frames after the human's card is chosen. Looking
        // for seat 0 among the play commands keeps ActForHuman from playing twice in one turn.
        HeartsGame* game = Game();
        return game != nullptr && game->IsPlayActiveState() && game->CurrentPlayerIndex() == 0 &&
               std::none_of(game->PlayCardCommands().begin(), game->PlayCardCommands().end(),
                            [](const auto& c) { return c->PlayerID() == 0; });
    }

    // The start of the human's turn, with nothing left to run before it.
    bool AtHumanTurnStart() const {
        // A steady point for taking a Snapshot, since no queued or pending action can change the
        // table before the human acts.
        return HumanToPlay() && Game()->QueuedActionCount() == 0 && !Game()->HasPendingAction();
    }

    // The human's seat as a player would use it: closes the tutorial intro,
    // passes three cards, and plays whenever it is the human's turn. The
    // tutorial's forced cards come first; otherwise `humanChoice_` picks
    // among the legal cards.
    void ActForHuman() {
        // Meant to be called every frame. Each step tests for itself whether it is due, so most
        // calls do nothing.
        HeartsGame* game = Game();
        if (game == nullptr) {
            return;
        }
        if (tutorialIntroShown_ && game->IsGameActiveState() && game->QueuedActionCount() == 0 &&
            !game->HasPendingAction()) {
            // Lowered before the event is sent, so one intro is closed once.
            tutorialIntroShown_ = false;
            GameHeartsState::OnTutorialIntroAnimationEnd().Invoke();
        }
        const auto& cards = HumanHand().Cards();
        // Seat 0 must not have a pass command yet, or the same pass would be made again on the
        // next frame. Having at least three cards makes the default choice of the first three
        // valid.
        if (game->IsPassActiveState() && game->PassThisRound() && cards.size() >= 3 &&
            std::none_of(game->PassCardCommands().begin(), game->PassCardCommands().end(),
                         [](const auto& c) { return c->FromPlayerID() == 0; })) {
            auto forced = game->Rules()->GetForcedCardsToPass(cards, 0);
            // The selection has to come before the button, because the button's event carries no
            // cards of its own.
            HumanHand().OnCardsSelected().Invoke(
                forced ? *forced : std::vector<Card*>(cards.begin(), cards.begin() + 3));
            LocalPlayerPassState::PassButtonClicked.Invoke();
        }
        if (HumanToPlay()) {
            // A forced card wins over humanChoice_, and without either the first legal card is
            // played. If there is no legal choice yet, or humanChoice_ returns null, nothing is
            // played and the next frame tries again.
            Card* card = game->Rules()->GetForcedCardToPlay(cards, 0);
            const auto choices = game->Rules()->GetValidChoices(cards);
            if (card == nullptr && !choices.empty()) {
                card = humanChoice_ ? humanChoice_(choices) : choices.front();
            }
            if (card != nullptr) {
                // Selecting a single card is the play itself; unlike a pass, it needs no button.
                HumanHand().OnCardsSelected().Invoke(std::vector<Card*>{card});
            }
        }
    }

    // Frames, acting for the human, until `done` or the budget is spent.
    bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
        return engine().RunUntil(
            [&]() {
                // Acts before asking, so `done` sees the effect of anything the human's move
                // changes at once.
                ActForHuman();
                return done();
            },
            maxFrames);
    }

    // Frames until the running game has posted its end, acting for the human.
    bool PlayToEnd(int maxFrames) {
        // Gives false when the budget runs out first, so the result should be asserted.
        return PlayUntil([this]() { return Game() != nullptr && manager_->LastGameCompleted(); },
                         maxFrames);
    }

    // The human's hand follows deals and plays for as long as the table scene
    // lives, not only while a game runs.
    std::size_t TableListeners() const { return manager_->GetLevelInfo() != nullptr ? 2u : 0u; }

    // Every listener a game adds to the long-lived hub must go with it.
    static std::size_t HubListeners(const GameEvents& e) {
        // Meant to be compared before and after a game, with TableListeners() allowing for the
        // scene's own two. Only the events named here are counted, so an event added to the hub
        // has to be added to this sum as well.
        return e.OnHeartsBroken.Count() + e.OnPlayerGameScoreUpdated.Count() +
               e.OnPlayerRoundScoreUpdated.Count() + e.OnPlayerRoundScoreReset.Count() +
               e.OnPlayStart.Count() + e.OnPassStateCheck.Count() + e.OnHUDCheck.Count() +
               e.OnPlayStateCheck.Count() + e.OnRoundOverCheck.Count() + e.OnGameOverCheck.Count() +
               e.OnTutorialStartCheck.Count() + e.OnRoundStartCheck.Count() +
               e.OnRoundStartContinue.Count() + e.OnRoundEndContinue.Count() +
               e.OnCardsDealt.Count() + e.OnCardsPassed.Count() + e.OnCardPlayed.Count() +
               e.OnShootTheMoon.Count() + e.OnGoldenHandWasUsed.Count() +
               e.OnTutorialMessage.Count() + e.OnContinueNonPassingRound.Count() +
               e.OnPlayerSwitchToPlay.Count();
    }

    // What a rebuilt or undone game must reproduce.
    struct Snapshot {
        // Card ids by seat, sorted by Take(), so two snapshots agree when the same cards lie in
        // the same places in whatever order.
        std::map<int, std::vector<std::string>> hands, plays, tricks, collects;
        std::vector<std::string> deck;
        std::vector<int> roundScores, gameScores;
        std::vector<int> states;
        int currentPlayer = -1, round = -1, trick = -1;
        bool heartsBroken = false, dealt = false, moonShot = false;
        PassDirection direction = PassDirection::None;

        // Compares every member, so a field added to Snapshot takes part in the comparison by
        // itself, provided Take() fills it.
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot Take() const {
        // Needs a running game and its table, as both are dereferenced. AtHumanTurnStart() is a
        // good moment to call it.
        HeartsGame& game = *Game();
        Snapshot s;
        for (int seat = 0; seat < SeatCount; ++seat) {
            const PlayerPawn& pawn = Pawn(seat);
            s.hands[seat] = SortedIds(pawn.HandContainer());
            s.plays[seat] = SortedIds(pawn.PlayContainer());
            s.tricks[seat] = SortedIds(pawn.TricksContainer());
            s.collects[seat] = SortedIds(pawn.CollectContainer());
        }
        s.deck = SortedIds(manager_->GetLevelInfo()->DeckContainer());
        s.roundScores = game.GetPlayerRoundPoints();
        s.gameScores = game.GetPlayerGamePoints();
        s.currentPlayer = game.CurrentPlayerIndex();
        s.round = game.CurrentRound();
        s.trick = game.CurrentTrick();
        s.heartsBroken = game.IsHeartsBroken();
        s.dealt = game.HasDealt();
        s.moonShot = game.HasMoonBeenShot();
        s.direction = game.CurrentPassDirection();
        // States of different games are different objects; compare by id.
        for (State* state : game.GetStateMachine().States()) {
            // Finds the id by trying each one until the game returns this very state object. The
            // ids keep the order of the state machine's list, so two games must also agree on that
            // order.
            for (int id = 0; id < static_cast<int>(eHeartsGameStates::qty); ++id) {
                if (game.GetState(static_cast<eHeartsGameStates>(id)) == state) {
                    s.states.push_back(id);
                }
            }
        }
        return s;
    }

    // The command history as the save file writes it, newest group first.
    std::vector<std::string> History() const {
        // Each group becomes one string, so two histories can be compared directly and a
        // difference shows up as readable JSON.
        std::vector<std::string> groups;
        for (const auto& group : Game()->GetCommandStack().GroupsForSave()) {
            groups.push_back(JsonLogger::GetJsonString(group, false, true));
        }
        return groups;
    }

    // A plain member, so the temporary folder exists before SetUp starts the managers and lasts
    // until TearDown has finished.
    test_support::TempDataDir dataDir_;
    // Both managers are set by SetUp from StartTableManagers and are not owned by the fixture.
    BackendManager* backend_ = nullptr;
    GameInstanceManager* manager_ = nullptr;
    bool skipTransitions_ = true;
    // Off to stand in for a round-end board that the test works itself.
    bool answerRoundEnd_ = true;
    // True while an intro is waiting to be closed by ActForHuman.
    bool tutorialIntroShown_ = false;
    // Receives the legal cards and returns the one to play. Left empty, it means the first legal
    // card.
    std::function<Card*(const std::vector<Card*>&)> humanChoice_;
    platform::SubscriptionSet subscriptions_;
};

// One fault a line, for a failure message.
inline std::string Describe(const std::vector<std::string>& faults) {
    // Each fault starts on a new line of its own, so the text can follow straight after a message,
    // and an empty list gives an empty text.
    std::string text;
    for (const auto& fault : faults) {
        text += "\n  " + fault;
    }
    return text;
}

}  // namespace hearts::scenario
