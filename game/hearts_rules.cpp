/*
 * Holds the rules of a Hearts game: which cards may be passed, led or followed, who wins a trick
 * and what piles of cards score. Values come from a JSON asset. LoadAsset makes a rules object,
 * LoadValues fills its members and then rebuilds two hash tables that hold rank values and point
 * card indices. The legality checks exist in two forms: one takes the whole situation as
 * arguments, the other asks the game set by Initialize for the current seat, lead card and flags.
 * Scoring turns piles into points per seat and rewrites them when a pile reaches the moon score.
 */
#include "game/hearts_rules.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "platform/io/resources.h"

namespace hearts {
namespace {

// Dereferences the card and its data without a test, so callers must rule out null first, as
// IsValidCardPlay does for the played card and the lead card.
const CardData& DataOf(const Card* card) {
    return *card->GetCardData();
}

std::string Describe(std::string_view path) {
    return "Rules asset \"" + std::string(path) + "\"";
}

// Returns null both for an absent or non-string member and for an asset that does not load. Each
// case logs its own message, so callers only test the pointer.
template <class T>
std::shared_ptr<const T> LoadReference(const platform::json::Json& data, const char* member,
                                       std::string_view path) {
    auto it = data.find(member);
    if (it == data.end() || !it->is_string()) {
        DebugLogger::LogError(Describe(path) + " has no \"" + member + "\"");
        return nullptr;
    }
    auto asset = platform::Resources::Load<T>(it->get<std::string>());
    if (!asset) {
        DebugLogger::LogError(Describe(path) + " names a missing asset in \"" + member + "\"");
    }
    return asset;
}

template <class T>
bool LoadReferenceList(const platform::json::Json& data, const char* member, std::string_view path,
                       std::vector<std::shared_ptr<const T>>& out) {
    // An absent list leaves out as it was, while a bad entry leaves it holding the entries loaded
    // before that one. After false, out must not be taken as a complete list.
    auto list = data.find(member);
    if (list == data.end() || !list->is_array()) {
        DebugLogger::LogError(Describe(path) + " has no list \"" + member + "\"");
        return false;
    }
    out.clear();
    for (const auto& entry : *list) {
        // An entry that is not a string becomes null here and so fails in the same way as a path
        // without an asset.
        auto asset =
            entry.is_string() ? platform::Resources::Load<T>(entry.get<std::string>()) : nullptr;
        if (!asset) {
            DebugLogger::LogError(Describe(path) + " names a missing asset in \"" + member + "\"");
            return false;
        }
        out.push_back(std::move(asset));
    }
    return true;
}

// Matches through CompareCard on the card data and not by Card pointer, so a different Card object
// whose data compares equal counts as held.
bool HandHolds(const std::vector<Card*>& handCards, const CardData& card) {
    return std::any_of(handCards.begin(), handCards.end(),
                       [&](const Card* c) { return DataOf(c).CompareCard(card); });
}

}  // namespace

// The tables are rebuilt even when reading fails, because ReadValues may already have replaced
// some members. They hold raw pointers and list indices, which must match what the members hold
// now.
bool HeartsRules::LoadValues(const platform::json::Json& data, std::string_view path) {
    const bool loaded = ReadValues(data, path);
    BuildFactTables();
    return loaded;
}

bool HeartsRules::ReadValues(const platform::json::Json& data, std::string_view path) {
    if (!data.is_object()) {
        DebugLogger::LogError(Describe(path) + " is not an object");
        return false;
    }
    // Both references are loaded before either is tested, so a file that lacks both logs both. The
    // two lists after them are read only while everything before has succeeded.
    startingCard_ = LoadReference<CardData>(data, "startingCard", path);
    deckData_ = LoadReference<hearts::DeckData>(data, "deckData", path);
    if (!startingCard_ || !deckData_ || !LoadReferenceList(data, "suitsData", path, suitsData_) ||
        !LoadReferenceList(data, "rankValues", path, rankValues_)) {
        return false;
    }

    auto list = data.find("pointCards");
    if (list == data.end() || !list->is_array()) {
        DebugLogger::LogError(Describe(path) + " has no list \"pointCards\"");
        return false;
    }
    pointCards_.clear();
    for (const auto& entry : *list) {
        if (!entry.is_object()) {
            DebugLogger::LogError(Describe(path) + " has a point card that is not an object");
            return false;
        }
        PointCard pointCard;
        pointCard.card = LoadReference<CardData>(entry, "card", path);
        if (!pointCard.card) {
            return false;
        }
        // An absent member takes its default, 0 points and not leadable, but one of the wrong type
        // makes value() throw. The catch turns that into a logged, failed load.
        try {
            pointCard.points = entry.value("points", 0);
            pointCard.canBeLeadAnyTime = entry.value("canBeLeadAnyTime", false);
        } catch (const platform::json::Json::exception& e) {
            DebugLogger::LogError(Describe(path) + ": " + e.what());
            return false;
        }
        pointCards_.push_back(std::move(pointCard));
    }

    try {
        // Without this member, players pass three cards.
        passCardCount_ = data.value("passCardCount", 3);
    } catch (const platform::json::Json::exception& e) {
        DebugLogger::LogError(Describe(path) + ": " + e.what());
        return false;
    }
    return true;
}

// Keeps a plain pointer and owns nothing, so the game must outlive its use here. Until this is
// called, the overloads that ask the game refuse each play and offer no choices, while those that
// take the situation as arguments work without it.
void HeartsRules::Initialize(HeartsGame* game, const HeartsDataModel* /*model*/) {
    game_ = game;
}

bool HeartsRules::IsValidCardPlay(const std::vector<Card*>& handCards,
                                  const Card* playedCard) const {
    if (game_ == nullptr) {
        return false;
    }
    const int seat = game_->CurrentPlayerIndex();
    // A null lead card from the game means that the current seat leads the trick, which selects
    // the leading rules instead of the following ones.
    return IsValidCardPlay(handCards, playedCard, game_->LeadCard(seat), game_->IsFirstTrick(),
                           game_->IsHeartsBroken(), seat);
}

std::vector<Card*> HeartsRules::GetValidChoices(const std::vector<Card*>& handCards) const {
    if (game_ == nullptr) {
        return {};
    }
    const int seat = game_->CurrentPlayerIndex();
    return GetValidChoices(handCards, game_->LeadCard(seat), game_->IsFirstTrick(),
                           game_->IsHeartsBroken(), seat);
}

// Without a game or a model the earlier minimum and maximum stay unchanged.
void HeartsRules::SetMinMaxHandRankValues() {
    if (game_ == nullptr || game_->Model() == nullptr) {
        return;
    }
    SetMinMaxHandRankValues(game_->Cards(), game_->Model()->CardsPerPlayer());
}

// Finds the smallest and largest rank sum that a dealt hand can have. With four cards in each of
// 13 ranks valued 0 to 12 and 13 cards per player, the lowest hand is 4*0 + 4*1 + 4*2 + 3 = 15 and
// the highest is 4*12 + 4*11 + 4*10 + 9 = 141.
void HeartsRules::SetMinMaxHandRankValues(const std::vector<Card*>& cards, int cardsPerPlayer) {
    std::vector<const Card*> sorted(cards.begin(), cards.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const Card* x, const Card* y) { return CompareCardRank(x, y) < 0; });
    // The clamp keeps both indices below inside the list: a negative count becomes 0 and a count
    // above the number of cards becomes that number. With count 0 both sums stay 0.
    const auto count =
        static_cast<std::size_t>(std::clamp(cardsPerPlayer, 0, static_cast<int>(sorted.size())));
    minRankValueForHand_ = 0;
    maxRankValueForHand_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        minRankValueForHand_ += GetRankValue(DataOf(sorted[i]).Rank());
        // Walks down from the top while the line above walks up from the bottom. When count is
        // more than half the cards, some cards enter both sums.
        maxRankValueForHand_ += GetRankValue(DataOf(sorted[sorted.size() - 1 - i]).Rank());
    }
}

