/*
 * Keeps, for each AI seat, a picture of which seats could still hold each card, and updates it
 * from the deals, passes and plays of a Hearts game. GlobalKnowledge finds the game and the seats'
 * models, and KnowledgeUpdater applies the event to those models. A model states the same facts
 * twice: a record per card with its possible seats, and a hand per seat with its possible cards.
 * The two are joined by the slot, which is the record's index, so a change must reach both. The
 * updater saves the records before it applies an event; an undo restores them and fills the hands
 * again from them.
 */
#include "ai/knowledge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/card_index.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "table/card_container.h"
#include "table/level_info.h"

namespace hearts {

namespace {

// The data pointer is dereferenced unchecked, so a card must have its data before it reaches the
// code here.
const CardData& DataOf(const Card& card) {
    return *card.GetCardData();
}

const std::string& IdOf(const Card& card) {
    return card.CardID();
}

// Card ids are two or three characters and the hands are searched by id on
// every deal, pass and play of every model: the first character settles most
// comparisons without a call. (A string's first character is its terminator
// when empty, so this is plain equality.)
bool SameID(const std::string& a, const std::string& b) {
    return a[0] == b[0] && a == b;
}

// Returns a list of its own, so the result does not follow later changes of the container. A
// missing container reads as no cards.
std::vector<Card*> CardsOf(const CardContainer* container) {
    return container == nullptr ? std::vector<Card*>{} : container->Cards();
}

}  // namespace

// ---- AIGameView --------------------------------------------------------------

int AIGameView::WonPointCards(int seat) const {
    // Counts over the list WonCards builds. HeartsGameView has a version of its own that does
    // without that list.
    return Rules().GetNumberOfPointCards(WonCards(seat));
}

// ---- HeartsGameView ----------------------------------------------------------

const HeartsRules& HeartsGameView::Rules() const {
    // The game must have its rules by the time a view is asked for them, since there is no
    // reference to return for null.
    return *game_->Rules();
}

int HeartsGameView::PlayerCount() const {
    return static_cast<int>(game_->PlayerInfos().size());
}

std::vector<Card*> HeartsGameView::DeckCards() const {
    return game_->Cards();
}

Card* HeartsGameView::CardByID(const std::string& cardID) const {
    // The game's hashed copy of Deck: every deal and play asks.
    return game_->CardByID(cardID);
}

Card* HeartsGameView::LeadCard() const {
    // Asks for the lead as the seat whose turn it is sees it. The result may be null, which
    // CardPlayed takes to mean that the played card is itself the lead.
    return game_->LeadCard(game_->CurrentPlayerIndex());
}

bool HeartsGameView::IsFirstTrick() const {
    return game_->IsFirstTrick();
}

bool HeartsGameView::IsHeartsBroken() const {
    return game_->IsHeartsBroken();
}

bool HeartsGameView::IsShootTheMoonPossible() const {
    return game_->IsShootTheMoonPossible();
}

std::vector<int> HeartsGameView::PlayerTotalPoints() const {
    // As HeartsGame::GetPlayerTotalPoints, made at its size at once.
    std::vector<int> points;
    points.reserve(game_->PlayerInfos().size());
    for (const auto& info : game_->PlayerInfos()) {
        // One total per entry of PlayerInfos, in that order: a round score of 5 and a game score
        // of 40 give 45.
        points.push_back(info->CurrentRoundScore() + info->CurrentGameScore());
    }
    return points;
}

int HeartsGameView::CardsPerPlayer() const {
    // A game without a model still gets an answer, the largest hand size.
    return game_->Model() != nullptr ? game_->Model()->CardsPerPlayer()
                                     : HeartsDataModel::MaxCardsPerPlayer;
}

namespace {

// The game reads seats' containers through the table anchor; so does the AI.
const PlayerPawn* PawnOf(const HeartsGame& game, int seat) {
    const LevelInfo* levelInfo = game.GetLevelInfo();
    // Null covers both a missing table and a seat outside the list; the callers turn it into an
    // empty list or a count of zero. A negative seat has to be ruled out before the cast below,
    // which would make a huge index of it.
    if (levelInfo == nullptr || seat < 0 || seat >= static_cast<int>(levelInfo->Players().size())) {
        return nullptr;
    }
    return levelInfo->Players()[static_cast<std::size_t>(seat)];
}

}  // namespace

std::vector<Card*> HeartsGameView::HandCards(int seat) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    return pawn == nullptr ? std::vector<Card*>{} : CardsOf(pawn->HandContainer());
}

std::vector<Card*> HeartsGameView::PlayedCards(int seat) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    return pawn == nullptr ? std::vector<Card*>{} : CardsOf(pawn->PlayContainer());
}

// Adds behind what the list already holds, so a caller can gather several seats in one vector. A
// missing pawn or hand adds nothing.
void HeartsGameView::AppendHandCards(int seat, std::vector<Card*>& cards) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    if (const CardContainer* hand = pawn == nullptr ? nullptr : pawn->HandContainer()) {
        // The two ends of the range come from separate calls of Cards(), which is sound only
        // because it returns a reference to one list; two copies would give iterators that do not
        // belong together.
        cards.insert(cards.end(), hand->Cards().begin(), hand->Cards().end());
    }
}

void HeartsGameView::AppendPlayedCards(int seat, std::vector<Card*>& cards) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    if (const CardContainer* played = pawn == nullptr ? nullptr : pawn->PlayContainer()) {
        cards.insert(cards.end(), played->Cards().begin(), played->Cards().end());
    }
}

std::vector<Card*> HeartsGameView::WonCards(int seat) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    return pawn == nullptr ? std::vector<Card*>{} : CardsOf(pawn->TricksContainer());
}

// Counts in the container's own list, which spares the copy WonCards makes.
int HeartsGameView::WonPointCards(int seat) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    const CardContainer* won = pawn == nullptr ? nullptr : pawn->TricksContainer();
    return won == nullptr ? 0 : Rules().GetNumberOfPointCards(won->Cards());
}

// ---- KRCard ------------------------------------------------------------------

bool KnowledgeRepresentationModel::KRCard::AddPlayer(int playerID) {
    // A seat is kept both as a small number in the list and as a bit of an eight-bit mask, so one
    // outside 0 to MaxSeats - 1 is refused and logged.
    if (playerID < 0 || playerID >= MaxSeats) {
        DebugLogger::LogError("knowledge: seat id out of range: " + std::to_string(playerID));
        return false;
    }
    // Refusing a seat twice keeps count_ equal to the number of bits in mask_, on which the chance
    // in GetPercentagePlayerHasCard rests.
    if (DoesPlayerHaveCard(playerID)) {
        return false;
    }
    // List and mask change together: adding seat 2 and then seat 0 to an empty record gives the
    // list {2, 0}, count_ 2 and mask 0b101.
    players_[static_cast<std::size_t>(count_++)] = static_cast<std::int8_t>(playerID);
    mask_ = static_cast<std::uint8_t>(mask_ | (1u << playerID));
    return true;
}

bool KnowledgeRepresentationModel::KRCard::RemovePlayer(int playerID) {
    if (!DoesPlayerHaveCard(playerID)) {
        return false;
    }
    const auto end = players_.begin() + count_;
    // The check above has passed, so the seat is found before end and it + 1 is at most end.
    // Taking seat 2 from {1, 2, 3} copies the 3 down and leaves {1, 3} with count_ 2.
    const auto it = std::find(players_.begin(), end, playerID);
    // Shifted down, so the remaining seats keep the order they were added in.
    std::copy(it + 1, end, it);
    --count_;
    mask_ = static_cast<std::uint8_t>(mask_ & ~(1u << playerID));
    return true;
}

float KnowledgeRepresentationModel::KRCard::GetPercentagePlayerHasCard(int playerID) const {
    if (!DoesPlayerHaveCard(playerID)) {
        return 0.0f;
    }
    // The seats a record lists are taken as equally likely, so three of them give each a third. A
    // listed seat also means that count_ is at least 1, which rules out a division by zero.
    return 1.0f / static_cast<float>(count_);
}

// ---- KRPlayerHand ------------------------------------------------------------

