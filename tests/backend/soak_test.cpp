// Many short lives of the app against a service that fails one call in ten
// in every way and answers late: each run starts up to readiness, makes a
// game's back-end traffic and quits, or (one run in five) is killed while
// that traffic is still pending. Nothing may hang, no change may be lost or
// applied twice, and the service's ledger of applied requests must add up to
// its balances. HEARTS_SOAK_RUNS sets the number of runs (`make soak` runs
// 1000).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "backend/pending_request_journal.h"
#include "backend/playfab_store.h"
#include "meta/powerup_quick_store.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts {
namespace {

using test_support::BackendFlowTest;

int SoakRuns() {
    const char* text = std::getenv("HEARTS_SOAK_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 0;
    return runs > 0 ? runs : 50;
}

// What the client issued of one kind of change, and how it ended.
struct Tally {
    int issued = 0;
    int succeeded = 0;
    int failed = 0;
    // Issued in a run that was killed before its outcome came.
    int cut = 0;
};

class BackendSoakTest : public BackendFlowTest {
protected:
    // The ledger below reads every request id the account ever applied.
    BackendSoakTest() { serviceSettings_.keptRequestIds = 1 << 30; }

    static constexpr double kFailureRate = 0.10;
    static constexpr double kMaxLatency = 0.3;
    // A run's slowest path: a queued request at its retry limit (20 retries,
    // 1.5 s apart) behind late answers, at 0.1 s a frame.
    static constexpr int kRunFrames = 3000;
    static constexpr double kKillRate = 0.2;
    static constexpr int kMostFramesBeforeKill = 15;

    // A new manager and a new service over the same files, failing at random.
    void StartRun(int run, bool afterKill) {
        if (afterKill) {
            NextProcess();
        } else if (run > 0) {
            platform::GameObject::Destroy(&backend_->GetGameObject());
            engine().Step();
            OpenService();
            backend_ =
                &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        }
        service_->InjectRandomFailures(kFailureRate, 1000u + static_cast<unsigned>(run));
        service_->SetLatency(std::uniform_real_distribution<double>(0, kMaxLatency)(random_),
                             platform::backend::LatencyClock::GameTime);
    }

    bool Quiet() {
        int quiet = 0;
        return engine().RunUntil(
            [this, &quiet]() {
                auto& bridge = backend_->PlayFab();
                const bool idle = bridge.QueueSize() == 0 && bridge.GateOpen() &&
                                  bridge.LiveActions() == 0 && !bridge.ResyncPending() &&
                                  service_->PendingAnswers() == 0;
                quiet = idle ? quiet + 1 : 0;
                return quiet >= 2;
            },
            kRunFrames);
    }

    // The back-end traffic of one game: the experience of the game end, the
    // location experience of a lost trick, a power-up used, a pack bought
    // and the lobby's video reward.
    void PlayAGame() {
        auto count = [](Tally& t) {
            ++t.issued;
            return std::pair{[&t]() { ++t.succeeded; }, [&t]() { ++t.failed; }};
        };
        auto& bridge = backend_->PlayFab();
        auto [xpOk, xpFailed] = count(playerXp_);
        bridge.RequestAddCurrency("PX", 40,
                                  APIActionData("GainPlayXP", true, ApiActionSpinnerType::Always,
                                                APIActionFailureHandlingType::AutoRetry),
                                  xpOk, xpFailed);
        auto [lpOk, lpFailed] = count(locationXp_);
        bridge.RequestAddCurrency(
            "LP", 5,
            APIActionData("GainLocXP:Paris", false, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::None),
            lpOk, lpFailed);
        if (Inventory().CanUseItem("Consumable.Undo")) {
            ++uses_.issued;
            Inventory().UseItem("Consumable.Undo", 1);
        }
        if (Inventory().GetCurrency("HC") >= 20) {
            auto [buyOk, buyFailed] = count(purchases_);
            backend_->GetPowerUpQuickStore()->Store()->PurchaseItem("Consumable.Pack.Undo", buyOk,
                                                                    buyFailed);
        }
        auto [rvOk, rvFailed] = count(rewards_);
        bridge.RequestAddCurrency(
            "HC", 20,
            APIActionData("OnLobbyRVWatched", true, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::None),
            rvOk, rvFailed);
    }

    // Ends the run without a clean quit a few frames into its game's
    // requests; what had no outcome yet is cut off.
    int KillWhilePending() {
        const int frames = std::uniform_int_distribution<int>(0, kMostFramesBeforeKill)(random_);
        for (int i = 0; i < frames; ++i) {
            engine().Step();
        }
        for (Tally* t : {&playerXp_, &locationXp_, &purchases_, &rewards_}) {
            t->cut = t->issued - t->succeeded - t->failed;
        }
        int pending = 0;
        if (auto text = platform::FileStore::ReadText(PendingRequestJournal::kFileName)) {
            pending = static_cast<int>(platform::json::Json::parse(*text).at("Requests").size());
        }
        Kill();
        return pending;
    }

    std::mt19937 random_{7};
    Tally playerXp_, locationXp_, uses_, purchases_, rewards_;
};

TEST_F(BackendSoakTest, RandomFailuresNeitherHangNorLoseNorDoubleAChange) {
    const int runs = SoakRuns();
    popups_.AnswerAlways(true);  // the player retries whenever asked
    int calls = 0;
    int injected = 0;
    int gaveUp = 0;
    int kills = 0;
    int pendingAtKills = 0;
    bool killed = false;
    const auto started = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        StartRun(run, killed);
        killed = false;
        backend_->Initialize();
        ASSERT_TRUE(engine().RunUntil([this]() { return backend_->Initialized(); }, kRunFrames))
            << "the start hung";
        ASSERT_TRUE(Quiet());
        ASSERT_EQ(Inventory().Currencies(), ServiceBalances()) << "after the start";
        PlayAGame();
        auto countCalls = [&]() {
            for (const char* call :
                 {"LoginWithCustomID", "GetCatalogItems", "GetStoreItems", "PurchaseItem",
                  "GetUserInventory", "ConsumeItem", "UpdateUserData", "ExecuteCloudScript"}) {
                calls += service_->CallCount(call);
            }
            injected += service_->InjectedFailureCount();
            gaveUp += backend_->PlayFab().GaveUpCount();
        };
        // The last run quits cleanly, so that the ledger is read from a live service.
        if (run + 1 < runs && std::uniform_real_distribution<double>(0, 1)(random_) < kKillRate) {
            countCalls();
            pendingAtKills += KillWhilePending();
            ++kills;
            killed = true;
            continue;
        }
        ASSERT_TRUE(Quiet()) << "the game's requests hung";
        ASSERT_EQ(Inventory().Currencies(), ServiceBalances());
        ASSERT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"),
                  ServiceUses("Consumable.Undo"));
        ASSERT_FALSE(popups_.Visible());
        countCalls();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The ledger: every applied request once, with the answer it gave.
    std::map<std::string, int> moved;
    int packs = 0;
    int consumed = 0;
    std::map<std::string, int> applied;
    for (const auto& row : service_->Database().AppliedRequests(PlayFabId())) {
        const auto answer = platform::json::Json::parse(row.Answer);
        if (row.Call == "ExecuteCloudScript:modifyCurrency" && answer["Error"].is_null()) {
            const auto& result = answer["FunctionResult"];
            const std::string code = result["Currency"].get<std::string>();
            moved[code] += result["Amount"].get<int>();
            ++applied[code];
        } else if (row.Call == "PurchaseItem" &&
                   answer["Items"][0]["ItemId"] == "Consumable.Pack.Undo") {
            ++packs;
        } else if (row.Call == "ConsumeItem") {
            ++consumed;
        }
    }
    // A resent gain whose answer a kill took buys the level it pays for.
    auto levels = LevelUps();
    const auto balances = ServiceBalances();
    EXPECT_EQ(balances.at("PX"), moved["PX"] - levels.spent["PX"]);
    EXPECT_EQ(balances.at("PL"), 1 + levels.levels) << "a level was bought twice";
    EXPECT_EQ(balances.at("LP"), moved["LP"]);
    EXPECT_EQ(balances.at("HC"), 50 + moved["HC"] - 20 * packs + levels.currencies["HC"]);
    EXPECT_EQ(ServiceUses("Consumable.Undo"),
              5 * packs - consumed + levels.uses["Consumable.Undo"]);
    EXPECT_EQ(moved["PX"], 40 * applied["PX"]) << "a gain was applied with another amount";

    // Nothing the client was told succeeded is missing, nothing issued is
    // there twice.
    auto bounded = [](const char* what, const Tally& t, int appliedCount) {
        EXPECT_LE(t.succeeded, appliedCount) << what << ": a confirmed change is missing";
        EXPECT_LE(appliedCount, t.issued) << what << ": applied more often than issued";
        EXPECT_EQ(t.succeeded + t.failed + t.cut, t.issued) << what << ": an outcome never came";
    };
    bounded("player experience", playerXp_, applied["PX"]);
    bounded("location experience", locationXp_, applied["LP"]);
    bounded("purchases", purchases_, packs);
    bounded("video rewards", rewards_, applied["HC"]);
    EXPECT_LE(consumed, uses_.issued);

    std::cout << "[ soak ] " << runs << " runs in " << seconds << " s: " << calls
              << " service calls, " << injected << " failed on purpose, " << gaveUp
              << " given up by the request layer; " << kills << " runs killed with "
              << pendingAtKills << " requests pending in the file\n"
              << "[ soak ] issued/succeeded/applied: player XP " << playerXp_.issued << "/"
              << playerXp_.succeeded << "/" << applied["PX"] << ", location XP "
              << locationXp_.issued << "/" << locationXp_.succeeded << "/" << applied["LP"]
              << ", packs " << purchases_.issued << "/" << purchases_.succeeded << "/" << packs
              << ", video rewards " << rewards_.issued << "/" << rewards_.succeeded << "/"
              << applied["HC"] << ", uses " << uses_.issued << "/-/" << consumed << "\n"
              << "[ soak ] levels bought after a resent gain: " << levels.levels << "\n"
              << "[ soak ] service: HC " << balances.at("HC") << ", PX " << balances.at("PX")
              << ", LP " << balances.at("LP") << ", Undo uses " << ServiceUses("Consumable.Undo")
              << "\n";
}

}  // namespace
}  // namespace hearts
