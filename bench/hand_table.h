#pragma once
// One hand of Hearts on a bare table, as the AI reads the game, for the
// benchmarks that play hands without a scene: the engine, the authored rules
// and the 52 cards, and the seats' hands, plays and won piles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ai/knowledge.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_pawn.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"

namespace bench {

inline constexpr int Seats = 4;
inline constexpr int HandSize = 13;

class HandTable : public hearts::AIGameView {
public:
    using Card = hearts::Card;

    const hearts::HeartsRules& Rules() const override { return *rules; }
    int PlayerCount() const override { return Seats; }
    std::vector<Card*> DeckCards() const override { return deck; }
    Card* CardByID(const std::string& id) const override {
        const auto it = byID.find(id);
        return it == byID.end() ? nullptr : it->second;
    }
    Card* LeadCard() const override {
        return leadSeat < 0 || played[leadSeat].empty() ? nullptr : played[leadSeat].front();
    }
    bool IsFirstTrick() const override { return trick == 0; }
    bool IsHeartsBroken() const override { return heartsBroken; }
    bool IsShootTheMoonPossible() const override {
        return std::count_if(points.begin(), points.end(), [](int p) { return p > 0; }) < 2;
    }
    // Hands are scored on their own, so only this hand's points count.
    std::vector<int> PlayerTotalPoints() const override {
        return std::vector<int>(points.begin(), points.end());
    }
    int CardsPerPlayer() const override { return HandSize; }
    std::vector<Card*> HandCards(int seat) const override { return hands[seat]; }
    std::vector<Card*> PlayedCards(int seat) const override { return played[seat]; }
    std::vector<Card*> WonCards(int seat) const override { return won[seat]; }

    // Back to the start of a hand with these cards dealt.
    void NewHand(const std::array<std::vector<Card*>, Seats>& dealt) {
        hands = dealt;
        for (int seat = 0; seat < Seats; ++seat) {
            played[static_cast<std::size_t>(seat)].clear();
            won[static_cast<std::size_t>(seat)].clear();
        }
        points = {};
        leadSeat = -1;
        trick = 0;
        heartsBroken = false;
    }

    // The seat holding the rules' starting card.
    int StartingSeat() const {
        for (int seat = 0; seat < Seats; ++seat) {
            for (const Card* card : hands[static_cast<std::size_t>(seat)]) {
                if (card->GetCardData()->CompareCard(*rules->StartingCard())) {
                    return seat;
                }
            }
        }
        return 0;
    }

    // The card leaves the hand for the trick; answers whether it broke hearts
    // (any point card does, as in the game).
    bool Play(int seat, Card* card) {
        auto& hand = hands[static_cast<std::size_t>(seat)];
        hand.erase(std::find(hand.begin(), hand.end(), card));
        if (leadSeat < 0) {
            leadSeat = seat;
        }
        played[static_cast<std::size_t>(seat)].push_back(card);
        const bool brokeHearts = !heartsBroken && rules->GetPointsForCard(*card->GetCardData()) > 0;
        heartsBroken = heartsBroken || brokeHearts;
        return brokeHearts;
    }

    // Each seat's cards go to its receiver for the direction (0 left,
    // 1 right, 2 across); answers the passes as the knowledge takes them.
    std::vector<hearts::KnowledgeUpdater::Pass> Pass(
        int direction, const std::array<std::vector<Card*>, Seats>& passing) {
        std::vector<hearts::KnowledgeUpdater::Pass> passes;
        for (int seat = 0; seat < Seats; ++seat) {
            const int to = direction == 0   ? (seat + 1) % Seats
                           : direction == 1 ? (seat + Seats - 1) % Seats
                                            : (seat + Seats / 2) % Seats;
            auto& from = hands[static_cast<std::size_t>(seat)];
            hearts::KnowledgeUpdater::Pass pass;
            pass.fromPlayerID = seat;
            pass.toPlayerID = to;
            for (Card* card : passing[static_cast<std::size_t>(seat)]) {
                from.erase(std::find(from.begin(), from.end(), card));
                hands[static_cast<std::size_t>(to)].push_back(card);
                pass.cardIDs.push_back(card->CardID());
            }
            passes.push_back(std::move(pass));
        }
        return passes;
    }