void KnowledgeRepresentationModel::KRPlayerHand::GrowSlotBits(std::int32_t slot, bool on) {
    // A card without a slot is marked by a negative one and has no bit to set or clear.
    if (slot < 0) {
        return;
    }
    // Slot 70 lands in word 1 at bit 6.
    const auto word = static_cast<std::size_t>(slot) / 64;
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(slot) % 64);
    // A bit past the end already counts as clear, so only setting one grows the list; the words
    // added start at zero.
    if (word >= slotBits_.size()) {
        if (!on) {
            return;
        }
        slotBits_.resize(word + 1, 0);
    }
    slotBits_[word] = on ? (slotBits_[word] | bit) : (slotBits_[word] & ~bit);
}

bool KnowledgeRepresentationModel::KRPlayerHand::HasSlot(std::int32_t slot) const {
    // Placed cards are marked in ordered_ alone, and cards of later_ in slotBits_, so both have to
    // be asked before the answer is no.
    if (slot >= 0 && slot < orderedPlaces && (ordered_ >> static_cast<unsigned>(slot) & 1u) != 0) {
        return true;
    }
    // For a negative slot this gives a meaningless word, which is not used because the return
    // tests the sign first.
    const auto word = static_cast<std::size_t>(slot) / 64;
    return slot >= 0 && word < slotBits_.size() &&
           (slotBits_[word] >> (static_cast<unsigned>(slot) % 64) & 1u) != 0;
}

// Visits the placed cards by rising slot and then later_ in its own order. Together that is the
// order in which the cards were added, because AppendWithSuit places a card only above all places
// held and while later_ is empty. The callback must not add or remove cards of this hand, as that
// would change later_ under the loop.
template <class F>
void KnowledgeRepresentationModel::KRPlayerHand::ForEach(F&& f) const {
    // bits & (bits - 1) drops the lowest set bit: 0b1100 gives slot 2, then 0b1000 gives slot 3,
    // then nothing is left. The other loops over slot and seat bits walk the same way.
    for (std::uint64_t bits = ordered_; bits != 0; bits &= bits - 1) {
        const auto slot = static_cast<std::int32_t>(std::countr_zero(bits));
        const Placed& placed = placed_[static_cast<std::size_t>(slot)];
        f(placed.card, placed.suit, slot);
    }
    for (const Entry& entry : later_) {
        f(entry.card, entry.suit, entry.slot);
    }
}

// Does not look for duplicates; the caller must know that the card is not in this hand yet.
void KnowledgeRepresentationModel::KRPlayerHand::Append(std::int32_t slot, Card* card) {
    AppendWithSuit(slot, card, DataOf(*card).Suit());
}

void KnowledgeRepresentationModel::KRPlayerHand::AppendWithSuit(std::int32_t slot, Card* card,
                                                                const SuitData* suit) {
    const auto it = std::find(suitsInHand_.begin(), suitsInHand_.end(), suit);
    // Taken as an index because the push_back below may invalidate the iterator. For a new suit it
    // is the old size of the list, which is where the new entry lands.
    const auto at = static_cast<std::size_t>(it - suitsInHand_.begin());
    if (it == suitsInHand_.end()) {
        // The three suit lists are parallel: index at means the same suit in each, so an entry is
        // added to or erased from all three together.
        suitsInHand_.push_back(suit);
        suitCounts_.push_back(0);
        suitPlaced_.push_back(0);
    }
    // The shift is zero only if no place at or above this slot is held. With places 0, 3 and 5
    // taken, slot 6 is placed, while slot 4 goes to later_ so that the order of adding survives.
    if (slot >= 0 && slot < orderedPlaces && later_.empty() &&
        (ordered_ >> static_cast<unsigned>(slot)) == 0) {
        const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(slot);
        ordered_ |= bit;
        suitPlaced_[at] |= bit;
        placed_[static_cast<std::size_t>(slot)] = {card, suit};
    } else {
        // A card here is counted in suitCounts_ and marked in slotBits_, a placed one is marked in
        // suitPlaced_ and ordered_. Removal has to undo the pair that fits the card.
        later_.push_back({card, suit, slot});
        ++suitCounts_[at];
        SetSlotBit(slot, true);
    }
    ++count_;
}

// Fills a hand with the dealt cards whose mask contains seatBit. The index in the parallel lists
// becomes the slot, so the card records must be made from the same lists in the same order. The
// hand has to be empty beforehand: later_ and slotBits_ are added to here but not reset.
void KnowledgeRepresentationModel::KRPlayerHand::FillDealt(
    const std::vector<Card*>& cards, const std::vector<const SuitData*>& suits,
    const std::vector<std::uint8_t>& bits, std::uint8_t seatBit) {
    // Counted in locals and written once: the hand's own members would be
    // stored on every card, as the writes to placed_ might reach them.
    constexpr std::size_t maxSuits = 8;
    std::array<const SuitData*, maxSuits> suitList{};
    std::array<std::uint64_t, maxSuits> suitPlaced{};
    std::size_t suitCount = 0;
    std::uint64_t ordered = 0;
    int count = 0;
    // A deal comes seat by seat, so a card's suit is mostly the last one's.
    const SuitData* lastSuit = nullptr;
    // maxSuits means that no suit has been looked up yet. The null in lastSuit cannot say so by
    // itself, since a card whose suit is null would then match it without having an entry in
    // suitList.
    std::size_t lastAt = maxSuits;
    const std::size_t placedCount = std::min<std::size_t>(cards.size(), orderedPlaces);
    for (std::size_t i = 0; i < placedCount; ++i) {
        if ((bits[i] & seatBit) == 0) {
            continue;
        }
        const SuitData* suit = suits[i];
        if (suit != lastSuit || lastAt == maxSuits) {
            lastAt = 0;
            // For a suit not met before, the search stops at suitCount, which is the index its new
            // entry gets.
            while (lastAt < suitCount && suitList[lastAt] != suit) {
                ++lastAt;
            }
            if (lastAt == suitCount) {
                // Up to here the hand has changed in placed_ only, and an entry there means
                // nothing without its bit in ordered_. The slow path can therefore start again
                // from the first card.
                if (suitCount == maxSuits) {
                    // More suits than kept here: card by card.
                    for (std::size_t k = 0; k < cards.size(); ++k) {
                        if ((bits[k] & seatBit) != 0) {
                            AppendWithSuit(static_cast<std::int32_t>(k), cards[k], suits[k]);
                        }
                    }
                    return;
                }
                suitList[suitCount++] = suit;
            }
            lastSuit = suit;
        }
        // The shift needs i below 64, which holds because orderedPlaces cannot be more than the
        // bits of ordered_.
        const std::uint64_t bit = std::uint64_t{1} << i;
        suitPlaced[lastAt] |= bit;
        ordered |= bit;
        placed_[i] = {cards[i], suit};
        ++count;
    }
    ordered_ = ordered;
    count_ = count;
    suitsInHand_.assign(suitList.begin(),
                        suitList.begin() + static_cast<std::ptrdiff_t>(suitCount));
    // Only the cards of later_ are counted.
    suitCounts_.assign(suitCount, 0);
    suitPlaced_.assign(suitPlaced.begin(),
                       suitPlaced.begin() + static_cast<std::ptrdiff_t>(suitCount));
    // The cards beyond the last place go to later_. This has to follow the assignments above,
    // since AppendWithSuit adds to the suit lists and to count_, and those assignments would wipe
    // out what it added.
    for (std::size_t i = placedCount; i < cards.size(); ++i) {
        if ((bits[i] & seatBit) != 0) {
            AppendWithSuit(static_cast<std::int32_t>(i), cards[i], suits[i]);
        }
    }
}

// Takes over the cards but not the seat, so the hand still answers for its own player.
void KnowledgeRepresentationModel::KRPlayerHand::CopyCardsFrom(const KRPlayerHand& other) {
    count_ = other.count_;
    ordered_ = other.ordered_;
    // Only the places held are read.
    for (std::uint64_t bits = ordered_; bits != 0; bits &= bits - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(bits));
        placed_[at] = other.placed_[at];
    }
    later_ = other.later_;
    slotBits_ = other.slotBits_;
    suitsInHand_ = other.suitsInHand_;
    suitCounts_ = other.suitCounts_;
    suitPlaced_ = other.suitPlaced_;
}

