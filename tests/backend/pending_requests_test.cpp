// A process that ends while state-changing requests are pending: the next
// start sends them again under their own request ids, so the service applies
// each exactly once and the mirror ends equal to the service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backend/pending_request_journal.h"
#include "backend/playfab_store.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "meta/powerup_quick_store.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts {
namespace {

using Code = platform::backend::PlayFabErrorCode;
using platform::json::Json;
using test_support::BackendFlowTest;

constexpr std::string_view kFile = PendingRequestJournal::kFileName;

std::vector<std::string> PendingIds() {
    std::vector<std::string> ids;
    if (auto text = platform::FileStore::ReadText(kFile)) {
        const Json file = Json::parse(*text);
        for (const auto& entry : file.at("Requests")) {
            ids.push_back(entry.at("RequestId").get<std::string>());
        }
    }
    return ids;
}

bool LeftoverTemporaryFiles() {
    const auto folder = platform::FileStore::PathOf(kFile).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Where the process ends.
struct KillCase {
    const char* name;
    // Runs from the issued requests to the moment of the kill.
    std::function<void(BackendFlowTest&, platform::backend::LocalBackendService&)> runUntilKill;
    // A later request's write of the file dies between its temporary file
    // and the rename, just before the kill.
    bool writeDiesMidway = false;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledWithRequestsPendingTest : public BackendFlowTest,
                                      public ::testing::WithParamInterface<KillCase> {
public:
    bool Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine().Step();
        }
        return true;
    }
    bool RunUntil(const std::function<bool()>& done, int frames) {
        return engine().RunUntil(done, frames);
    }
    std::string Account() const { return PlayFabId(); }
};

const KillCase kKills[] = {
    {"queued and not sent",
     [](BackendFlowTest& t, platform::backend::LocalBackendService& service) {
         // The first is in flight, unapplied; the other two wait behind it.
         service.SetLatency(30, platform::backend::LatencyClock::GameTime);
         static_cast<KilledWithRequestsPendingTest&>(t).Frames(5);
     }},
    {"applied with the answer lost",
     [](BackendFlowTest& t, platform::backend::LocalBackendService& service) {
         // The gain is applied, its answer lost; the kill comes before the retry.
         service.InjectFailure("modifyCurrency", Code::ConnectionError, 1, true);
         auto& test = static_cast<KilledWithRequestsPendingTest&>(t);
         ASSERT_TRUE(test.RunUntil(
             [&]() { return service.Database().Balance(test.Account(), "PX") == 40; }, 20));
     }},
    {"mid-write of the file",
     [](BackendFlowTest& t, platform::backend::LocalBackendService& service) {
         service.SetLatency(30, platform::backend::LatencyClock::GameTime);
         static_cast<KilledWithRequestsPendingTest&>(t).Frames(5);
     },
     true},
};

TEST_P(KilledWithRequestsPendingTest, TheNextStartSendsThemAgainAndTheyApplyOnce) {
    const KillCase& kill = GetParam();
    ASSERT_TRUE(StartBackend());
    const auto start = ServiceBalances();
    const int startUses = ServiceUses("Consumable.Undo");
    auto& flags = *backend_->UserData().UserFlagsData;
    const bool flag = !flags.HasUsedPointsBlocker();

    // An experience gain, a pack bought and a record upload, all queued.
    backend_->PlayFab().RequestAddCurrency(
        "PX", 40,
        APIActionData("GainPlayXP", true, ApiActionSpinnerType::Always,
                      APIActionFailureHandlingType::AutoRetry),
        nullptr, nullptr);
    backend_->GetPowerUpQuickStore()->Store()->PurchaseItem("Consumable.Pack.Undo", nullptr,
                                                            nullptr);
    flags.SetHasUsedPointsBlocker(flag);
    kill.runUntilKill(*this, *service_);
    const auto ids = PendingIds();
    ASSERT_EQ(ids.size(), 3u) << "each is in the file before it is sent";
    if (kill.writeDiesMidway) {
        // Never sent (it waits behind the others) and never written: lost
        // with the process, as a tap in its last frame is.
        platform::FileStore::SetFailBeforeRenameForTests(true);
        backend_->PlayFab().RequestAddCurrency(
            "HC", 20,
            APIActionData("OnLobbyRVWatched", true, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::None),
            nullptr, nullptr);
        engine().Step();
        EXPECT_EQ(PendingIds(), ids) << "a failed write left the file as it was";
        // What a process killed inside the write leaves beside the file.
        std::ofstream(platform::FileStore::PathOf(kFile).string() + ".tmp-00000000deadbeef")
            << R"({"Version":1,"Requests":[{"RequestId":")";
    }
    Kill();
    platform::FileStore::SetFailBeforeRenameForTests(false);

