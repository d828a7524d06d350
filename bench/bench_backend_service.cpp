// The local back-end service at zero latency: the loading chain a client runs
// at start-up (login with the combined info, then the catalog, then every
// progression store, the item store and each location's first souvenir
// choices), for a new account and for a returning one. Reports the frames it
// takes beside the time.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "backend_service/backend_service.h"
#include "platform/engine/engine.h"
#include "platform/io/application.h"
#include "platform/io/log.h"

namespace {

using namespace platform::backend;
namespace fs = std::filesystem;

// Runs the chain once; returns the frames it took.
int LoadAccount(platform::Engine& engine, LocalBackendService& service, const std::string& id) {
    int answers = 0;
    int expected = 2;
    auto counted = [&answers](const auto&) { ++answers; };
    auto failed = [](const PlayFabError& e) { throw std::runtime_error(e.GenerateErrorReport()); };
    LoginWithCustomIDRequest login{
        id, true, GetPlayerCombinedInfoRequestParams{true, true, true, true, {}, true, {}, true}};
    service.LoginWithCustomID(
        login,
        [&](const LoginResult&) {
            ++answers;
            service.GetCatalogItems(
                {""},
                [&](const GetCatalogItemsResult& catalog) {
                    ++answers;
                    std::vector<std::string> stores = {"PlayerProgression.Default", "ItemStore"};
                    for (const auto& item : catalog.Catalog) {
                        if (item.ItemClass == "SouvenirUnlockToken" &&
                            item.ItemId.ends_with(".1")) {
                            const auto custom = Json::parse(item.CustomData);
                            stores.push_back("LocationProgression." +
                                             custom.at("LocationID").get<std::string>() +
                                             ".Default");
                            stores.push_back(custom.at("StoreId").get<std::string>());
                        }
                    }
                    expected += static_cast<int>(stores.size());
                    for (const auto& store : stores) {
                        service.GetStoreItems({"", store}, counted, failed);
                    }
                },
                failed);
        },
        failed);
    int frames = 0;
    while (answers < expected || frames < 2) {
        engine.Step();
        ++frames;
    }
    return frames;
}

class ServiceFolder {
public:
    ServiceFolder() {
        std::random_device device;
        data_ = fs::temp_directory_path() /
                ("hearts-bench-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        fs::create_directories(data_);
        platform::Application::SetPersistentDataPath(data_);
    }
    ~ServiceFolder() {
        std::error_code ignored;
        fs::remove_all(LocalBackendService::DefaultDatabasePath().parent_path(), ignored);
        fs::remove_all(data_, ignored);
    }

private:
    fs::path data_;
};

LocalBackendServiceSettings Settings() {
    LocalBackendServiceSettings settings;
    settings.seedPath = fs::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
    return settings;
}

void BM_ServiceLoadingChain(benchmark::State& state) {
    platform::Log::SetStderr(false);
    const bool returning = state.range(0) != 0;
    platform::Engine engine;
    ServiceFolder folder;
    int frames = 0;
    int run = 0;
    for (auto _ : state) {
        // A fresh service each time, as at a start of the app.
        LocalBackendService service(Settings());
        service.SetTitleId(service.Content().TitleId());
        const std::string id = returning ? "returning" : "new-" + std::to_string(run++);
        frames = LoadAccount(engine, service, id);
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ServiceLoadingChain)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"returning"})
    ->Unit(benchmark::kMillisecond);

// Reading and checking the seed content, which every start of the service does.
void BM_ServiceContentLoad(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BackendContent::Load(fs::path(HEARTS_DEFAULT_DATA_DIR) / "backend"));
    }
}
BENCHMARK(BM_ServiceContentLoad)->Unit(benchmark::kMillisecond);

// A request id spelled as the client's (a GUID), from a generator cheap
// enough not to count: the client's own ids are random, so they land all
// over the table's key order, unlike a counter's.
std::string RandomRequestId(std::mt19937_64& random) {
    const std::uint64_t high = random();
    const std::uint64_t low = random();
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xffff,
                       high & 0xffff, low >> 48, low & 0xffffffffffffULL);
}

// The service's cost of one state-changing call ("modifyCurrency"), answered
// at zero latency: without a request id (0), with a new id each time (looked
// up, applied and recorded), counted up (1) or random as the client's (3),
// and with a repeated id (2, answered from the record). The difference
// between 0 and 1 or 3 is what the id check costs. The time is the whole
// process's, so that work moved to the service's own thread still counts.
void BM_ServiceCallRequestId(benchmark::State& state) {
    platform::Log::SetStderr(false);
    const int mode = static_cast<int>(state.range(0));
    platform::Engine engine;
    ServiceFolder folder;
    LocalBackendService service(Settings());
    service.SetTitleId(service.Content().TitleId());
    bool loggedIn = false;
    service.LoginWithCustomID(
        {"bench", true, std::nullopt}, [&loggedIn](const LoginResult&) { loggedIn = true; },
        nullptr);
    while (!loggedIn) {
        engine.Step();
    }
    long n = 0;
    std::mt19937_64 ids(7);
    for (auto _ : state) {
        const std::string id = mode == 0   ? ""
                               : mode == 1 ? "id-" + std::to_string(n++)
                               : mode == 3 ? RandomRequestId(ids)
                                           : "same";
        bool done = false;
        service.ExecuteCloudScript(
            {"modifyCurrency", {{"Currency", "HC"}, {"Amount", 1}}, id},
            [&done](const ExecuteCloudScriptResult&) { done = true; }, nullptr);
        while (!done) {
            engine.Step();
        }
    }
}
BENCHMARK(BM_ServiceCallRequestId)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgNames({"id"})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
