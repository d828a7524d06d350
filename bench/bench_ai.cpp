// One computer seat's play decision (strategy check, simulation of the
// current trick, pick) with the authored tuning, in the situations where the
// simulation enumerates the most completions. A decision runs inside a frame,
// so these must stay far below a frame's budget. The names carry "AI" so that
// --benchmark_filter=AI picks out exactly these.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "game/player_pawn.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace {

using namespace hearts;

// Four seats dealt in deck order, 13 each unless told otherwise, without a
// scene.
class BenchTable : public AIGameView {
public:
    const HeartsRules& Rules() const override { return *rules; }
    int PlayerCount() const override { return 4; }
    std::vector<Card*> DeckCards() const override { return deck; }
    Card* CardByID(const std::string& id) const override {
        const auto it = byID.find(id);
        return it == byID.end() ? nullptr : it->second;
    }
    Card* LeadCard() const override {
        return leadSeat < 0 || played[leadSeat].empty() ? nullptr : played[leadSeat].front();
    }
    bool IsFirstTrick() const override { return false; }
    bool IsHeartsBroken() const override { return true; }
    bool IsShootTheMoonPossible() const override { return true; }
    std::vector<int> PlayerTotalPoints() const override { return {10, 20, 30, 40}; }
    int CardsPerPlayer() const override { return 13; }
    std::vector<Card*> HandCards(int seat) const override { return hands[seat]; }
    std::vector<Card*> PlayedCards(int seat) const override { return played[seat]; }
    std::vector<Card*> WonCards(int seat) const override { return won[seat]; }

    const HeartsRules* rules = nullptr;
    std::vector<Card*> deck;
    std::map<std::string, Card*> byID;
    std::vector<Card*> hands[4];
    std::vector<Card*> played[4];
    std::vector<Card*> won[4];
    int leadSeat = -1;
};

struct Setup {
    std::unique_ptr<platform::Engine> engine;
    std::shared_ptr<const HeartsRulesScriptableObject> rulesAsset;
    BenchTable table;
    std::vector<std::unique_ptr<KnowledgeRepresentationModel>> models;
    std::shared_ptr<AIData> data;

    explicit Setup(int handSize) {
        // The subsystem libraries depend on each other in a ring and the
        // linker passes over them only twice; naming the pawn's type pulls
        // its object in on the first pass, as the table library needs it.
        benchmark::DoNotOptimize(&typeid(PlayerPawn));
        platform::Log::SetStderr(false);
        engine = std::make_unique<platform::Engine>();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        rulesAsset =
            platform::Resources::Load<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
        table.rules = rulesAsset->HeartsRules().get();
        for (const auto& cardData : table.rules->DeckData()->Cards()) {
            Card& card = platform::GameObject::Create(cardData->ID()).AddComponent<Card>();
            card.Initialize(cardData);
            table.deck.push_back(&card);
            table.byID[cardData->ID()] = &card;
        }
        rulesAsset->HeartsRules()->SetMinMaxHandRankValues(table.deck, 13);
        // Interleaved so that every seat holds every suit; the 2 of clubs,
        // which would force the lead, goes to seat 1.
        SeatCardIDs ids;
        for (int i = 0; i < handSize * 4; ++i) {
            const int seat = (i + 1) % 4;
            table.hands[seat].push_back(table.deck[static_cast<std::size_t>(i)]);
            ids[seat].push_back(table.deck[static_cast<std::size_t>(i)]->CardID());
        }
        std::vector<KnowledgeRepresentationModel*> raw;
        for (int seat = 0; seat < 4; ++seat) {
            models.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            raw.push_back(models.back().get());
        }
        KnowledgeUpdater::CardsDealt(raw, table, ids);
        data = AIData::LoadPackaged();
    }

    void Play(int seat, Card* card) {
        auto& hand = table.hands[seat];
        hand.erase(std::find(hand.begin(), hand.end(), card));
        if (table.leadSeat < 0) {
            table.leadSeat = seat;
        }
        table.played[seat].push_back(card);
        std::vector<KnowledgeRepresentationModel*> raw;
        for (auto& model : models) {
            raw.push_back(model.get());
        }
        KnowledgeUpdater::CardPlayed(raw, table, seat, card->CardID(), false);
    }
};

void Decide(benchmark::State& state, Setup& setup, int seat) {
    auto reasoning = setup.data->GetAIReasoningSystem(12, "default");
    auto reward = setup.data->GetAIRewardSystem(12, "default");
    const int lead = setup.table.leadSeat < 0 ? seat : setup.table.leadSeat;
    for (auto _ : state) {
        reasoning->CheckStrategyForPlay(setup.table, *setup.models[seat], seat);
        const auto& result =
            reasoning->GenerateRewardValuesForPlay(setup.table, *setup.models[seat], lead, seat);
        benchmark::DoNotOptimize(lead == seat ? reward->ChooseCardToLead(result)
                                              : reward->ChooseCardToFollow(result));
        state.counters["tree_nodes"] = static_cast<double>(result.Tree().NodeCount());
    }
}

// Six cards is the most a leading seat enumerates without dealing out.
void BM_AI_LeadWithSixCards(benchmark::State& state) {
    Setup setup(6);
    Decide(state, setup, 0);
}
BENCHMARK(BM_AI_LeadWithSixCards)->Unit(benchmark::kMillisecond);

// A full hand to lead: the unknown cards are dealt out once first.
void BM_AI_LeadWithThirteenCards(benchmark::State& state) {
    Setup setup(13);
    Decide(state, setup, 0);
}
BENCHMARK(BM_AI_LeadWithThirteenCards)->Unit(benchmark::kMillisecond);

// Second to play, void in the led suit, early in the round: every card may
// be played and the two seats after it may hold any unknown card.
void BM_AI_FollowVoidEarly(benchmark::State& state) {
    Setup setup(13);
    Card* lead = setup.table.hands[0].back();
    setup.Play(0, lead);
    // Seat 1's cards of the led suit leave its hand, so it may discard anything.
    auto& hand = setup.table.hands[1];
    for (Card* card : std::vector<Card*>(hand)) {
        if (card->GetCardData()->Suit() == lead->GetCardData()->Suit()) {
            hand.erase(std::find(hand.begin(), hand.end(), card));
            setup.models[1]->RemoveCard(1, card->CardID());
        }
    }
    Decide(state, setup, 1);
}
BENCHMARK(BM_AI_FollowVoidEarly)->Unit(benchmark::kMillisecond);

}  // namespace