    NextProcess();
    EXPECT_FALSE(LeftoverTemporaryFiles()) << "a partial file was left to be read";
    ASSERT_TRUE(StartBackend(400));
    for (const auto& id : ids) {
        EXPECT_TRUE(service_->Database().FindApplied(PlayFabId(), id)) << id;
    }
    const auto balances = ServiceBalances();
    EXPECT_EQ(balances.at("PX"), start.at("PX") + 40);
    EXPECT_EQ(balances.at("HC"), start.at("HC") - 20);
    EXPECT_EQ(ServiceUses("Consumable.Undo"), startUses + 5);
    EXPECT_EQ(Inventory().Currencies(), balances);
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"), startUses + 5);
    EXPECT_EQ(backend_->UserData().UserFlagsData->HasUsedPointsBlocker(), flag);
    EXPECT_FALSE(platform::FileStore::Exists(kFile)) << "nothing is left pending";
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledWithRequestsPendingTest, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// A grant is a chain: the experience, then the level it pays for, then the
// level's unlocks. A process that dies with one link applied and its answer
// lost never runs the next; the next start sends the link again and runs the
// rest, so the level is bought, and unlocks, exactly once.
TEST_F(BackendFlowTest, AGrantCutShortByAKillIsFinishedAtTheNextStart) {
    struct Case {
        const char* name;
        const char* lost;  // the call applied whose answer the kill takes
        const char* applied;
        int value;
    };
    const Case cases[] = {
        {"experience added", "modifyCurrency", "PX", 400},
        {"level bought", "PurchaseItem", "PL", 2},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            // A new account for each case.
            Kill();
            std::filesystem::remove(platform::FileStore::PathOf("Login.json"));
            NextProcess();
        }
        first = false;
        ASSERT_TRUE(StartBackend());
        ASSERT_EQ(ServiceBalances().at("PL"), 1);
        service_->InjectFailure(c.lost, Code::ConnectionError, 1, true);
        Progression().OnLevelingUp(400, 0);
        ASSERT_TRUE(engine().RunUntil(
            [&]() { return service_->Database().Balance(PlayFabId(), c.applied) == c.value; }, 20));
        Kill();

        NextProcess();
        std::vector<PlayerLevelUpdatedData> reports;
        platform::Subscription levels = backend_->Events().OnPlayerLevelUpdated.Add(
            [&reports](const PlayerLevelUpdatedData& d) { reports.push_back(d); });
        ASSERT_TRUE(StartBackend(400));
        const auto balances = ServiceBalances();
        EXPECT_EQ(balances.at("PL"), 2);
        EXPECT_EQ(balances.at("PX"), 300) << "one level per grant: the rest waits";
        EXPECT_EQ(ServiceUses("Consumable.Undo"), 3) << "the new level's power-up, granted once";
        EXPECT_TRUE(backend_->UserData().UnlockedPowerupsData->Contains("Undo"));
        EXPECT_EQ(Progression().GetPlayerLevel(), 2);
        EXPECT_EQ(Inventory().Currencies(), balances);
        EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"), 3);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports.front().LeveledUp);
        EXPECT_EQ(reports.front().LevelAfterLevelUp, 2);
        ASSERT_TRUE(reports.front().UnlockedPowerUps);
        EXPECT_EQ(*reports.front().UnlockedPowerUps, std::vector<std::string>{"Undo"});

        // Nothing is owed any more: a further start buys nothing.
        ASSERT_TRUE(Restart());
        EXPECT_EQ(ServiceBalances(), balances);
        EXPECT_EQ(ServiceUses("Consumable.Undo"), 3);
    }
}

// A pending file that is not what this client writes is outside input: it
// is logged and moved aside, and the start goes on as if nothing was pending.
TEST_F(BackendFlowTest, AnUnreadablePendingFileIsMovedAsideAndTheStartGoesOn) {
    const char* contents[] = {
        R"({"Version":1,"Requests":[{"RequestId":"A","Acc)",  // cut off mid-write
        R"({"Version":7,"Requests":[]})",
        R"({"Version":1,"Requests":[{"RequestId":"A","Account":"X","Name":"N",)"
        R"("Call":"DeleteAccount","Body":{}}]})",
    };
    bool first = true;
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        if (!first) {
            Kill();
        }
        std::error_code ignored;
        std::filesystem::remove(platform::FileStore::PathOf(std::string(kFile) + ".unreadable"),
                                ignored);
        ASSERT_TRUE(platform::FileStore::WriteText(kFile, text));
        if (!first) {
            NextProcess();
        }
        first = false;
        platform::LogCapture log;
        ASSERT_TRUE(StartBackend());
        EXPECT_TRUE(log.ContainsText("PendingRequests.json could not be read"));
        EXPECT_FALSE(platform::FileStore::Exists(kFile));
        EXPECT_EQ(platform::FileStore::ReadText(std::string(kFile) + ".unreadable"), text);
    }
}

// Requests of another account (the login file was replaced) are not sent,
// and stay in the file for the account they belong to.
TEST_F(BackendFlowTest, PendingRequestsOfAnotherAccountAreNotSent) {
    const char* file =
        R"({"Version":1,"Requests":[{"RequestId":"OTHER-1","Account":"SOMEONE-ELSE",)"
        R"("Name":"GainPlayXP","Call":"ExecuteCloudScript","Body":{"FunctionName":)"
        R"("modifyCurrency","FunctionParameter":{"Currency":"PX","Amount":40}}}]})";
    ASSERT_TRUE(platform::FileStore::WriteText(kFile, file));
    ASSERT_TRUE(StartBackend());
    EXPECT_EQ(ServiceBalances().at("PX"), 0);
    EXPECT_FALSE(service_->Database().FindApplied(PlayFabId(), "OTHER-1"));
    EXPECT_EQ(PendingIds(), std::vector<std::string>{"OTHER-1"});
}

}  // namespace
}  // namespace hearts
