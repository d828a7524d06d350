// The cost of the save after a human play at the end of a long game: what
// the main thread spends serialising the record, writing the file and
// syncing it, before (the whole record, indented, synced on every save) and
// after (compact, only the changed groups serialised, synced at pause and
// quit), with the bytes one game writes each way.
//
// The history is that of a whole AI-only game of about ten rounds; its
// commands are the single-player game's. Seat 0's play groups carry the
// "save" tag there too, so each of them is one save point.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "game/auto_hearts_game.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "meta/powerup_data.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"

namespace {

using namespace hearts;
using GroupList = HeartsDataModel::CommandGroupList;

constexpr const char* kSaveFile = "hearts_save.txt";

// One long game's history, played once per process.
class LongGame {
public:
    static LongGame& Get() {
        static LongGame game;
        return game;
    }

    // Also points the persistent-data folder at this game's own.
    bool Ready() const {
        platform::Application::SetPersistentDataPath(dataDir_);
        return model_ != nullptr && !savePoints_.empty();
    }
    int Rounds() const { return rounds_; }
    // Newest first, as the save writes them, up to save point `k`.
    GroupList GroupsAt(std::size_t k) const {
        const std::size_t end = savePoints_[k] + 1;
        return GroupList(oldestFirst_.rbegin() + static_cast<long>(oldestFirst_.size() - end),
                         oldestFirst_.rend());
    }
    std::size_t SavePoints() const { return savePoints_.size(); }
    // A fresh copy of the set-up record, with no history and no cache.
    std::shared_ptr<HeartsDataModel> FreshModel() const {
        return JsonLogger::GetJsonObject<HeartsDataModel>(setupText_, true);
    }
    const std::filesystem::path& DataDir() const { return dataDir_; }