// The number of cards must equal passCardCount_ exactly; with 3, a pass of two or four is refused.
// The first card that the hand does not hold ends the check.
bool HeartsRules::IsValidCardPass(const std::vector<Card*>& handCards,
                                  const std::vector<Card*>& passingCards) const {
    if (static_cast<int>(passingCards.size()) != passCardCount_) {
        DebugLogger::LogError("passing number of cards does not match rules " +
                              std::to_string(passingCards.size()) + " chosen vs rules " +
                              std::to_string(passCardCount_));
        return false;
    }
    for (const Card* card : passingCards) {
        if (!HandHolds(handCards, DataOf(card))) {
            DebugLogger::LogError("passing card that is not in list of choices " +
                                  DataOf(card).ID());
            return false;
        }
    }
    return true;
}

// A null card is refused silently, but a card outside the hand is also logged. The seat plays no
// part here: the same rule applies to each player.
bool HeartsRules::IsValidCardPlay(const std::vector<Card*>& handCards, const Card* playedCard,
                                  const Card* leadCard, bool isFirstTrick, bool isHeartsBroken,
                                  int /*playerID*/) const {
    if (playedCard == nullptr) {
        return false;
    }
    const CardData& played = DataOf(playedCard);
    if (!HandHolds(handCards, played)) {
        DebugLogger::LogError("playing card that is not in list of choices " + played.ID());
        return false;
    }
    if (leadCard == nullptr) {
        return IsValidLead(handCards, played, isHeartsBroken);
    }
    return IsValidFollow(handCards, played, DataOf(leadCard), isFirstTrick);
}