// Settles the books for a card that has just been erased from later_. The suit is passed in
// because the entry that held it is gone by then.
void KnowledgeRepresentationModel::KRPlayerHand::Removed(std::int32_t slot, const SuitData* suit) {
    SetSlotBit(slot, false);
    --count_;
    // The suit goes with the last card of it (suits compare as pointers).
    const auto it = std::find(suitsInHand_.begin(), suitsInHand_.end(), suit);
    const auto at = static_cast<std::size_t>(it - suitsInHand_.begin());
    if (it == suitsInHand_.end()) {
        return;
    }
    // A card of later_ has no bit here: no place is held twice.
    if (slot >= 0 && slot < orderedPlaces) {
        suitPlaced_[at] &= ~(std::uint64_t{1} << static_cast<unsigned>(slot));
    }
    // The decrement stands first in the condition, so it happens even when the suit stays. A suit
    // with one card in later_ and one placed goes to count 0 here, but keeps its entry because
    // suitPlaced_ still has a bit.
    if (--suitCounts_[at] == 0 && suitPlaced_[at] == 0) {
        suitsInHand_.erase(it);
        suitCounts_.erase(suitCounts_.begin() + static_cast<std::ptrdiff_t>(at));
        suitPlaced_.erase(suitPlaced_.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// Reports the two storages differently: a placed card sets slot and leaves at alone, a card of
// later_ sets slot to NoSlot and at to its index there. The callers tell them apart by the sign of
// slot. The slot that a card of later_ may have of its own stays in its entry.
bool KnowledgeRepresentationModel::KRPlayerHand::FindID(const std::string& cardID,
                                                        std::int32_t& slot, std::size_t& at) const {
    for (std::uint64_t bits = ordered_; bits != 0; bits &= bits - 1) {
        const auto placedAt = static_cast<std::size_t>(std::countr_zero(bits));
        if (SameID(IdOf(*placed_[placedAt].card), cardID)) {
            slot = static_cast<std::int32_t>(placedAt);
            return true;
        }
    }
    for (std::size_t i = 0; i < later_.size(); ++i) {
        if (SameID(IdOf(*later_[i].card), cardID)) {
            slot = NoSlot;
            at = i;
            return true;
        }
    }
    return false;
}

bool KnowledgeRepresentationModel::KRPlayerHand::AddCard(const std::string& cardID, Card* card) {
    // A card added without a slot goes to later_, where it is found by id; RemoveCardAt cannot
    // reach it.
    return AddCardAt(NoSlot, cardID, card);
}

bool KnowledgeRepresentationModel::KRPlayerHand::AddCardAt(std::int32_t slot,
                                                           const std::string& cardID, Card* card) {
    // A slot stands for one record and so for one id, which lets a bit test replace the search
    // through the ids. Without a slot the ids have to be compared.
    if (slot >= 0 ? HasSlot(slot) : HasCard(cardID)) {
        DebugLogger::Log("kr player hand already contains card id: " + cardID);
        return false;
    }
    Append(slot, card);
    return true;
}

bool KnowledgeRepresentationModel::KRPlayerHand::RemoveCard(const std::string& cardID) {
    std::int32_t slot = NoSlot;
    std::size_t at = 0;
    if (!FindID(cardID, slot, at)) {
        return false;
    }
    if (slot >= 0) {
        return RemoveCardAt(slot);
    }
    // Copied before the erase, because Removed still needs the slot and the suit.
    const Entry entry = later_[at];
    later_.erase(later_.begin() + static_cast<std::ptrdiff_t>(at));
    Removed(entry.slot, entry.suit);
    return true;
}

bool KnowledgeRepresentationModel::KRPlayerHand::RemoveCardAt(std::int32_t slot) {
    if (slot >= 0 && slot < orderedPlaces && (ordered_ >> static_cast<unsigned>(slot) & 1u) != 0) {
        // Removed, written out: every play takes a card from most hands of
        // every model. The place's bit was set in the first word with it.
        const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(slot);
        ordered_ &= ~bit;
        --count_;
        // The suit is the one whose places hold the bit: the card's entry and
        // the suit list stay unread (each a cache line of its own, cold after
        // the simulation between two plays).
        const std::size_t suits = suitPlaced_.size();
        std::size_t at = 0;
        // With suitPlaced_ {0b0011, 0b1100}, slot 2 has the bit 0b0100 and the search stops at
        // index 1.
        while (at < suits && (suitPlaced_[at] & bit) == 0) {
            ++at;
        }
        if (at < suits) {
            // The counts, of later_ alone, are read only for the suit's last card here.
            suitPlaced_[at] &= ~bit;
            // An empty place mask is not enough to drop the suit, as later_ may still hold a card
            // of it.
            if (suitPlaced_[at] == 0 && suitCounts_[at] == 0) {
                const auto gone = static_cast<std::ptrdiff_t>(at);
                suitsInHand_.erase(suitsInHand_.begin() + gone);
                suitCounts_.erase(suitCounts_.begin() + gone);
                suitPlaced_.erase(suitPlaced_.begin() + gone);
            }
        }
        return true;
    }
    if (!HasSlot(slot)) {
        return false;
    }
    // HasSlot said yes and the branch for placed cards was not taken, so the slot belongs to an
    // entry of later_ and the search cannot run to the end.
    const auto it = std::find_if(later_.begin(), later_.end(),
                                 [slot](const Entry& entry) { return entry.slot == slot; });
    const SuitData* suit = it->suit;
    later_.erase(it);
    Removed(slot, suit);
    return true;
}

// Takes all cards of the suit out and adds their slots behind what the caller's list holds, placed
// cards first. The caller clears the list if it wants this suit's slots alone, and has to update
// the card records itself.
void KnowledgeRepresentationModel::KRPlayerHand::RemoveSuitSlots(
    const SuitData* suit, std::vector<std::int32_t>& removed) {
    const auto at = std::find(suitsInHand_.begin(), suitsInHand_.end(), suit);
    if (at == suitsInHand_.end()) {
        return;
    }
    // Suits compare as pointers (CardData::CompareSuit).
    const auto suitAt = static_cast<std::size_t>(at - suitsInHand_.begin());
    for (std::uint64_t bits = suitPlaced_[suitAt]; bits != 0; bits &= bits - 1) {
        removed.push_back(static_cast<std::int32_t>(std::countr_zero(bits)));
        --count_;
    }
    // All places of the suit go at once: 0b1111 with suit places 0b0110 leaves 0b1001.
    ordered_ &= ~suitPlaced_[suitAt];
    // The entries that stay are moved down in one pass and keep their order. As kept does not run
    // ahead of i, no entry is overwritten before it has been looked at.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < later_.size(); ++i) {
        if (later_[i].suit == suit) {
            removed.push_back(later_[i].slot);
            SetSlotBit(later_[i].slot, false);
            --count_;
            continue;
        }
        later_[kept++] = later_[i];
    }
    later_.resize(kept);
    // suitsInHand_ is erased last of the three, since its erase invalidates the iterator from
    // which the other two offsets are taken.
    suitCounts_.erase(suitCounts_.begin() + (at - suitsInHand_.begin()));
    suitPlaced_.erase(suitPlaced_.begin() + (at - suitsInHand_.begin()));
    suitsInHand_.erase(at);
}

std::vector<std::string> KnowledgeRepresentationModel::KRPlayerHand::RemoveSuit(
    const SuitData* suit) {
    std::vector<std::string> removed;
    if (std::find(suitsInHand_.begin(), suitsInHand_.end(), suit) == suitsInHand_.end()) {
        return removed;
    }
    // The ids must be read before RemoveSuitSlots takes the cards away, as the slots it returns
    // mean nothing without them.
    ForEach([&](const Card* card, const SuitData* cardSuit, std::int32_t /*slot*/) {
        if (cardSuit == suit) {
            removed.push_back(IdOf(*card));
        }
    });
    std::vector<std::int32_t> slots;
    RemoveSuitSlots(suit, slots);
    return removed;
}

void KnowledgeRepresentationModel::KRPlayerHand::RemoveAllCards() {
    // placed_ keeps its old entries; without their bits in ordered_ they are not read.
    ordered_ = 0;
    later_.clear();
    count_ = 0;
    // Kept at their size: the next deal fills the same places.
    std::fill(slotBits_.begin(), slotBits_.end(), 0);
    suitsInHand_.clear();
    suitCounts_.clear();
    suitPlaced_.clear();
}

bool KnowledgeRepresentationModel::KRPlayerHand::HasCard(const std::string& cardID) const {
    std::int32_t slot = NoSlot;
    std::size_t at = 0;
    return FindID(cardID, slot, at);
}

Card* KnowledgeRepresentationModel::KRPlayerHand::GetCard(const std::string& cardID) const {
    std::int32_t slot = NoSlot;
    std::size_t at = 0;
    if (FindID(cardID, slot, at)) {
        // at has a meaning only for a card of later_; for a placed one it still holds its starting
        // zero.
        return slot >= 0 ? placed_[static_cast<std::size_t>(slot)].card : later_[at].card;
    }
    DebugLogger::Log("kr player hand does not contain card id: " + cardID);
    return nullptr;
}

std::vector<Card*> KnowledgeRepresentationModel::KRPlayerHand::GetCards() const {
    std::vector<Card*> cards;
    AppendCards(cards);
    return cards;
}

void KnowledgeRepresentationModel::KRPlayerHand::AppendCards(std::vector<Card*>& cards) const {
    // count_ covers placed cards and those of later_, so this one reserve is enough for both.
    cards.reserve(cards.size() + static_cast<std::size_t>(count_));
    ForEach([&](Card* card, const SuitData* /*suit*/, std::int32_t /*slot*/) {
        cards.push_back(card);
    });
}

std::vector<std::pair<std::string, Card*>> KnowledgeRepresentationModel::KRPlayerHand::Entries()
    const {
    std::vector<std::pair<std::string, Card*>> entries;
    entries.reserve(static_cast<std::size_t>(count_));
    ForEach([&](Card* card, const SuitData* /*suit*/, std::int32_t /*slot*/) {
        entries.emplace_back(IdOf(*card), card);
    });
    return entries;
}

// ---- CardKnowledge -----------------------------------------------------------

namespace {

// A key of zero tells nothing about the id, so the characters are hashed instead; IndexOf compares
// the strings in that case.
std::size_t HashID(const std::string& cardID, std::uint64_t key) {
    if (key != 0) {
        // Multiplication carries low bits upward, so the upper half of the product depends on more
        // of the key than the lower half. The tables keep only the low bits of what is returned
        // here.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    }
    std::size_t h = 2166136261u;
    for (const char c : cardID) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // Folds higher bits into the low ones, which are those the table mask keeps.
    return h ^ (h >> 7);
}

// Objects lie at aligned addresses, so the lowest address bits are alike. The upper half of the
// product spreads them before the table masks it.
std::size_t HashCard(const Card* card) {
    return static_cast<std::size_t>(
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(card)) *
         0x9E3779B97F4A7C15ull) >>
        32);
}

}  // namespace

// Starts with an empty list and not with null, because the other methods dereference ids_
// unchecked. The list may be shared with saved states and with other models dealt the same cards.
KnowledgeRepresentationModel::CardKnowledge::CardKnowledge()
    : ids_(std::make_shared<std::vector<std::string>>()) {}

// Searches from the hash onward, place by place, until the id or an empty place turns up. The
// table is at most half full, so an empty place exists and the loop ends.
std::int32_t KnowledgeRepresentationModel::CardKnowledge::IndexOf(const std::string& cardID) const {
    if (index_.empty()) {
        return -1;
    }
    const std::uint64_t key = PackCardID(cardID);
    // The table size is a power of two, so size - 1 works as a mask: with 64 places a hash of 130
    // starts at 2, and the place after 63 is 0.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t at = HashID(cardID, key) & mask;; at = (at + 1) & mask) {
        const std::int32_t i = index_[at];
        if (i < 0) {
            return -1;
        }
        // A key other than zero decides by itself, which relies on two different ids not sharing
        // one. Only ids with key zero are compared as strings.
        if (indexKeys_[at] == key && (key != 0 || (*ids_)[static_cast<std::size_t>(i)] == cardID)) {
            return i;
        }
    }
}