    ~LongGame() {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

private:
    LongGame() {
        benchmark::DoNotOptimize(&typeid(PlayerPawn));
        platform::Log::SetStderr(false);
        std::random_device device;
        dataDir_ =
            std::filesystem::temp_directory_path() /
            ("hearts-bench-save-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(dataDir_);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.seed = 20240611u;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        config.persistentDataPath = dataDir_;
        engine_ = std::make_unique<platform::Engine>(config);
        platform::PlayerPrefs::ReloadForTests();
        platform::Resources::ClearCache();
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterSeatComponents();
        RegisterAIComponents();
        auto& backend =
            platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        backend.Initialize();
        backend.UserData().UnlockedPowerupsData = std::make_shared<UnlockedPowerupsData>();
        auto& manager =
            platform::GameObject::Create("GameInstanceManager").AddComponent<GameInstanceManager>();
        manager.Initialize();
        platform::Subscription skip = manager.GetGameEvents().OnGameInitialized.Add(
            [](HeartsGame& game) { game.GetTransitionFactory()->SetSkipTransitions(true); });
        auto asset =
            platform::Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/Auto");
        if (!asset) {
            return;
        }
        auto setup = Cloner::Clone(*asset->Model());
        // About ten rounds: 26 points go out each round.
        setup->SetGameEndScore(kEndScore);
        setupText_ = JsonLogger::GetJsonString(*setup, false, true);
        if (AutoHeartsGame::GameCount() >= AutoHeartsGame::totalGamesToSim) {
            AutoHeartsGame::ResetStatistics();
        }
        manager.RequestGame(GameRequest(setup));
        engine_->RunUntil(
            [&]() {
                HeartsGame* game = manager.CurrentGame();
                if (game != nullptr && manager.LastGameCompleted() && !model_) {
                    model_ = game->ModelPtr();
                    rounds_ = game->CurrentRound();
                    auto groups = game->GetCommandStack().GroupsForSave();
                    oldestFirst_.assign(groups.rbegin(), groups.rend());
                }
                return model_ != nullptr;
            },
            100000);
        // The history is plain records now; other benchmarks build engines of their own.
        skip = platform::Subscription();
        engine_.reset();
        platform::Resources::ClearCache();
        for (std::size_t i = 0; i < oldestFirst_.size(); ++i) {
            if (oldestFirst_[i]->HasTag(CommandGroup::SaveTag)) {
                savePoints_.push_back(i);
            }
        }
    }

    static constexpr int kEndScore = 100;

    std::filesystem::path dataDir_;
    std::unique_ptr<platform::Engine> engine_;
    std::shared_ptr<HeartsDataModel> model_;
    std::string setupText_;
    GroupList oldestFirst_;
    std::vector<std::size_t> savePoints_;
    int rounds_ = 0;
};

// The record as the old save wrote it: indented, every group serialised.
std::string WholeRecordText(const GroupList& groups, bool indented) {
    auto model = LongGame::Get().FreshModel();
    // Saving fills the history; the text then comes from the whole record.
    model->Save(groups, kSaveFile);
    return JsonLogger::GetJsonString(*model, indented, true);
}

void Counters(benchmark::State& state, double bytesPerGame, double lastSave) {
    const auto& game = LongGame::Get();
    state.counters["rounds"] = game.Rounds();
    state.counters["saves_per_game"] = static_cast<double>(game.SavePoints());
    state.counters["bytes_per_game"] = bytesPerGame;
    state.counters["last_save_bytes"] = lastSave;
}

// Before: serialising the whole record, indented.
void BM_SaveBeforeSerialise(benchmark::State& state) {
    auto& game = LongGame::Get();
    if (!game.Ready()) {
        state.SkipWithError("the long game did not play");
        return;
    }
    const auto groups = game.GroupsAt(game.SavePoints() - 1);
    auto model = game.FreshModel();
    model->Save(groups, kSaveFile);
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = JsonLogger::GetJsonString(*model, true, true);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    double total = 0;
    for (std::size_t k = 0; k < game.SavePoints(); ++k) {
        total += static_cast<double>(WholeRecordText(game.GroupsAt(k), true).size());
    }
    Counters(state, total, static_cast<double>(size));
}
BENCHMARK(BM_SaveBeforeSerialise)->Unit(benchmark::kMillisecond);

// Before: writing that text to a temporary file, syncing it, renaming it
// over the save and syncing the folder.
void BM_SaveBeforeWriteAndSync(benchmark::State& state) {
    auto& game = LongGame::Get();
    if (!game.Ready()) {
        state.SkipWithError("the long game did not play");
        return;
    }
    const auto text = WholeRecordText(game.GroupsAt(game.SavePoints() - 1), true);
    const auto path = platform::FileStore::PathOf(kSaveFile);
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(
            platform::FileStore::WriteFileAtomically(path, text, error, platform::WriteSync::Now));
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * text.size()));
}
BENCHMARK(BM_SaveBeforeWriteAndSync)->Unit(benchmark::kMillisecond);

// After: the whole save of the last human play (serialising the groups done
// since the previous save, assembling the text, writing and renaming it),
// from a record that saved at every earlier save point.
void BM_SaveAfterHumanPlay(benchmark::State& state) {
    auto& game = LongGame::Get();
    if (!game.Ready()) {
        state.SkipWithError("the long game did not play");
        return;
    }
    const std::size_t last = game.SavePoints() - 1;
    auto warmed = game.FreshModel();
    double total = 0;
    for (std::size_t k = 0; k < last; ++k) {
        warmed->Save(game.GroupsAt(k), kSaveFile);
        total += static_cast<double>(platform::FileStore::ReadText(kSaveFile)->size());
    }
    const auto groups = game.GroupsAt(last);
    std::size_t serialised = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_shared<HeartsDataModel>(*warmed);
        state.ResumeTiming();
        model->Save(groups, kSaveFile);
        serialised = model->LastSaveSerialisedGroups();
    }
    const double lastSize = static_cast<double>(platform::FileStore::ReadText(kSaveFile)->size());
    Counters(state, total + lastSize, lastSize);
    state.counters["groups_serialised"] = static_cast<double>(serialised);
}
BENCHMARK(BM_SaveAfterHumanPlay)->Unit(benchmark::kMillisecond);

// After: the sync that pause and quit run over the deferred save.
void BM_SaveAfterSyncAtPause(benchmark::State& state) {
    auto& game = LongGame::Get();
    if (!game.Ready()) {
        state.SkipWithError("the long game did not play");
        return;
    }
    auto model = game.FreshModel();
    const auto groups = game.GroupsAt(game.SavePoints() - 1);
    for (auto _ : state) {
        state.PauseTiming();
        model->Save(groups, kSaveFile);
        state.ResumeTiming();
        platform::FileStore::SyncDeferredWrites();
    }
}
BENCHMARK(BM_SaveAfterSyncAtPause)->Unit(benchmark::kMillisecond);

}  // namespace