// The order of the tests matters. The starting card is accepted first, so the next test can refuse
// everything else while the hand still holds it. No first-trick flag is needed, since the
// restriction ends once that card has left the hand.
bool HeartsRules::IsValidLead(const std::vector<Card*>& handCards, const CardData& played,
                              bool isHeartsBroken) const {
    if (startingCard_ && played.CompareCard(*startingCard_)) {
        return true;
    }
    if (startingCard_ && HandHolds(handCards, *startingCard_)) {
        return false;
    }
    // From here the starting card is neither played nor held. A point card marked canBeLeadAnyTime
    // passes even before hearts are broken.
    if (isHeartsBroken || !IsUnleadablePointCard(played)) {
        return true;
    }
    // A hand made up entirely of unleadable point cards may lead one of them; otherwise it would
    // have no legal lead at all.
    return std::all_of(handCards.begin(), handCards.end(),
                       [&](const Card* c) { return IsUnleadablePointCard(DataOf(c)); });
}

// A card of the led suit is valid even if it is a point card and this is the first trick. The
// limit on points concerns discards alone.
bool HeartsRules::IsValidFollow(const std::vector<Card*>& handCards, const CardData& played,
                                const CardData& lead, bool isFirstTrick) const {
    if (played.CompareSuit(lead.Suit())) {
        return true;
    }
    // The played card is not of the led suit here, so holding any card of that suit makes this
    // play a refusal to follow.
    if (ChoicesContainSuit(handCards, lead.Suit())) {
        return false;
    }
    if (!isFirstTrick || !IsPointCard(played)) {
        return true;
    }
    // On the first trick a point card may be discarded only if the hand has nothing but point
    // cards.
    return std::all_of(handCards.begin(), handCards.end(),
                       [&](const Card* c) { return IsPointCard(DataOf(c)); });
}

bool HeartsRules::FollowsByTheBaseRule() const {
    // Compares the exact type, so a rule set derived from this class does not count as the base
    // rule, even if it changes nothing about following.
    return typeid(*this) == typeid(HeartsRules);
}