std::int32_t KnowledgeRepresentationModel::CardKnowledge::IndexOfCard(const Card& card) const {
    // The address is tried first, which leaves the card's id unread. An entry whose record now
    // holds another card is stepped over and does not end the search, since entries placed after
    // it may still follow.
    if (!cardIndex_.empty()) {
        const std::size_t mask = cardIndex_.size() - 1;
        for (std::size_t at = HashCard(&card) & mask;; at = (at + 1) & mask) {
            const std::int32_t i = cardIndex_[at];
            if (i < 0) {
                break;
            }
            // A record replaced by Insert may have left its old card here.
            if (cards_[static_cast<std::size_t>(i)].GetCard() == &card) {
                return i;
            }
        }
    }
    // Another object for the same card.
    return IndexOf(IdOf(card));
}

// Goes through MutableAt, so even a caller that changes nothing makes a copy of the record for
// undo. The const version has no such cost.
KnowledgeRepresentationModel::KRCard* KnowledgeRepresentationModel::CardKnowledge::Find(
    const std::string& cardID) {
    const std::int32_t i = IndexOf(cardID);
    return i < 0 ? nullptr : &MutableAt(static_cast<std::size_t>(i));
}

const KnowledgeRepresentationModel::KRCard* KnowledgeRepresentationModel::CardKnowledge::Find(
    const std::string& cardID) const {
    const std::int32_t i = IndexOf(cardID);
    return i < 0 ? nullptr : &cards_[static_cast<std::size_t>(i)];
}

// Copies a record before its first change since the last save. With a save of 52 records and stamp
// 7, the first change of record 10 stores its old state and marks it 7, so the second change
// returns early. Record 52 was made after the save and needs no copy.
void KnowledgeRepresentationModel::CardKnowledge::Note(std::size_t i) {
    if (saved_.empty()) {
        return;
    }
    const Saved& last = saved_.back();
    // A record made after the save goes when the save is undone.
    if (i >= last.count || notedFor_[i] == last.stamp) {
        return;
    }
    changes_.emplace_back(i, cards_[i]);
    notedFor_[i] = last.stamp;
}

// The note has to come before the write. A reference kept across a later Save would skip that
// save's note, so it must be fetched again.
KnowledgeRepresentationModel::KRCard& KnowledgeRepresentationModel::CardKnowledge::MutableAt(
    std::size_t i) {
    Note(i);
    return cards_[i];
}

KnowledgeRepresentationModel::KRCard& KnowledgeRepresentationModel::CardKnowledge::Insert(
    const std::string& cardID, KRCard card) {
    // Find has noted the old record by the time it is overwritten, so an undo can bring it back.
    if (KRCard* existing = Find(cardID)) {
        const bool sameCard = existing->GetCard() == card.GetCard();
        *existing = card;
        if (!sameCard) {
            // The card index is keyed by the object's address, so another object for the same id
            // needs an entry of its own.
            RebuildIndex();
        }
        return *existing;
    }
    return InsertNew(cardID, card);
}

// The caller must know that the id has no record; none is looked for here. The returned reference
// holds until the next insertion, which may move the records.
KnowledgeRepresentationModel::KRCard& KnowledgeRepresentationModel::CardKnowledge::InsertNew(
    const std::string& cardID, KRCard card) {
    // Saved states keep the id list they were saved with.
    if (ids_.use_count() > 1) {
        // Models dealt the same cards share one list as well, so this copy also keeps a new id out
        // of the other models.
        ids_ = std::make_shared<std::vector<std::string>>(*ids_);
    }
    ids_->push_back(cardID);
    cards_.push_back(card);
    // What was at this index when the last save was made (before a clear)
    // is noted already.
    notedFor_.push_back(saved_.empty() ? 0 : saved_.back().stamp);
    // At most half full, so a search meets an empty slot soon.
    if (index_.size() < 2 * ids_->size()) {
        // With 64 places the 33rd record comes here, as 2 * 33 is more than 64, and the table
        // grows to 128. The rebuild enters the new record along with the old ones.
        RebuildIndex();
    } else {
        IndexAt(ids_->size() - 1);
        IndexCardAt(ids_->size() - 1);
    }
    return cards_.back();
}

void KnowledgeRepresentationModel::CardKnowledge::Clear() {
    // Read before ClearForSave, which may move the records away and with them the size.
    const std::size_t count = cards_.size();
    ClearForSave();
    // Needed even after the move, as a moved-from vector is not guaranteed to be empty.
    cards_.clear();
    cards_.reserve(count);
    // A new list and not a cleared one, because saved states or other models may still share the
    // old.
    auto ids = std::make_shared<std::vector<std::string>>();
    ids->reserve(count);
    ids_ = std::move(ids);
    notedFor_.clear();
    // The keys can stay: IndexOf reads a key only where the index entry is not negative.
    std::fill(index_.begin(), index_.end(), -1);
    std::fill(cardIndex_.begin(), cardIndex_.end(), -1);
}

