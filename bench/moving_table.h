#pragma once
// The table scene offscreen at the reference phone size (720x1280) with all
// 52 cards moving: each circles the table face up, turning as it goes, so
// every frame moves all of them. The frame benchmarks build on it:
// `registerMore` registers the components of what they add before the scene
// loads, and `extras` adds it (the HUD) before the scene settles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "foundation/animation_utils.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/game_registration.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "table/card_factory.h"
#include "table/table_registration.h"

namespace hearts::bench {

class MovingTable {
public:
    explicit MovingTable(const std::function<void()>& registerMore = {},
                         const std::function<void()>& extras = {})
        : device_(720, 1280), renderer_(device_) {
        benchmark::DoNotOptimize(&typeid(PlayerPawn));
        platform::Log::SetStderr(false);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.seed = 99u;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        engine_ = std::make_unique<platform::Engine>(config);
        platform::Resources::ClearCache();
        RegisterFoundationComponents();
        RegisterGameComponents();
        RegisterTableComponents();
        RegisterSeatComponents();
        if (registerMore) {
            registerMore();
        }
        platform::Application::SetScreenSize(720, 1280);
        platform::SceneManager::LoadScene(2);
        engine_->RunFrames(2);
        auto deck = platform::Resources::Load<DeckData>("Cards/Deck");
        cards_ = CardFactory().CreateCards(deck->Cards());
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            const float phase = static_cast<float>(i) * 0.37f;
            // Targets that never rest.
            cards_[i]->PositionCard(
                [phase](Card&) {
                    const float t = platform::Time::GameTime() + phase;
                    return glm::vec3(3.2f * std::sin(t), 0.1f + 0.01f * phase,
                                     4.0f * std::cos(t * 0.8f));
                },
                [phase](Card&) {
                    const float t = platform::Time::GameTime() + phase;
                    return glm::quat(glm::vec3(0.0f, t, 0.2f * std::sin(t)));
                },
                [](Card&) { return glm::vec3(0.0f); }, [](Card&) { return glm::vec3(1.0f); });
        }
        if (extras) {
            extras();
        }
        engine_->RunFrames(3);
        renderer_.SetClearColor({0.04f, 0.16f, 0.09f, 1.0f});
        // The first frame uploads every texture (and the device builds its
        // mips and lookup tables); the frames measured are the ones after.
        renderer_.RenderFrame();
    }

    platform::Engine& Engine() { return *engine_; }
    platform::SceneRenderer& Renderer() { return renderer_; }
    platform::SoftwareRenderDevice& Device() { return device_; }

private:
    std::unique_ptr<platform::Engine> engine_;
    platform::SoftwareRenderDevice device_;
    platform::SceneRenderer renderer_;
    std::vector<Card*> cards_;
};

}  // namespace hearts::bench