// IsValidFollow for every card of the hand, with the hand read once: the led
// suit when the hand holds it, else on the first trick the cards without
// points while it holds any, else all.
void HeartsRules::AppendBaseFollows(const std::vector<Card*>& hand, const SuitData* ledSuit,
                                    bool isFirstTrick, std::vector<Card*>& valid) const {
    // The whole hand is read before any card is judged, because a plain card at the end decides
    // whether a point card at the front is allowed.
    bool holdsSuit = false;
    bool holdsPlain = false;
    for (const Card* card : hand) {
        const CardData& data = DataOf(card);
        holdsSuit = holdsSuit || data.CompareSuit(ledSuit);
        holdsPlain = holdsPlain || !IsPointCard(data);
    }
    for (Card* card : hand) {
        const CardData& data = DataOf(card);
        // The three tests joined by || form the second arm of the conditional. On the first trick,
        // a hand without the led suit that holds two point cards and five plain ones offers the
        // five plain ones. Cards are appended in hand order and valid is not cleared first.
        if (holdsSuit ? data.CompareSuit(ledSuit)
                      : !isFirstTrick || !holdsPlain || !IsPointCard(data)) {
            valid.push_back(card);
        }
    }
}

// False for a card that is no point card, so plain cards count as leadable.
bool HeartsRules::IsUnleadablePointCard(const CardData& card) const {
    const PointCard* pointCard = GetPointCard(card);
    return pointCard != nullptr && !pointCard->CanBeLeadAnyTime();
}

// IsValidLead for every card: the starting card alone while the hand holds
// it, else any card but an unleadable point card before hearts are broken,
// unless the hand holds nothing else.
void HeartsRules::AppendBaseLeads(const std::vector<Card*>& hand, bool isHeartsBroken,
                                  std::vector<Card*>& valid) const {
    // Both flags cover the whole hand before the second loop uses them. An empty hand leaves
    // onlyUnleadable true, which has no effect because there is then nothing to append.
    bool holdsStarting = false;
    bool onlyUnleadable = true;
    for (const Card* card : hand) {
        const CardData& data = DataOf(card);
        holdsStarting = holdsStarting || (startingCard_ && data.CompareCard(*startingCard_));
        onlyUnleadable = onlyUnleadable && IsUnleadablePointCard(data);
    }
    for (Card* card : hand) {
        const CardData& data = DataOf(card);
        const bool starting = startingCard_ && data.CompareCard(*startingCard_);
        // While the starting card is held, holdsStarting blocks the second half of the test and
        // leaves that card as the sole choice. Any change here must also be made in IsValidLead,
        // or the two will disagree.
        if (starting || (!holdsStarting &&
                         (isHeartsBroken || onlyUnleadable || !IsUnleadablePointCard(data)))) {
            valid.push_back(card);
        }
    }
}

std::vector<Card*> HeartsRules::GetValidChoices(const std::vector<Card*>& handCards,
                                                const Card* leadCard, bool isFirstTrick,
                                                bool isHeartsBroken, int playerID) const {
    std::vector<Card*> choices;
    // The choices are a subset of the hand, so this one reservation is enough.
    choices.reserve(handCards.size());
    GetValidChoices(handCards, leadCard, isFirstTrick, isHeartsBroken, playerID, choices);
    return choices;
}

// Clears choices first, so a caller can reuse one vector and keep its storage. Hand order is kept.
void HeartsRules::GetValidChoices(const std::vector<Card*>& handCards, const Card* leadCard,
                                  bool isFirstTrick, bool isHeartsBroken, int playerID,
                                  std::vector<Card*>& choices) const {
    choices.clear();
    for (Card* card : handCards) {
        // Each call scans the hand again, so the work grows with the square of the hand size.
        // AppendBaseFollows and AppendBaseLeads judge a whole hand in two passes instead.
        if (IsValidCardPlay(handCards, card, leadCard, isFirstTrick, isHeartsBroken, playerID)) {
            choices.push_back(card);
        }
    }
}