// Replaces all records by one per dealt card: record i takes its id, card and seats from place i
// of the three lists. They must be of equal length, with no id twice, as nothing is looked up
// here.
void KnowledgeRepresentationModel::CardKnowledge::Deal(
    const std::shared_ptr<std::vector<std::string>>& ids, const std::vector<Card*>& cards,
    const std::vector<std::uint8_t>& bits, const CardKnowledge* sameDeal) {
    // As Clear hands the records to the last save.
    ClearForSave();
    cards_.clear();
    cards_.reserve(cards.size());
    // A deal's records hold one of two sets of seats: each is made once.
    KRCard made;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i == 0 || bits[i] != made.PlayerMask()) {
            made = KRCard::ForSeats(nullptr, bits[i]);
        }
        cards_.push_back(made.WithCard(cards[i]));
    }
    ids_ = ids;
    // The old records have been handed over whole, so the new ones count as noted for the last
    // save and a change to them makes no copy.
    notedFor_.assign(cards.size(), saved_.empty() ? 0 : saved_.back().stamp);
    // The size RebuildIndex would choose; the index of a model dealt the
    // same ids and cards at that size is this one's.
    std::size_t size = std::max<std::size_t>(index_.size(), 64);
    while (size < 2 * ids_->size()) {
        size *= 2;
    }
    // The id lists are compared by address, which also rules out a model that has added an id
    // since, as that gave it a list of its own. Of the cards only the number is compared, so
    // sameDeal must have been dealt this very card list.
    if (sameDeal != nullptr && sameDeal->ids_ == ids_ && sameDeal->index_.size() == size &&
        sameDeal->cards_.size() == cards_.size()) {
        index_ = sameDeal->index_;
        indexKeys_ = sameDeal->indexKeys_;
        cardIndex_ = sameDeal->cardIndex_;
        return;
    }
    RebuildIndex();
}

void KnowledgeRepresentationModel::CardKnowledge::ClearForSave() {
    // One save takes the records once. At a second clear they are already put aside, and what
    // would be lost are records made after the save, which its undo drops anyway.
    if (saved_.empty() || saved_.back().cleared) {
        return;
    }
    // Changes noted since the save are undone over these.
    saved_.back().cleared = true;
    Cleared& cleared = cleared_.emplace_back();
    cleared.cards = std::move(cards_);
    // Marks where the changes made before the clear end, so that Undo applies just those over the
    // restored records.
    cleared.changes = changes_.size();
}

// Copies no records: sizes and a stamp are enough, and Note copies a record when it first changes.
// The id list is noted only if it differs from the one noted last, together with the index of this
// save.
void KnowledgeRepresentationModel::CardKnowledge::Save() {
    // The ids noted still hold a reference, so their address is theirs.
    if (savedIDs_.empty() || savedIDs_.back().second.get() != ids_.get()) {
        savedIDs_.emplace_back(saved_.size(), ids_);
    }
    // A fresh stamp makes all marks in notedFor_ out of date at once, so each record counts as not
    // yet noted without a loop over them.
    saved_.push_back({cards_.size(), changes_.size(), nextStamp_++, false});
}

bool KnowledgeRepresentationModel::CardKnowledge::Undo() {
    if (saved_.empty()) {
        return false;
    }
    // The index of the save being undone, compared further down with the save that noted the id
    // list.
    const std::size_t at = saved_.size() - 1;
    const Saved last = saved_.back();
    saved_.pop_back();
    std::size_t changesEnd = changes_.size();
    if (last.cleared) {
        // After a clear the old records come back first; the changes noted before it are then
        // undone over them.
        cards_ = std::move(cleared_.back().cards);
        changesEnd = cleared_.back().changes;
        cleared_.pop_back();
    }
    cards_.resize(last.count);
    // Marks of earlier saves may be lost. If record 5 changes under stamp 1 and again under stamp
    // 2, undoing the second save leaves its mark at 2, and the next change notes it for stamp 1
    // once more.
    notedFor_.resize(last.count, 0);
    // Newest first, so a record noted twice ends as it was at the save.
    for (std::size_t c = changesEnd; c > last.firstChange; --c) {
        const auto& [i, before] = changes_[c - 1];
        cards_[i] = before;
    }
    changes_.resize(last.firstChange);
    // Every save has its ids noted at or before it.
    const IDList& ids = savedIDs_.back().second;
    // While a save holds the list, an insertion works on a copy of it. The same address therefore
    // means the same ids, and the index still fits.
    if (ids.get() != ids_.get()) {
        // Written in place again only once no saved state shares it (see Insert).
        ids_ = std::const_pointer_cast<std::vector<std::string>>(ids);
        RebuildIndex();
    }
    // Earlier saves may rely on the same noted list, so it is dropped only together with the save
    // that noted it.
    if (savedIDs_.back().first == at) {
        savedIDs_.pop_back();
    }
    // A record replaced by Insert comes back with its old card, which the
    // card index may not find: IndexOfCard then finds it by its id.
    return true;
}

void KnowledgeRepresentationModel::CardKnowledge::IndexAt(std::size_t i) {
    const std::string& cardID = (*ids_)[i];
    const std::uint64_t key = PackCardID(cardID);
    const std::size_t mask = index_.size() - 1;
    std::size_t at = HashID(cardID, key) & mask;
    // Takes the first free place from the hash onward without looking for the id, so an id must be
    // entered once per rebuild. The loop ends because the table is at most half full.
    while (index_[at] >= 0) {
        at = (at + 1) & mask;
    }
    index_[at] = static_cast<std::int32_t>(i);
    indexKeys_[at] = key;
}

void KnowledgeRepresentationModel::CardKnowledge::IndexCardAt(std::size_t i) {
    const Card* card = cards_[i].GetCard();
    // A record without a card object has no address to enter; it can be found by its id alone.
    if (card == nullptr || cardIndex_.empty()) {
        return;
    }
    const std::size_t mask = cardIndex_.size() - 1;
    std::size_t at = HashCard(card) & mask;
    while (cardIndex_[at] >= 0) {
        at = (at + 1) & mask;
    }
    cardIndex_[at] = static_cast<std::int32_t>(i);
}

// Does not shrink the table and starts at 64 places or more: 40 ids need 80, which makes it 128.
// Entries are made afresh from the ids and records, so both must be up to date before the call.
void KnowledgeRepresentationModel::CardKnowledge::RebuildIndex() {
    std::size_t size = std::max<std::size_t>(index_.size(), 64);
    while (size < 2 * ids_->size()) {
        size *= 2;
    }
    index_.assign(size, -1);
    indexKeys_.assign(size, 0);
    cardIndex_.assign(size, -1);
    for (std::size_t i = 0; i < ids_->size(); ++i) {
        IndexAt(i);
        IndexCardAt(i);
    }
}

// ---- KnowledgeRepresentationModel --------------------------------------------

KnowledgeRepresentationModel::KnowledgeRepresentationModel(int playerID, int playerCount)
    : playerID_(playerID) {
    ResetKnowledge(playerCount);
}

// Records and hands are emptied together, because the hands refer to the records by index.
void KnowledgeRepresentationModel::ResetKnowledge(int playerCount) {
    cardKnowledge_.Clear();
    ResetHands(playerCount);
}

void KnowledgeRepresentationModel::Deal(int playerCount, const DealtCards& dealt,
                                        const KnowledgeRepresentationModel* sameDeal) {
    ResetHands(playerCount);
    // With four players and playerID_ 1, everySeat is 0b1111, own is 0b0010 and others is 0b1101.
    // A card dealt to this seat is known to be there; any other card may be with each of the other
    // seats.
    const auto everySeat = static_cast<std::uint8_t>((1u << std::clamp(playerCount, 0, 8)) - 1u);
    const bool ownSeat = playerID_ >= 0 && playerID_ < 8;
    const auto own = static_cast<std::uint8_t>(ownSeat ? 1u << playerID_ : 0u);
    const auto others = static_cast<std::uint8_t>(everySeat & ~own);
    dealtSeats_.resize(dealt.cards.size());
    for (std::size_t i = 0; i < dealt.cards.size(); ++i) {
        dealtSeats_[i] = dealt.seats[i] == playerID_ ? own : others;
    }
    cardKnowledge_.Deal(dealt.ids, dealt.cards, dealtSeats_,
                        sameDeal != nullptr ? &sameDeal->cardKnowledge_ : nullptr);
    // Every other seat may hold the same cards, so their hands are one
    // hand filled once.
    const KRPlayerHand* otherHand = nullptr;
    for (KRPlayerHand& hand : handKnowledge_) {
        const int seat = hand.PlayerID();
        // The dealt masks are eight bits wide, so a seat beyond them has no bit to be filled by.
        if (seat < 0 || seat >= 8) {
            continue;
        }
        const bool other = seat != playerID_;
        if (other && otherHand != nullptr) {
            hand.CopyCardsFrom(*otherHand);
            continue;
        }
        hand.FillDealt(dealt.cards, dealt.suits, dealtSeats_,
                       static_cast<std::uint8_t>(1u << seat));
        if (other) {
            otherHand = &hand;
        }
    }
}

