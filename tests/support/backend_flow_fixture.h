#pragma once
// The back end against the local service, beside the headless game: a fresh
// data folder, the service's database beside it, start-up to readiness.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "backend_service/backend_service.h"
#include "meta/locations.h"
#include "platform/io/storage.h"
#include "services/ad_manager.h"
#include "tests/support/backend_fixture.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts::test_support {

class BackendFlowTest : public scenario::GameScenarioTest {
protected:
    using Service = platform::backend::LocalBackendService;

    // Frames a start may take at zero latency; the loading chain is a few
    // answers deep, so this is generous.
    static constexpr int kStartFrames = 60;

    void SetUp() override {
        GameScenarioTest::SetUp();
        serviceFolder_ = Service::DefaultDatabasePath().parent_path();
        OpenService();
        ads_ = &platform::GameObject::Create("AdManager").AddComponent<AdManager>();
        ads_->Initialize();
    }

    void TearDown() override {
        scoped_.reset();
        service_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(serviceFolder_, ignored);
        GameScenarioTest::TearDown();
    }

    void OpenService() {
        scoped_.reset();
        service_.reset();
        platform::backend::LocalBackendServiceSettings settings = serviceSettings_;
        settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
        service_ = std::make_unique<Service>(settings);
        ASSERT_TRUE(service_->Available());
        scoped_ = std::make_unique<platform::backend::ScopedBackendClient>(*service_);
    }

    // Logs in as the start-up does and runs to readiness.
    bool StartBackend(int maxFrames = kStartFrames) {
        backend_->Initialize();
        if (!engine().RunUntil([this]() { return backend_->Initialized(); }, maxFrames)) {
            return false;
        }
        if (LocationsManager::Instance() == nullptr) {
            locations_ =
                &platform::GameObject::Create("LocationsManager").AddComponent<LocationsManager>();
            locations_->Initialize();
        }
        return Settle();
    }

    // A second start: a new manager and a new service over the same files.
    bool Restart() {
        platform::GameObject::Destroy(&backend_->GetGameObject());
        engine().Step();
        OpenService();
        backend_ = &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        return StartBackend();
    }

    // The process ends without a clean quit: the answers on their way are
    // lost and nothing of the manager runs again. NextProcess() starts anew.
    void Kill() {
        backend_->GetGameObject().SetActive(false);
        scoped_.reset();
        service_.reset();
        platform::GameObject::Destroy(&backend_->GetGameObject());
        engine().Step();
    }
    // A new process over the same files: its first use of the data folder
    // clears what unfinished writes left, and the service opens again.
    void NextProcess() {
        platform::FileStore::Open();
        OpenService();
        backend_ = &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
    }

    // Runs until no request waits, runs or retries and the service owes no answer.
    bool Settle(int maxFrames = 400) {
        int quiet = 0;
        return engine().RunUntil(
            [this, &quiet]() {
                auto& bridge = backend_->PlayFab();
                const bool idle = bridge.QueueSize() == 0 && bridge.GateOpen() &&
                                  bridge.LiveActions() == 0 && service_->PendingAnswers() == 0;
                quiet = idle ? quiet + 1 : 0;
                return quiet >= 2;
            },
            maxFrames);
    }

    PlayFabProgression& Progression() { return backend_->Progression(); }
    PlayFabInventory& Inventory() { return *backend_->Inventory(); }
    std::string PlayFabId() const { return backend_->PlayFab().GetPlayfabId(); }

    // What the service holds for the account.
    std::map<std::string, int> ServiceBalances() {
        return service_->Database().Balances(PlayFabId());
    }
    int ServiceUses(const std::string& itemId) {
        int uses = 0;
        for (const auto& item : service_->Database().Inventory(PlayFabId())) {
            if (item.ItemId == itemId) {
                uses += item.RemainingUses.value_or(1);
            }
        }
        return uses;
    }
    int ServiceCount(const std::string& itemId) {
        int n = 0;
        for (const auto& item : service_->Database().Inventory(PlayFabId())) {
            n += item.ItemId == itemId ? 1 : 0;
        }
        return n;
    }

    // What the account's applied player-level purchases and level-up grants
    // moved, read from the service's ledger of applied requests: a ledger
    // of experience gains must take these off to add up to the balances.
    struct LevelUpLedger {
        int levels = 0;
        std::map<std::string, int> spent;       // currency paid for the levels
        std::map<std::string, int> currencies;  // currency the level bundles brought
        std::map<std::string, int> uses;        // item uses the level-ups granted
    };
    LevelUpLedger LevelUps() {
        LevelUpLedger ledger;
        const auto* catalog = service_->Content().Catalog("");
        for (const auto& row : service_->Database().AppliedRequests(PlayFabId())) {
            const auto answer = platform::json::Json::parse(row.Answer);
            if (row.Call == "PurchaseItem") {
                const auto& items = answer["Items"];
                if (items.empty() ||
                    !items[0]["ItemId"].get<std::string>().starts_with("PlayerLevel.")) {
                    continue;
                }
                const auto bought = platform::backend::ItemInstanceFromJson(items[0]);
                ++ledger.levels;
                ledger.spent[bought.UnitCurrency] += static_cast<int>(bought.UnitPrice);
                const auto* item = catalog != nullptr ? catalog->Find(bought.ItemId) : nullptr;
                if (item != nullptr && item->Bundle) {
                    for (const auto& [code, amount] : item->Bundle->BundledVirtualCurrencies) {
                        ledger.currencies[code] += static_cast<int>(amount);
                    }
                }
            } else if (row.Call == "ExecuteCloudScript:grantItems" && answer["Error"].is_null()) {
                for (const auto& granted : answer["FunctionResult"]["ItemGrantResults"]) {
                    const auto item = platform::backend::ItemInstanceFromJson(granted);
                    ledger.uses[item.ItemId] += item.UsesIncrementedBy.value_or(1);
                }
            }
        }
        return ledger;
    }

    // Chooses the free souvenir owed at the location and waits for the purchase.
    bool ChooseFreeSouvenir(const std::string& location) {
        for (const auto& option : Progression().GetSouvenirUnlockOptions(location)) {
            if (option.Price.first == "HC" && option.Price.second == 0) {
                Progression().OnSouvenirSelected(option);
                return Settle();
            }
        }
        return false;
    }

    // What each OpenService() starts the service with, apart from its seed.
    platform::backend::LocalBackendServiceSettings serviceSettings_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<platform::backend::ScopedBackendClient> scoped_;
    std::filesystem::path serviceFolder_;
    LocationsManager* locations_ = nullptr;
    AdManager* ads_ = nullptr;
    PopupRecorder popups_;
};

}  // namespace hearts::test_support