    // The trick goes to its winner, who answers as the next leader.
    int EndTrick(int leader) {
        std::vector<Card*> trickCards;
        for (int step = 0; step < Seats; ++step) {
            const auto& cards = played[static_cast<std::size_t>((leader + step) % Seats)];
            trickCards.insert(trickCards.end(), cards.begin(), cards.end());
        }
        const int winnerIndex = rules->GetTrickWinner(trickCards, trickCards.front());
        const int winner = (leader + std::max(winnerIndex, 0)) % Seats;
        points[static_cast<std::size_t>(winner)] += rules->GetPointsForTrick(trickCards);
        auto& pile = won[static_cast<std::size_t>(winner)];
        pile.insert(pile.end(), trickCards.begin(), trickCards.end());
        for (auto& cards : played) {
            cards.clear();
        }
        leadSeat = -1;
        return winner;
    }

    hearts::SeatCardIDs HandIDs() const {
        hearts::SeatCardIDs ids;
        for (int seat = 0; seat < Seats; ++seat) {
            for (const Card* card : hands[static_cast<std::size_t>(seat)]) {
                ids[seat].push_back(card->CardID());
            }
        }
        return ids;
    }

    const hearts::HeartsRules* rules = nullptr;
    std::vector<Card*> deck;
    std::map<std::string, Card*> byID;
    std::array<std::vector<Card*>, Seats> hands;
    std::array<std::vector<Card*>, Seats> played;
    std::array<std::vector<Card*>, Seats> won;
    std::array<int, Seats> points{};
    int leadSeat = -1;
    int trick = 0;
    bool heartsBroken = false;
};

// The engine, the authored rules and the deck a HandTable plays with.
class BareTable {
public:
    explicit BareTable(std::uint32_t seed) {
        // The subsystem libraries depend on each other in a ring and the
        // linker passes over them only twice; naming the pawn's type pulls
        // its object in on the first pass, as the table library needs it.
        benchmark::DoNotOptimize(&typeid(hearts::PlayerPawn));
        platform::Log::SetStderr(false);
        platform::EngineConfig config;
        config.seed = seed;
        engine_ = std::make_unique<platform::Engine>(config);
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        // A cached rules object may still be bound to a game an earlier
        // benchmark has ended.
        platform::Resources::ClearCache();
        rulesAsset_ = platform::Resources::Load<hearts::HeartsRulesScriptableObject>(
            "Databases/Rules/HeartsRules");
        if (!rulesAsset_ || !rulesAsset_->HeartsRules()) {
            return;
        }
        table_.rules = rulesAsset_->HeartsRules().get();
        // Some scorers read the trick of the round from the game the rules
        // are bound to; a bare game carries it.
        rulesAsset_->HeartsRules()->Initialize(&trickClock_, nullptr);
        for (const auto& cardData : table_.rules->DeckData()->Cards()) {
            auto& card = platform::GameObject::Create(cardData->ID()).AddComponent<hearts::Card>();
            card.Initialize(cardData);
            table_.deck.push_back(&card);
            table_.byID[card.CardID()] = &card;
        }
        rulesAsset_->HeartsRules()->SetMinMaxHandRankValues(table_.deck, HandSize);
    }
    BareTable(const BareTable&) = delete;
    BareTable& operator=(const BareTable&) = delete;
    ~BareTable() {
        if (rulesAsset_ && rulesAsset_->HeartsRules()) {
            rulesAsset_->HeartsRules()->Initialize(nullptr, nullptr);
        }
    }

    bool Ready() const { return table_.rules != nullptr && table_.deck.size() == Seats * HandSize; }
    HandTable& Table() { return table_; }
    void SetTrick(int trick) {
        table_.trick = trick;
        trickClock_.SetCurrentTrick(trick);
    }

    // Deal number `deal` of a fixed series, the same on every run.
    std::array<std::vector<hearts::Card*>, Seats> Deal(int deal) const {
        std::vector<hearts::Card*> cards = table_.deck;
        std::mt19937 shuffle(static_cast<std::uint32_t>(0x5eed0000 + deal));
        std::shuffle(cards.begin(), cards.end(), shuffle);
        std::array<std::vector<hearts::Card*>, Seats> hands;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            hands[i % Seats].push_back(cards[i]);
        }
        return hands;
    }

private:
    std::unique_ptr<platform::Engine> engine_;
    hearts::HeartsGame trickClock_;
    std::shared_ptr<const hearts::HeartsRulesScriptableObject> rulesAsset_;
    HandTable table_;
};

}  // namespace bench