void KnowledgeRepresentationModel::ResetHands(int playerCount) {
    // The hands of every deal but the first are emptied in place, so they
    // keep the room their cards took.
    if (static_cast<int>(handKnowledge_.size()) != std::max(playerCount, 0)) {
        handKnowledge_.clear();
        // A hand's index is its seat, which HandOf and GetHand rely on.
        for (int seat = 0; seat < playerCount; ++seat) {
            handKnowledge_.emplace_back(seat);
        }
        return;
    }
    for (KRPlayerHand& hand : handKnowledge_) {
        hand.RemoveAllCards();
    }
}

KnowledgeRepresentationModel::KRPlayerHand* KnowledgeRepresentationModel::HandOf(int playerID) {
    // Null tells the callers that nothing is kept for this seat.
    if (playerID < 0 || playerID >= static_cast<int>(handKnowledge_.size())) {
        return nullptr;
    }
    return &handKnowledge_[static_cast<std::size_t>(playerID)];
}

const KnowledgeRepresentationModel::KRPlayerHand* KnowledgeRepresentationModel::GetHand(
    int playerID) const {
    if (playerID < 0 || playerID >= static_cast<int>(handKnowledge_.size())) {
        return nullptr;
    }
    return &handKnowledge_[static_cast<std::size_t>(playerID)];
}

bool KnowledgeRepresentationModel::AddCard(int playerID, const std::string& cardID, Card* card) {
    std::int32_t slot = cardKnowledge_.IndexOf(cardID);
    if (slot >= 0) {
        // A record that would not change is not noted for undo.
        const auto at = static_cast<std::size_t>(slot);
        if (!cardKnowledge_.CardAt(at).DoesPlayerHaveCard(playerID)) {
            cardKnowledge_.MutableAt(at).AddPlayer(playerID);
        }
    } else {
        // A new record goes to the end, so its slot is the new size less one.
        cardKnowledge_.InsertNew(cardID, KRCard(card, playerID));
        slot = static_cast<std::int32_t>(cardKnowledge_.Size() - 1);
    }
    // The record is updated even when the seat has no hand. The result tells only whether the hand
    // took the card, not whether the record changed.
    KRPlayerHand* hand = HandOf(playerID);
    return hand != nullptr && hand->AddCardAt(slot, cardID, card);
}

void KnowledgeRepresentationModel::AddCardForPlayers(std::uint8_t playerMask,
                                                     const std::string& cardID, Card* card) {
    if (playerMask == 0) {
        return;
    }
    // The short way needs an id without a record, a card object, and a hand for each seat in the
    // mask. With four hands the mask 0b10010 shifted by 4 leaves 1, so that card is added seat by
    // seat.
    const bool fresh = cardKnowledge_.IndexOf(cardID) < 0 && card != nullptr &&
                       (playerMask >> std::min(PlayerCount(), 8)) == 0;
    if (!fresh) {
        for (int seat = 0; seat < 8; ++seat) {
            if ((playerMask >> seat & 1u) != 0) {
                AddCard(seat, cardID, card);
            }
        }
        return;
    }
    // A new record: made with all its seats at once, and no hand holds it yet.
    cardKnowledge_.InsertNew(cardID, KRCard::ForSeats(card, playerMask));
    const auto slot = static_cast<std::int32_t>(cardKnowledge_.Size() - 1);
    for (unsigned seats = playerMask; seats != 0; seats &= seats - 1) {
        // Neither the index nor a duplicate is checked here; the conditions of fresh have settled
        // both.
        handKnowledge_[static_cast<std::size_t>(std::countr_zero(seats))].Append(slot, card);
    }
}

// Every card of a model's hands has a record (the hands change only with
// their records), so a card without one is in no hand.
void KnowledgeRepresentationModel::RemoveCardAt(int playerID, std::int32_t slot) {
    const auto at = static_cast<std::size_t>(slot);
    // Asked through CardAt first, so a seat that is already ruled out costs no copy for undo.
    if (cardKnowledge_.CardAt(at).DoesPlayerHaveCard(playerID)) {
        cardKnowledge_.MutableAt(at).RemovePlayer(playerID);
    }
    if (KRPlayerHand* hand = HandOf(playerID)) {
        hand->RemoveCardAt(slot);
    }
}

void KnowledgeRepresentationModel::RemoveCard(int playerID, const std::string& cardID) {
    const std::int32_t slot = cardKnowledge_.IndexOf(cardID);
    if (slot >= 0) {
        RemoveCardAt(playerID, slot);
    }
}

void KnowledgeRepresentationModel::RemoveCardFromAllPlayers(const std::string& cardID) {
    const std::int32_t slot = cardKnowledge_.IndexOf(cardID);
    if (slot >= 0) {
        RemoveRecordFromAllPlayers(slot);
    }
}

void KnowledgeRepresentationModel::RemoveCardFromAllPlayers(const Card& card) {
    std::int32_t hint = -1;
    RemoveCardFromAllPlayers(card, hint);
}

// hint is a slot to try first and receives the slot found, so it can be passed on to the next
// model. It stays as it was when the card has no record.
void KnowledgeRepresentationModel::RemoveCardFromAllPlayers(const Card& card, std::int32_t& hint) {
    std::int32_t slot = cardKnowledge_.IndexOfCard(card, hint);
    // A record made for this object under another id belongs to that id.
    if (slot >= 0 && !SameID(cardKnowledge_.IDAt(static_cast<std::size_t>(slot)), IdOf(card))) {
        slot = cardKnowledge_.IndexOf(IdOf(card));
    }
    if (slot >= 0) {
        hint = slot;
        RemoveRecordFromAllPlayers(slot);
    }
}

void KnowledgeRepresentationModel::RemoveRecordFromAllPlayers(std::int32_t slot) {
    const auto at = static_cast<std::size_t>(slot);
    // The hands change only with their records, so only the record's seats
    // hold the card; a seat past the records' reach is asked all the same.
    const std::uint8_t seats = cardKnowledge_.CardAt(at).PlayerMask();
    if (cardKnowledge_.CardAt(at).PlayerCount() > 0) {
        // The record stays in place with no seats. Taking it out would shift the records behind
        // it, and the slots in the hands would point at the wrong cards.
        cardKnowledge_.MutableAt(at).RemoveAllPlayers();
    }
    const int playerCount = PlayerCount();
    for (unsigned bits = seats; bits != 0; bits &= bits - 1) {
        // A record may list a seat for which there is no hand.
        const int seat = std::countr_zero(bits);
        if (seat < playerCount) {
            handKnowledge_[static_cast<std::size_t>(seat)].RemoveCardAt(slot);
        }
    }
    for (int seat = KRCard::MaxSeats; seat < playerCount; ++seat) {
        handKnowledge_[static_cast<std::size_t>(seat)].RemoveCardAt(slot);
    }
}

void KnowledgeRepresentationModel::RemoveSuit(int playerID, const SuitData* suit) {
    KRPlayerHand* hand = HandOf(playerID);
    if (hand == nullptr) {
        return;
    }
    // RemoveSuitSlots appends, so slots left from the last call would otherwise be taken off this
    // player too. The list is a member so that its storage is reused.
    removedSlots_.clear();
    hand->RemoveSuitSlots(suit, removedSlots_);
    // The model adds cards to its hands with their record's slot, so each slot here is an index
    // into the records.
    for (const std::int32_t slot : removedSlots_) {
        const auto at = static_cast<std::size_t>(slot);
        if (cardKnowledge_.CardAt(at).DoesPlayerHaveCard(playerID)) {
            cardKnowledge_.MutableAt(at).RemovePlayer(playerID);
        }
    }
}

