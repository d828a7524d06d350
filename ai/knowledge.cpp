#include "ai/knowledge.h"

#include <algorithm>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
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

std::vector<Card*> CardsOf(const CardContainer* container) {
    return container == nullptr ? std::vector<Card*>{} : container->Cards();
}

}  // namespace

// ---- HeartsGameView ----------------------------------------------------------

const HeartsRules& HeartsGameView::Rules() const {
    return *game_->Rules();
}

int HeartsGameView::PlayerCount() const {
    return static_cast<int>(game_->PlayerInfos().size());
}

std::vector<Card*> HeartsGameView::DeckCards() const {
    return game_->Cards();
}

Card* HeartsGameView::CardByID(const std::string& cardID) const {
    const auto& deck = game_->Deck();
    const auto it = deck.find(cardID);
    return it == deck.end() ? nullptr : it->second;
}

Card* HeartsGameView::LeadCard() const {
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
    return game_->GetPlayerTotalPoints();
}

int HeartsGameView::CardsPerPlayer() const {
    return game_->Model() != nullptr ? game_->Model()->CardsPerPlayer()
                                     : HeartsDataModel::MaxCardsPerPlayer;
}

namespace {

// The game reads seats' containers through the table anchor; so does the AI.
const PlayerPawn* PawnOf(const HeartsGame& game, int seat) {
    const LevelInfo* levelInfo = game.GetLevelInfo();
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

std::vector<Card*> HeartsGameView::WonCards(int seat) const {
    const PlayerPawn* pawn = PawnOf(*game_, seat);
    return pawn == nullptr ? std::vector<Card*>{} : CardsOf(pawn->TricksContainer());
}

// ---- KRCard ------------------------------------------------------------------

bool KnowledgeRepresentationModel::KRCard::AddPlayer(int playerID) {
    if (playerID < 0 || playerID >= MaxSeats) {
        DebugLogger::LogError("knowledge: seat id out of range: " + std::to_string(playerID));
        return false;
    }
    if (DoesPlayerHaveCard(playerID)) {
        return false;
    }
    players_[static_cast<std::size_t>(count_++)] = static_cast<std::int8_t>(playerID);
    return true;
}

bool KnowledgeRepresentationModel::KRCard::RemovePlayer(int playerID) {
    const auto end = players_.begin() + count_;
    const auto it = std::find(players_.begin(), end, playerID);
    if (it == end) {
        return false;
    }
    // Shifted down, so the remaining seats keep the order they were added in.
    std::copy(it + 1, end, it);
    --count_;
    return true;
}

bool KnowledgeRepresentationModel::KRCard::DoesPlayerHaveCard(int playerID) const {
    const auto end = players_.begin() + count_;
    return std::find(players_.begin(), end, playerID) != end;
}

float KnowledgeRepresentationModel::KRCard::GetPercentagePlayerHasCard(int playerID) const {
    if (!DoesPlayerHaveCard(playerID)) {
        return 0.0f;
    }
    return 1.0f / static_cast<float>(count_);
}

// ---- KRPlayerHand ------------------------------------------------------------

bool KnowledgeRepresentationModel::KRPlayerHand::AddCard(const std::string& cardID, Card* card) {
    if (HasCard(cardID)) {
        DebugLogger::Log("kr player hand already contains card id: " + cardID);
        return false;
    }
    hand_.emplace_back(cardID, card);
    const SuitData* suit = DataOf(*card).Suit();
    if (std::find(suitsInHand_.begin(), suitsInHand_.end(), suit) == suitsInHand_.end()) {
        suitsInHand_.push_back(suit);
    }
    return true;
}

bool KnowledgeRepresentationModel::KRPlayerHand::RemoveCard(const std::string& cardID) {
    const auto it = std::find_if(hand_.begin(), hand_.end(),
                                 [&](const auto& entry) { return SameID(entry.first, cardID); });
    if (it == hand_.end()) {
        return false;
    }
    const SuitData* suit = DataOf(*it->second).Suit();
    hand_.erase(it);
    const bool suitLeft = std::any_of(hand_.begin(), hand_.end(), [&](const auto& entry) {
        return DataOf(*entry.second).CompareSuit(suit);
    });
    if (!suitLeft) {
        std::erase(suitsInHand_, suit);
    }
    return true;
}

std::vector<std::string> KnowledgeRepresentationModel::KRPlayerHand::RemoveSuit(
    const SuitData* suit) {
    std::vector<std::string> removed;
    if (std::find(suitsInHand_.begin(), suitsInHand_.end(), suit) == suitsInHand_.end()) {
        return removed;
    }
    std::erase_if(hand_, [&](const auto& entry) {
        if (!DataOf(*entry.second).CompareSuit(suit)) {
            return false;
        }
        removed.push_back(entry.first);
        return true;
    });
    std::erase(suitsInHand_, suit);
    return removed;
}

void KnowledgeRepresentationModel::KRPlayerHand::RemoveAllCards() {
    hand_.clear();
    suitsInHand_.clear();
}

bool KnowledgeRepresentationModel::KRPlayerHand::HasCard(const std::string& cardID) const {
    return std::any_of(hand_.begin(), hand_.end(),
                       [&](const auto& entry) { return SameID(entry.first, cardID); });
}

Card* KnowledgeRepresentationModel::KRPlayerHand::GetCard(const std::string& cardID) const {
    for (const auto& [id, card] : hand_) {
        if (SameID(id, cardID)) {
            return card;
        }
    }
    DebugLogger::Log("kr player hand does not contain card id: " + cardID);
    return nullptr;
}

std::vector<Card*> KnowledgeRepresentationModel::KRPlayerHand::GetCards() const {
    std::vector<Card*> cards;
    cards.reserve(hand_.size());
    for (const auto& entry : hand_) {
        cards.push_back(entry.second);
    }
    return cards;
}

// ---- CardKnowledge -----------------------------------------------------------

KnowledgeRepresentationModel::CardKnowledge::CardKnowledge()
    : ids_(std::make_shared<std::vector<std::string>>()) {}

KnowledgeRepresentationModel::KRCard* KnowledgeRepresentationModel::CardKnowledge::Find(
    const std::string& cardID) {
    const auto it = index_.find(cardID);
    return it == index_.end() ? nullptr : &cards_[it->second];
}

const KnowledgeRepresentationModel::KRCard* KnowledgeRepresentationModel::CardKnowledge::Find(
    const std::string& cardID) const {
    const auto it = index_.find(cardID);
    return it == index_.end() ? nullptr : &cards_[it->second];
}

KnowledgeRepresentationModel::KRCard& KnowledgeRepresentationModel::CardKnowledge::Insert(
    const std::string& cardID, KRCard card) {
    if (KRCard* existing = Find(cardID)) {
        *existing = card;
        return *existing;
    }
    // Snapshots keep the id list they were taken with.
    if (ids_.use_count() > 1) {
        ids_ = std::make_shared<std::vector<std::string>>(*ids_);
    }
    ids_->push_back(cardID);
    index_.emplace(cardID, cards_.size());
    cards_.push_back(card);
    return cards_.back();
}

void KnowledgeRepresentationModel::CardKnowledge::Clear() {
    ids_ = std::make_shared<std::vector<std::string>>();
    cards_.clear();
    index_.clear();
}

void KnowledgeRepresentationModel::CardKnowledge::Restore(Snapshot snapshot) {
    const bool sameIDs = snapshot.ids == ids_;
    // Written in place again only once no snapshot shares it (see Insert).
    ids_ = std::const_pointer_cast<std::vector<std::string>>(std::move(snapshot.ids));
    cards_ = std::move(snapshot.cards);
    if (!sameIDs) {
        RebuildIndex();
    }
}

void KnowledgeRepresentationModel::CardKnowledge::RebuildIndex() {
    index_.clear();
    for (std::size_t i = 0; i < ids_->size(); ++i) {
        index_.emplace((*ids_)[i], i);
    }
}

// ---- KnowledgeRepresentationModel --------------------------------------------

KnowledgeRepresentationModel::KnowledgeRepresentationModel(int playerID, int playerCount)
    : playerID_(playerID) {
    ResetKnowledge(playerCount);
}

void KnowledgeRepresentationModel::ResetKnowledge(int playerCount) {
    cardKnowledge_.Clear();
    handKnowledge_.clear();
    for (int seat = 0; seat < playerCount; ++seat) {
        handKnowledge_.emplace_back(seat);
    }
}

KnowledgeRepresentationModel::KRPlayerHand* KnowledgeRepresentationModel::HandOf(int playerID) {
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
    if (KRCard* known = cardKnowledge_.Find(cardID)) {
        known->AddPlayer(playerID);
    } else {
        cardKnowledge_.Insert(cardID, KRCard(card, playerID));
    }
    KRPlayerHand* hand = HandOf(playerID);
    return hand != nullptr && hand->AddCard(cardID, card);
}

void KnowledgeRepresentationModel::RemoveCard(int playerID, const std::string& cardID) {
    if (KRCard* known = cardKnowledge_.Find(cardID)) {
        known->RemovePlayer(playerID);
    }
    if (KRPlayerHand* hand = HandOf(playerID)) {
        hand->RemoveCard(cardID);
    }
}

void KnowledgeRepresentationModel::RemoveCardFromAllPlayers(const std::string& cardID) {
    for (int seat = 0; seat < PlayerCount(); ++seat) {
        RemoveCard(seat, cardID);
    }
}

void KnowledgeRepresentationModel::RemoveSuit(int playerID, const SuitData* suit) {
    KRPlayerHand* hand = HandOf(playerID);
    if (hand == nullptr) {
        return;
    }
    for (const std::string& cardID : hand->RemoveSuit(suit)) {
        if (KRCard* known = cardKnowledge_.Find(cardID)) {
            known->RemovePlayer(playerID);
        }
    }
}

void KnowledgeRepresentationModel::SetCardToPlayer(int playerID, const std::string& cardID,
                                                   Card* card) {
    RemoveCardFromAllPlayers(cardID);
    AddCard(playerID, cardID, card);
}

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

std::vector<const SuitData*> KnowledgeRepresentationModel::GetSuitsForPlayer(int playerID) const {
    const KRPlayerHand* hand = GetHand(playerID);
    return hand == nullptr ? std::vector<const SuitData*>{} : hand->GetSuits();
}

bool KnowledgeRepresentationModel::IsGuarenteedToHaveSuit(int playerID,
                                                          const SuitData* suit) const {
    const KRPlayerHand* hand = GetHand(playerID);
    if (hand == nullptr) {
        return false;
    }
    for (const auto& [cardID, card] : hand->Entries()) {
        if (!DataOf(*card).CompareSuit(suit)) {
            continue;
        }
        const KRCard* known = cardKnowledge_.Find(cardID);
        if (known != nullptr && known->GetPercentagePlayerHasCard(playerID) >= 1.0f) {
            return true;
        }
    }
    return false;
}

float KnowledgeRepresentationModel::GetPercentagePlayerHasCard(int playerID,
                                                               const Card& card) const {
    return GetPercentagePlayerHasCard(playerID, IdOf(card));
}

float KnowledgeRepresentationModel::GetPercentagePlayerHasCard(int playerID,
                                                               const std::string& cardID) const {
    const KRCard* known = cardKnowledge_.Find(cardID);
    return known == nullptr ? 0.0f : known->GetPercentagePlayerHasCard(playerID);
}

void KnowledgeRepresentationModel::SaveHandKnowledge() {
    // KRCard holds its seat list by value, so the copy is already deep.
    cardKnowledgeHistory_.push_back(cardKnowledge_.Save());
}

void KnowledgeRepresentationModel::UndoHandKnowledge() {
    if (cardKnowledgeHistory_.empty()) {
        return;
    }
    cardKnowledge_.Restore(std::move(cardKnowledgeHistory_.back()));
    cardKnowledgeHistory_.pop_back();
    for (KRPlayerHand& hand : handKnowledge_) {
        hand.RemoveAllCards();
        for (std::size_t i = 0; i < cardKnowledge_.Size(); ++i) {
            const KRCard& known = cardKnowledge_.CardAt(i);
            if (known.DoesPlayerHaveCard(hand.PlayerID()) && known.GetCard() != nullptr) {
                hand.AddCard(cardKnowledge_.IDAt(i), known.GetCard());
            }
        }
    }
}

// ---- KnowledgeUpdater --------------------------------------------------------

namespace {

void SaveAll(const std::vector<KnowledgeRepresentationModel*>& models) {
    for (KnowledgeRepresentationModel* model : models) {
        model->SaveHandKnowledge();
    }
}

}  // namespace

void KnowledgeUpdater::CardsDealt(const std::vector<KnowledgeRepresentationModel*>& models,
                                  const AIGameView& game, const SeatCardIDs& hands) {
    SaveAll(models);
    const int playerCount = game.PlayerCount();
    for (KnowledgeRepresentationModel* model : models) {
        model->ResetKnowledge(playerCount);
    }
    for (KnowledgeRepresentationModel* model : models) {
        const int owner = model->PlayerID();
        for (const auto& [seat, cardIDs] : hands) {
            for (const std::string& cardID : cardIDs) {
                Card* card = game.CardByID(cardID);
                if (card == nullptr) {
                    DebugLogger::LogError("knowledge: unknown card id dealt: " + cardID);
                    continue;
                }
                if (seat == owner) {
                    model->AddCard(owner, cardID, card);
                    continue;
                }
                for (int other = 0; other < playerCount; ++other) {
                    if (other != owner) {
                        model->AddCard(other, cardID, card);
                    }
                }
            }
        }
    }
}

void KnowledgeUpdater::CardsPassed(const std::vector<KnowledgeRepresentationModel*>& models,
                                   const AIGameView& game, const std::vector<Pass>& passes) {
    SaveAll(models);
    auto modelOf = [&](int seat) -> KnowledgeRepresentationModel* {
        for (KnowledgeRepresentationModel* model : models) {
            if (model->PlayerID() == seat) {
                return model;
            }
        }
        return nullptr;
    };
    for (const Pass& pass : passes) {
        // Only the two seats of a pass see where its cards went.
        for (KnowledgeRepresentationModel* witness :
             {modelOf(pass.toPlayerID), modelOf(pass.fromPlayerID)}) {
            if (witness == nullptr) {
                continue;
            }
            for (const std::string& cardID : pass.cardIDs) {
                if (Card* card = game.CardByID(cardID)) {
                    witness->SetCardToPlayer(pass.toPlayerID, cardID, card);
                }
            }
        }
    }
}

void KnowledgeUpdater::CardPlayed(const std::vector<KnowledgeRepresentationModel*>& models,
                                  const AIGameView& game, int playerID, const std::string& cardID,
                                  bool brokeHearts) {
    SaveAll(models);
    Card* card = game.CardByID(cardID);
    if (card == nullptr) {
        DebugLogger::LogError("knowledge: unknown card id played: " + cardID);
        return;
    }
    const HeartsRules& rules = game.Rules();
    Card* lead = game.LeadCard();
    if (lead == nullptr) {
        lead = card;
    }
    const CardData& played = DataOf(*card);
    const std::vector<Card*> deck = game.DeckCards();
    auto removeFromSeat = [&](auto&& shouldRemove) {
        for (Card* other : deck) {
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
        for (KnowledgeRepresentationModel* model : models) {
            model->RemoveSuit(playerID, DataOf(*lead).Suit());
        }
        if (game.IsFirstTrick() && rules.GetPointsForCard(played) > 0) {
            // Points fall on the first trick only from a hand of nothing else.
            removeFromSeat(
                [&](const CardData& other) { return rules.GetPointsForCard(other) <= 0; });
        }
    }
    for (KnowledgeRepresentationModel* model : models) {
        model->RemoveCardFromAllPlayers(cardID);
    }
}

// ---- GlobalKnowledge ---------------------------------------------------------

void GlobalKnowledge::Initialize(std::vector<std::shared_ptr<PlayerInfo>> players) {
    players_ = std::move(players);
}

std::vector<KnowledgeRepresentationModel*> GlobalKnowledge::Models() const {
    std::vector<KnowledgeRepresentationModel*> models;
    for (const auto& info : players_) {
        const PlayerController* controller = info ? info->GetPlayerController() : nullptr;
        if (controller != nullptr && controller->KRModel()) {
            models.push_back(controller->KRModel().get());
        }
    }
    return models;
}

const HeartsGame* GlobalKnowledge::Game() const {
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
    if (game == nullptr) {
        return;
    }
    KnowledgeUpdater::CardsDealt(Models(), HeartsGameView(*game), hands);
}

void GlobalKnowledge::OnCardsPassed(const PassCommand& pass) {
    const HeartsGame* game = Game();
    if (game == nullptr) {
        return;
    }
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
    KnowledgeUpdater::CardPlayed(Models(), HeartsGameView(*game), play.PlayerID(), play.CardID(),
                                 brokeHearts);
}

}  // namespace hearts