// Returns an index into trickCards, not a seat; the caller has to map it. Without a lead card the
// answer is -1.
int HeartsRules::GetTrickWinner(const std::vector<Card*>& trickCards, const Card* leadCard) const {
    if (leadCard == nullptr) {
        return -1;
    }
    const SuitData* suit = DataOf(leadCard).Suit();
    int bestValue = GetRankValue(DataOf(leadCard).Rank());
    int winner = -1;
    for (std::size_t i = 0; i < trickCards.size(); ++i) {
        const CardData& card = DataOf(trickCards[i]);
        if (!card.CompareSuit(suit)) {
            continue;
        }
        const int value = FactsOf(card).rankValue;
        // The best value starts at the lead card's own rank, so >= is needed for the lead to win
        // when nobody beats it. With a lead of value 7, a 10 of the same suit and a 12 of another
        // suit, the 10 wins, because the 12 was skipped above.
        if (value >= bestValue) {
            bestValue = value;
            winner = static_cast<int>(i);
        }
    }
    return winner;
}

// A plain sum that ignores the moon score; GetPointsForWonTrick is the variant that applies it.
int HeartsRules::GetPointsForTrick(const std::vector<Card*>& cards) const {
    int points = 0;
    for (const Card* card : cards) {
        points += GetPointsForCard(DataOf(card));
    }
    return points;
}

// A pile's points, and whether their running sum met the moon score on the
// way (the pile's owner then shot the moon).
int HeartsRules::PilePoints(const std::vector<Card*>& pile, bool& reachedMoon) const {
    int points = 0;
    reachedMoon = false;
    for (const Card* card : pile) {
        if (const PointCard* pointCard = GetPointCard(DataOf(card))) {
            points += pointCard->Points();
            // Tested after each point card and never reset within the pile. If a later card with
            // negative points lowers the sum again, reachedMoon stays true.
            reachedMoon = reachedMoon || points == ShootTheMoonScore;
        }
    }
    return points;
}

// Overwrites every entry, so whatever the seats had counted is lost: the shooter gets 0 and each
// other seat gets the full moon score.
void HeartsRules::ScoreMoonShot(int shooter, std::vector<int>& points) {
    for (std::size_t seat = 0; seat < points.size(); ++seat) {
        points[seat] = static_cast<int>(seat) == shooter ? 0 : ShootTheMoonScore;
    }
}

// The index of a pile is its seat. All piles are counted before the moon is applied, because a
// rewrite inside the loop would be overwritten by the counts of later seats. If several piles
// reach the score, the last of them is the shooter.
std::vector<int> HeartsRules::GetPointsForRound(
    const std::vector<std::vector<Card*>>& piles) const {
    std::vector<int> points(piles.size(), 0);
    int shooter = -1;
    for (std::size_t seat = 0; seat < piles.size(); ++seat) {
        bool reachedMoon = false;
        points[seat] = PilePoints(piles[seat], reachedMoon);
        if (reachedMoon) {
            shooter = static_cast<int>(seat);
        }
    }
    if (shooter >= 0) {
        ScoreMoonShot(shooter, points);
    }
    return points;
}

// Gives one trick's points per seat in a reused vector. A winner of -1, as GetTrickWinner returns
// when it finds none, or one beyond the seats leaves all entries at 0. The moon applies here only
// if this trick's cards reach the score by themselves.
void HeartsRules::GetPointsForWonTrick(const std::vector<Card*>& cards, int winner,
                                       std::size_t seats, std::vector<int>& points) const {
    points.assign(seats, 0);
    if (winner < 0 || static_cast<std::size_t>(winner) >= seats) {
        return;
    }
    bool reachedMoon = false;
    points[static_cast<std::size_t>(winner)] = PilePoints(cards, reachedMoon);
    if (reachedMoon) {
        ScoreMoonShot(winner, points);
    }
}

bool HeartsRules::DidSomeoneGetPoints(const std::vector<int>& points) {
    // Negative entries do not count as getting points.
    return std::any_of(points.begin(), points.end(), [](int p) { return p > 0; });
}

