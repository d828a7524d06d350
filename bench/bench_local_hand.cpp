// The human hand's per-frame work in the play state with a full hand: the
// row laid out anew with each card's validity, the darkening pass, and every
// card asking for its place. No game runs, so every card counts as legal.
#include <benchmark/benchmark.h>

#include <typeinfo>
#include <vector>

#include "game/card.h"
#include "game/game_registration.h"
#include "game/player_pawn.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/render/camera.h"
#include "table/card_factory.h"
#include "table/local_hand.h"
#include "table/table_registration.h"

namespace {

using namespace hearts;

void BM_LocalHandPlayFrame(benchmark::State& state) {
    // See bench_games.cpp: the link ring needs the pawn's type named.
    benchmark::DoNotOptimize(&typeid(PlayerPawn));
    platform::Log::SetStderr(false);
    platform::EngineConfig config;
    config.fixedStep = true;
    config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
    platform::Engine engine(config);
    platform::Resources::ClearCache();
    platform::Application::SetScreenSize(720, 1280);
    RegisterGameComponents();
    RegisterTableComponents();
    platform::GameObject::Create("Camera").AddComponent<platform::Camera>();
    platform::GameObject& handObject = platform::GameObject::Create("Hand");
    handObject.GetTransform().SetLocalPosition({0.0f, -4.0f, 14.0f});
    LocalHand& hand = handObject.AddComponent<LocalHand>();
    auto deck = platform::Resources::Load<DeckData>("Cards/Deck");
    std::vector<Card*> cards = CardFactory().CreateCards(deck->Cards());
    hand.AddCards(nullptr,
                  std::vector<Card*>(cards.begin(), cards.begin() + LocalHand::MaxHandSize),
                  nullptr);
    engine.Step();
    for (auto _ : state) {
        hand.AdjustDefaultPositionTargets(true);
        hand.DarkenInvalidCards(false);
        for (Card* card : hand.Cards()) {
            benchmark::DoNotOptimize(hand.GetCardDefaultPosition(*card));
        }
    }
    platform::Resources::ClearCache();
}
BENCHMARK(BM_LocalHandPlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