// The order matters: the card is first taken from all seats, then given to one, which makes that
// seat's chance 1 / 1. Reversed, the removal would take it from the new holder as well.
void KnowledgeRepresentationModel::SetCardToPlayer(int playerID, const std::string& cardID,
                                                   Card* card) {
    RemoveCardFromAllPlayers(cardID);
    AddCard(playerID, cardID, card);
}

// This and the other readers below answer for a seat without a hand as for one with no cards.
int KnowledgeRepresentationModel::GetNumberOfCards(int playerID) const {
    const KRPlayerHand* hand = GetHand(playerID);
    return hand == nullptr ? 0 : hand->GetNumberOfCards();
}

int KnowledgeRepresentationModel::GetNumberOfSuits(int playerID) const {
    const KRPlayerHand* hand = GetHand(playerID);
    return hand == nullptr ? 0 : hand->GetNumberOfSuits();
}

std::vector<Card*> KnowledgeRepresentationModel::GetCardsForPlayer(int playerID) const {
    const KRPlayerHand* hand = GetHand(playerID);
    return hand == nullptr ? std::vector<Card*>{} : hand->GetCards();
}

void KnowledgeRepresentationModel::AppendCardsForPlayer(int playerID,
                                                        std::vector<Card*>& cards) const {
    if (const KRPlayerHand* hand = GetHand(playerID)) {
        hand->AppendCards(cards);
    }
}

std::vector<const SuitData*> KnowledgeRepresentationModel::GetSuitsForPlayer(int playerID) const {
    const KRPlayerHand* hand = GetHand(playerID);
    return hand == nullptr ? std::vector<const SuitData*>{} : hand->GetSuits();
}

// True when at least one card of the suit has this seat as its only possible holder. If two hearts
// are possible here, one with seats {1, 2} and one with {2}, seat 2 is certain because of the
// second. False means not certain, not that the suit is missing.
bool KnowledgeRepresentationModel::IsGuarenteedToHaveSuit(int playerID,
                                                          const SuitData* suit) const {
    const KRPlayerHand* hand = GetHand(playerID);
    if (hand == nullptr) {
        return false;
    }
    // A chance of 1: the seat is the record's only one. Only the suit's
    // cards are looked at: a decision asks for every later seat.
    const auto sole = [&](std::int32_t slot) {
        const KRCard& known = cardKnowledge_.CardAt(static_cast<std::size_t>(slot));
        return known.PlayerCount() == 1 && known.DoesPlayerHaveCard(playerID);
    };
    const auto& suits = hand->suitsInHand_;
    const auto at = std::find(suits.begin(), suits.end(), suit);
    if (at == suits.end()) {
        return false;
    }
    for (std::uint64_t bits = hand->suitPlaced_[static_cast<std::size_t>(at - suits.begin())];
         bits != 0; bits &= bits - 1) {
        if (sole(static_cast<std::int32_t>(std::countr_zero(bits)))) {
            return true;
        }
    }
    for (const KRPlayerHand::Entry& entry : hand->later_) {
        // later_ mixes the suits, so each entry's suit is checked. An entry without a slot has no
        // record to ask.
        if (entry.suit == suit && entry.slot >= 0 && sole(entry.slot)) {
            return true;
        }
    }
    return false;
}

float KnowledgeRepresentationModel::GetPercentagePlayerHasCard(int playerID,
                                                               const Card& card) const {
    const std::int32_t i = cardKnowledge_.IndexOfCard(card);
    // A card without a record gives 0, the same as one this seat has been ruled out for.
    return i < 0 ? 0.0f
                 : cardKnowledge_.CardAt(static_cast<std::size_t>(i))
                       .GetPercentagePlayerHasCard(playerID);
}

float KnowledgeRepresentationModel::GetPercentagePlayerHasCard(int playerID,
                                                               const std::string& cardID) const {
    // The method is const, so this is the Find that makes no note for undo.
    const KRCard* known = cardKnowledge_.Find(cardID);
    return known == nullptr ? 0.0f : known->GetPercentagePlayerHasCard(playerID);
}

// The hands are not saved, since UndoHandKnowledge fills them again from the records. Saves stack
// up, and each undo takes back the latest.
void KnowledgeRepresentationModel::SaveHandKnowledge() {
    // KRCard holds its seat list by value, so what is noted is a deep copy.
    cardKnowledge_.Save();
}

void KnowledgeRepresentationModel::UndoHandKnowledge() {
    // With nothing saved the hands are left as they are.
    if (!cardKnowledge_.Undo()) {
        return;
    }
    for (KRPlayerHand& hand : handKnowledge_) {
        hand.RemoveAllCards();
        // The cards return in slot order, which may differ from the order before: a hand that held
        // slots 0 and 5 and later got 3 comes back as 0, 3, 5.
        for (std::size_t i = 0; i < cardKnowledge_.Size(); ++i) {
            const KRCard& known = cardKnowledge_.CardAt(i);
            // A record without a card object is passed over, as the hand reads the suit from the
            // card.
            if (known.DoesPlayerHaveCard(hand.PlayerID()) && known.GetCard() != nullptr) {
                hand.AddCardAt(static_cast<std::int32_t>(i), cardKnowledge_.IDAt(i),
                               known.GetCard());
            }
        }
    }
}

// ---- KnowledgeUpdater --------------------------------------------------------

namespace {

// Whether a card object is in the list twice. A deal is a deck's worth of
// cards: they go into a small open table by address, where a sort of the
// list would take a branch guessed wrong at nearly every step.
bool AnyCardTwice(const std::vector<Card*>& cards) {
    constexpr std::size_t tableSize = 256;
    // Up to 128 cards leave at least half of the 256 places free, so the search below meets an
    // empty one. For a longer list, sorting brings equal pointers next to each other.
    if (cards.size() > tableSize / 2) {
        std::vector<Card*> sorted(cards);
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }
    std::array<Card*, tableSize> table{};
    for (Card* card : cards) {
        const auto address = reinterpret_cast<std::uintptr_t>(card);
        // The top eight bits of the product give 0 to 255, just the places of the table; the shift
        // and tableSize have to change together.
        std::size_t at = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 56);
        // Null marks a free place, so the list must not contain null cards. CardsDealt leaves
        // unknown ids out before it asks.
        while (table[at] != nullptr) {
            if (table[at] == card) {
                return true;
            }
            at = (at + 1) % tableSize;
        }
        table[at] = card;
    }
    return false;
}

void SaveAll(const std::vector<KnowledgeRepresentationModel*>& models) {
    for (KnowledgeRepresentationModel* model : models) {
        model->SaveHandKnowledge();
    }
}

}  // namespace