// Recognises a shot moon by its result: after ScoreMoonShot the other seats hold exactly this
// score. It therefore expects the points of one round, as totals over several rounds could equal
// the score by chance.
bool HeartsRules::HasMoonBeenShot(const std::vector<int>& points) {
    return std::find(points.begin(), points.end(), ShootTheMoonScore) != points.end();
}

// Searches the list from the front, so if a card is listed twice the first entry counts.
// BuildFactTables stores the result, and -1 marks a card without points.
int HeartsRules::ScanPointCard(const CardData& card) const {
    for (std::size_t i = 0; i < pointCards_.size(); ++i) {
        const PointCard& pointCard = pointCards_[i];
        if (pointCard.Card() != nullptr && card.CompareCard(*pointCard.Card())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// False for plain cards as well as for restricted point cards, so false alone does not mean that
// the card may not be led.
bool HeartsRules::GetPointCardCanBeLedAnyTime(const CardData& card) const {
    const PointCard* pointCard = GetPointCard(card);
    return pointCard != nullptr && pointCard->CanBeLeadAnyTime();
}

int HeartsRules::GetNumberOfPointCards(const std::vector<Card*>& cards) const {
    return static_cast<int>(std::count_if(
        cards.begin(), cards.end(), [this](const Card* c) { return IsPointCard(DataOf(c)); }));
}

bool HeartsRules::ContainsPointCard(const std::vector<Card*>& cards) const {
    return std::any_of(cards.begin(), cards.end(),
                       [this](const Card* c) { return IsPointCard(DataOf(c)); });
}

bool HeartsRules::ChoicesContainCard(const std::vector<Card*>& cards, const CardData& card) {
    return HandHolds(cards, card);
}

bool HeartsRules::ChoicesContainSuit(const std::vector<Card*>& cards, const SuitData* suit) {
    return std::any_of(cards.begin(), cards.end(),
                       [suit](const Card* c) { return DataOf(c).CompareSuit(suit); });
}

// A rank's value is its position in rankValues_, which makes the order of that list the rank
// order: the third entry has value 2. Ranks are matched by pointer, so a card must refer to the
// same RankData object as the list; otherwise the result is -1.
int HeartsRules::ScanRankValue(const RankData* rank) const {
    for (std::size_t i = 0; i < rankValues_.size(); ++i) {
        if (rankValues_[i].get() == rank) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void HeartsRules::FactTable::Clear() {
    slots_.clear();
    mask_ = 0;
}

void HeartsRules::FactTable::Reserve(std::size_t count) {
    // At most a quarter full, so that a lookup rarely probes a second slot.
    std::size_t capacity = 8;
    // The capacity stays a power of two so that mask_ can wrap an index with a single &. For 13
    // entries it doubles from 8 until it reaches at least 52, which gives 64 slots. Even with no
    // entries there are 8 free slots.
    while (capacity < count * 4) {
        capacity *= 2;
    }
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
}

// Needs a prior Reserve for at least as many entries as will be inserted. The loop has no exit for
// a full table and relies on the free slots that Reserve leaves.
void HeartsRules::FactTable::Insert(const void* first, const void* second, CardFacts facts) {
    for (std::size_t i = Hash(first, second);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = {first, second, facts, true};
            return;
        }
        // The key is already present, so the first facts stay and the new ones are dropped.
        if (slot.first == first && slot.second == second) {
            return;
        }
    }
}

// Must run again whenever the rank list, the deck, the point cards or the starting card change,
// because the tables store indices into those lists and use raw pointers as keys.
void HeartsRules::BuildFactTables() {
    rankFacts_.Clear();
    cardFacts_.Clear();

    rankFacts_.Reserve(rankValues_.size());
    for (const auto& rank : rankValues_) {
        // Rank entries use a null second key, and the -1 says that no point card belongs to them.
        rankFacts_.Insert(rank.get(), nullptr, {ScanRankValue(rank.get()), -1});
    }

    // Point cards and the starting card are added in case the deck lacks them. Repeats are
    // harmless: they enlarge the reservation, and Insert keeps the first entry.
    std::vector<const CardData*> cards;
    if (deckData_) {
        for (const auto& card : deckData_->Cards()) {
            cards.push_back(card.get());
        }
    }
    for (const PointCard& pointCard : pointCards_) {
        cards.push_back(pointCard.Card());
    }
    cards.push_back(startingCard_.get());
    // The starting card and the deck are null after a load that failed to find them, and the loop
    // below dereferences each pointer.
    std::erase(cards, nullptr);
    cardFacts_.Reserve(cards.size());
    for (const CardData* card : cards) {
        // Keyed by the rank and suit pointers instead of the CardData address, so two card assets
        // with the same rank and suit share one entry.
        cardFacts_.Insert(card->Rank(), card->Suit(),
                          {ScanRankValue(card->Rank()), ScanPointCard(*card)});
    }
}

bool HeartsRules::IsRankHigher(const RankData* first, const RankData* second) const {
    return GetRankValue(second) >= GetRankValue(first);
}

// Looks at ranks alone: cards of equal rank in different suits compare as 0.
int HeartsRules::CompareCardRank(const CardData& x, const CardData& y) const {
    const int a = GetRankValue(x.Rank());
    const int b = GetRankValue(y.Rank());
    return a < b ? -1 : (a > b ? 1 : 0);
}

int HeartsRules::CompareCardRank(const Card* x, const Card* y) const {
    return CompareCardRank(DataOf(x), DataOf(y));
}

// Counts the suit's cards that link down from the highest rank. The unbroken
// run from the top always counts. A missing stretch of ranks (the highest rank
// included) is a gap; up to maxGapCount gaps of at most maxGapLength missing
// ranks each are stepped over and the cards after them go on counting, so
// A K _ J with one gap of length 1 gives 3. The first gap beyond those limits
// ends the count. Cards of ranks outside the rank order never count.
int HeartsRules::GetRankLinkFromHighest(const SuitData* suit, const std::vector<Card*>& cards,
                                        int maxGapCount, int maxGapLength) const {
    int count = 0;
    int gaps = 0;
    // Starts at the highest rank, so when that rank is not held it counts as a gap like any other.
    int expected = GetRankTotal() - 1;
    // Takes the held ranks from the highest down, each once; false ends the count.
    auto link = [&](int value) {
        // With ranks 0 to 12, held values 12, 11, 9 and 7, and one gap of length 1 allowed: 12 and
        // 11 miss nothing, 9 misses one rank and uses up the gap, and 7 would need a second gap,
        // so the count ends at 3.
        const int missing = expected - value;
        if (missing > 0) {
            if (gaps >= maxGapCount || missing > maxGapLength) {
                return false;
            }
            ++gaps;
        }
        ++count;
        expected = value - 1;
        return true;
    };
    // The ranks held, as bits while they fit in one word (every ordinary
    // deck): the AI asks this for each suit of each choice.
    constexpr int WordBits = 64;
    std::uint64_t held = 0;
    bool wide = false;
    for (const Card* card : cards) {
        const CardData& data = DataOf(card);
        if (data.CompareSuit(suit)) {
            const int value = GetRankValue(data.Rank());
            // Shifting a 64-bit word by 64 or more is undefined, so such a value switches to the
            // sorted list below and the bits gathered so far are ignored.
            if (value >= WordBits) {
                wide = true;
            } else if (value >= 0) {
                held |= std::uint64_t{1} << value;
            }
        }
    }
    if (!wide) {
        while (held != 0) {
            // Finds the highest set bit. With bits 12 and 9 set there are 51 leading zeros, and 64
            // - 1 - 51 = 12.
            const int value = WordBits - 1 - std::countl_zero(held);
            // Clearing the bit is what moves the loop on to the next lower rank and finally ends
            // it.
            held &= ~(std::uint64_t{1} << value);
            if (!link(value)) {
                break;
            }
        }
        return count;
    }
    std::vector<int> values;
    for (const Card* card : cards) {
        const CardData& data = DataOf(card);
        if (data.CompareSuit(suit)) {
            const int value = GetRankValue(data.Rank());
            if (value >= 0) {
                values.push_back(value);
            }
        }
    }
    // Gives link the same input as the bits do, highest first and each rank once. The sort has to
    // come before unique, which removes only adjacent repeats.
    std::sort(values.begin(), values.end(), std::greater<>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (const int value : values) {
        if (!link(value)) {
            break;
        }
    }
    return count;
}

// Null when no card has the suit. The strict comparison keeps the earliest card when several share
// the highest rank.
Card* HeartsRules::GetHighestCardOfSuit(const std::vector<Card*>& cards,
                                        std::string_view suitID) const {
    Card* highest = nullptr;
    for (Card* card : cards) {
        const CardData& data = DataOf(card);
        if (data.Suit() != nullptr && data.Suit()->ID() == suitID &&
            (highest == nullptr || CompareCardRank(data, DataOf(highest)) > 0)) {
            highest = card;
        }
    }
    return highest;
}

// Mirrors GetHighestCardOfSuit: among equal lowest ranks the earliest card stays, and null means
// that the suit is absent.
Card* HeartsRules::GetLowestCardOfSuit(const std::vector<Card*>& cards,
                                       std::string_view suitID) const {
    Card* lowest = nullptr;
    for (Card* card : cards) {
        const CardData& data = DataOf(card);
        if (data.Suit() != nullptr && data.Suit()->ID() == suitID &&
            (lowest == nullptr || CompareCardRank(data, DataOf(lowest)) < 0)) {
            lowest = card;
        }
    }
    return lowest;
}

// The pointer returned belongs to the deck asset that these rules hold, so callers must not delete
// it. An unknown id is logged and gives null.
const CardData* HeartsRules::GetCard(std::string_view cardID) const {
    if (deckData_) {
        for (const auto& card : deckData_->Cards()) {
            if (card->ID() == cardID) {
                return card.get();
            }
        }
    }
    DebugLogger::LogError("Card ID doesn't exist!");
    return nullptr;
}

// Searches the loaded suit list, not the cards, so a suit is found even if no card of the deck
// uses it.
const SuitData* HeartsRules::GetSuit(std::string_view suitID) const {
    for (const auto& suit : suitsData_) {
        if (suit->ID() == suitID) {
            return suit.get();
        }
    }
    DebugLogger::LogError("Suit ID doesn't exist!");
    return nullptr;
}

// The base rules force no card, which null expresses.
Card* HeartsRules::GetForcedCardToPlay(const std::vector<Card*>& /*handCards*/,
                                       int /*playerID*/) const {
    return nullptr;
}

std::optional<std::vector<Card*>> HeartsRules::GetForcedCardsToPass(
    const std::vector<Card*>& /*handCards*/, int /*playerID*/) const {
    // An empty optional says that nothing is forced, which stays distinct from a list that happens
    // to be empty.
    return std::nullopt;
}

// The asset object is made only after all values have loaded, so a failure returns null and drops
// the half-filled rules.
std::shared_ptr<HeartsRulesScriptableObject> HeartsRulesScriptableObject::LoadAsset(
    const platform::json::Json& data, std::string_view path) {
    auto rules = std::make_shared<hearts::HeartsRules>();
    auto it = data.find("heartsRules");
    if (it == data.end()) {
        DebugLogger::LogError(Describe(path) + " has no \"heartsRules\"");
        return nullptr;
    }
    if (!rules->LoadValues(*it, path)) {
        return nullptr;
    }
    auto asset = std::make_shared<HeartsRulesScriptableObject>();
    asset->rules_ = std::move(rules);
    return asset;
}

}  // namespace hearts