// Starts each model anew from the deal: a model's own cards are certain, and any other card is
// possible at all the other seats. The usual deal is handed to the models whole; unusual ones are
// added card by card with the same meaning.
void KnowledgeUpdater::CardsDealt(const std::vector<KnowledgeRepresentationModel*>& models,
                                  const AIGameView& game, const SeatCardIDs& hands) {
    SaveAll(models);
    const int playerCount = game.PlayerCount();
    // Each card is looked up once for all the models, and its id and suit
    // are kept once for them all. Kept from deal to deal for its storage.
    thread_local KnowledgeRepresentationModel::DealtCards cards;
    cards.Clear();
    // A new list for each deal, because the models keep a reference to the one they were dealt.
    cards.ids = std::make_shared<std::vector<std::string>>();
    bool seatsInRange = true;
    for (const auto& [seat, cardIDs] : hands) {
        for (const std::string& cardID : cardIDs) {
            Card* card = game.CardByID(cardID);
            if (card == nullptr) {
                DebugLogger::LogError("knowledge: unknown card id dealt: " + cardID);
                continue;
            }
            // The four lists grow together, so one index means the same card in each; an unknown
            // id is left out of all of them.
            cards.ids->push_back(cardID);
            cards.cards.push_back(card);
            cards.suits.push_back(DataOf(*card).Suit());
            cards.seats.push_back(seat);
            seatsInRange = seatsInRange && seat >= 0 && seat < playerCount;
        }
    }
    // A card dealt twice, or a seat the models do not have, goes card by
    // card below.
    const bool byWholeDeal =
        playerCount >= 1 && playerCount <= 8 && seatsInRange && !AnyCardTwice(cards.cards);
    // The whole deal needs seats that fit the eight-bit masks and a single record per card.
    if (byWholeDeal) {
        const KnowledgeRepresentationModel* dealtBefore = nullptr;
        for (KnowledgeRepresentationModel* model : models) {
            // Each model is given the one dealt before it, whose finished index it can copy
            // instead of building the same one; the first gets null.
            model->Deal(playerCount, cards, dealtBefore);
            dealtBefore = model;
        }
        cards.Clear();
        return;
    }
    for (KnowledgeRepresentationModel* model : models) {
        model->ResetKnowledge(playerCount);
    }
    // cardID points into cards.ids, which must stay unchanged until the loops below are done. The
    // models have lists of their own after ResetKnowledge, so their insertions do not touch it.
    struct Dealt {
        int seat = -1;
        const std::string* cardID = nullptr;
        Card* card = nullptr;
    };
    std::vector<Dealt> dealt;
    for (std::size_t i = 0; i < cards.cards.size(); ++i) {
        dealt.push_back({cards.seats[i], &(*cards.ids)[i], cards.cards[i]});
    }
    for (KnowledgeRepresentationModel* model : models) {
        const int owner = model->PlayerID();
        const bool bySeatMask = playerCount <= 8;
        const auto everySeat =
            static_cast<std::uint8_t>((1u << std::clamp(playerCount, 0, 8)) - 1u);
        const auto others = static_cast<std::uint8_t>(
            owner >= 0 && owner < 8 ? everySeat & ~(1u << owner) : everySeat);
        for (const Dealt& each : dealt) {
            // A card dealt twice keeps one record, and its possible seats add up.
            if (each.seat == owner) {
                model->AddCard(owner, *each.cardID, each.card);
                continue;
            }
            if (bySeatMask) {
                model->AddCardForPlayers(others, *each.cardID, each.card);
                continue;
            }
            // More than eight seats do not fit the mask, so they are added one at a time.
            for (int other = 0; other < playerCount; ++other) {
                if (other != owner) {
                    model->AddCard(other, *each.cardID, each.card);
                }
            }
        }
    }
    cards.Clear();
}

void KnowledgeUpdater::CardsPassed(const std::vector<KnowledgeRepresentationModel*>& models,
                                   const AIGameView& game, const std::vector<Pass>& passes) {
    SaveAll(models);
    // Gives null for a seat without a model; that side of the pass is then skipped.
    auto modelOf = [&](int seat) -> KnowledgeRepresentationModel* {
        for (KnowledgeRepresentationModel* model : models) {
            if (model->PlayerID() == seat) {
                return model;
            }
        }
        return nullptr;
    };
    // Models outside the pass keep what they have: with four seats, seat 2 takes a freshly dealt
    // card of seat 0 to be possible at 0, 1 and 3, and a pass from 0 to 1 stays within these.
    for (const Pass& pass : passes) {
        // Only the two seats of a pass see where its cards went.
        for (KnowledgeRepresentationModel* witness :
             {modelOf(pass.toPlayerID), modelOf(pass.fromPlayerID)}) {
            if (witness == nullptr) {
                continue;
            }
            for (const std::string& cardID : pass.cardIDs) {
                if (Card* card = game.CardByID(cardID)) {
                    // Afterwards the receiving seat is the record's only one, so both witnesses
                    // give it a chance of 1.
                    witness->SetCardToPlayer(pass.toPlayerID, cardID, card);
                }
            }
        }
    }
}

void KnowledgeUpdater::CardPlayed(const std::vector<KnowledgeRepresentationModel*>& models,
                                  const AIGameView& game, int playerID, const std::string& cardID,
                                  bool brokeHearts) {
    // Saved even when the id turns out to be unknown, so a play makes one save per model either
    // way and the undos stay in step.
    SaveAll(models);
    Card* card = game.CardByID(cardID);
    if (card == nullptr) {
        DebugLogger::LogError("knowledge: unknown card id played: " + cardID);
        return;
    }
    const HeartsRules& rules = game.Rules();
    Card* lead = game.LeadCard();
    // No lead yet means that this card opens the trick, and it then follows its own suit.
    if (lead == nullptr) {
        lead = card;
    }
    const CardData& played = DataOf(*card);
    // Only the rare forced plays read the whole deck.
    auto removeFromSeat = [&](auto&& shouldRemove) {
        for (Card* other : game.DeckCards()) {
            if (shouldRemove(DataOf(*other))) {
                for (KnowledgeRepresentationModel* model : models) {
                    model->RemoveCard(playerID, IdOf(*other));
                }
            }
        }
    };

    const bool followsLead = played.CompareSuit(DataOf(*lead).Suit());
    if (followsLead && brokeHearts && played.CompareCard(DataOf(*lead)) &&
        !rules.GetPointCardCanBeLedAnyTime(played)) {
        // Leading such a card before hearts are broken is legal only for a
        // hand that holds nothing else.
        removeFromSeat([&](const CardData& other) { return !other.CompareSuit(played.Suit()); });
    }
    if (!followsLead) {
        // A player must follow the lead's suit when able to, so playing another suit shows that
        // the seat has none of it.
        for (KnowledgeRepresentationModel* model : models) {
            model->RemoveSuit(playerID, DataOf(*lead).Suit());
        }
        if (game.IsFirstTrick() && rules.GetPointsForCard(played) > 0) {
            // Points fall on the first trick only from a hand of nothing else.
            removeFromSeat(
                [&](const CardData& other) { return rules.GetPointsForCard(other) <= 0; });
        }
    }
    // The models dealt the same cards hold them at the same places, so the
    // first one's place spares the others their lookup.
    std::int32_t slot = -1;
    for (KnowledgeRepresentationModel* model : models) {
        // After a play no seat holds the card, so it goes from all of them in each model, the
        // player's own included.
        model->RemoveCardFromAllPlayers(*card, slot);
    }
}

// ---- GlobalKnowledge ---------------------------------------------------------

void GlobalKnowledge::Initialize(std::vector<std::shared_ptr<PlayerInfo>> players) {
    players_ = std::move(players);
}

const std::vector<KnowledgeRepresentationModel*>& GlobalKnowledge::Models() const {
    // Collected afresh on each call, so a controller or model set since the last one is seen. The
    // returned list is the member itself and changes with the next call.
    models_.clear();
    for (const auto& info : players_) {
        const PlayerController* controller = info ? info->GetPlayerController() : nullptr;
        if (controller != nullptr && controller->KRModel()) {
            // A plain pointer without ownership, valid as long as the controller keeps its model.
            models_.push_back(controller->KRModel().get());
        }
    }
    return models_;
}

const HeartsGame* GlobalKnowledge::Game() const {
    // A game set directly comes first; otherwise the first seat whose controller knows a game
    // supplies it.
    if (game_ != nullptr) {
        return game_;
    }
    // Made with the game but not told of it: the seats it serves know it.
    for (const auto& info : players_) {
        const PlayerController* controller = info ? info->GetPlayerController() : nullptr;
        if (controller != nullptr && controller->Game() != nullptr) {
            return controller->Game();
        }
    }
    return nullptr;
}

void GlobalKnowledge::OnCardsDealt(const SeatCardIDs& hands) {
    const HeartsGame* game = Game();
    // Without a game the event is dropped before a save is made, so there is nothing to undo for
    // it.
    if (game == nullptr) {
        return;
    }
    // The view is a temporary that lasts until the call returns, so the updater must not keep it.
    KnowledgeUpdater::CardsDealt(Models(), HeartsGameView(*game), hands);
}

void GlobalKnowledge::OnCardsPassed(const PassCommand& pass) {
    const HeartsGame* game = Game();
    if (game == nullptr) {
        return;
    }
    // All passes of the command go into one call and make one save, so a single undo takes them
    // back together.
    std::vector<KnowledgeUpdater::Pass> passes;
    for (const auto& command : pass.PassCardCommands()) {
        if (command) {
            passes.push_back({command->FromPlayerID(), command->ToPlayerID(), command->CardIDs()});
        }
    }
    KnowledgeUpdater::CardsPassed(Models(), HeartsGameView(*game), passes);
}

void GlobalKnowledge::OnCardPlayed(const PlayCardCommand& play, bool brokeHearts) {
    const HeartsGame* game = Game();
    if (game == nullptr) {
        return;
    }
    // brokeHearts comes from the caller and is not read from the view; CardPlayed needs it to tell
    // a forced lead.
    KnowledgeUpdater::CardPlayed(Models(), HeartsGameView(*game), play.PlayerID(), play.CardID(),
                                 brokeHearts);
}

}  // namespace hearts
