// The local back-end service's accounts, answers and failure injection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "tests/support/backend_service_fixture.h"

namespace {

using namespace platform::backend;
using hearts::test_support::Answer;
using hearts::test_support::BackendServiceTest;
namespace fs = std::filesystem;

using AccountTest = BackendServiceTest;

// Runs one account through a whole life: a first login checked against the seed content, two
// changes made through the client calls, the service destroyed, the app's data folder wiped, and a
// second service that has to find the same account and both changes again.
TEST_F(AccountTest, NewAccountHoldsEveryTitleCurrencyAndSurvivesAReinstall) {
    const LoginResult first = Login("device-1");
    ASSERT_TRUE(first.InfoResultPayload);
    EXPECT_TRUE(first.NewlyCreated);
    EXPECT_EQ(first.PlayFabId.size(), 16u);
    // This refers into `first`, a local of the test, so it stays valid after the service is
    // destroyed and can serve as the baseline for the second login.
    const auto& payload = *first.InfoResultPayload;
    for (const auto& currency : service().Content().Currencies()) {
        ASSERT_TRUE(payload.UserVirtualCurrency.contains(currency.CurrencyCode))
            << currency.CurrencyCode;
        EXPECT_EQ(payload.UserVirtualCurrency.at(currency.CurrencyCode), currency.InitialDeposit);
    }
    EXPECT_EQ(payload.UserVirtualCurrency.at("PL"), 1);
    EXPECT_TRUE(payload.TitleData.contains("AIData_1.0"));
    ASSERT_TRUE(payload.AccountInfo && payload.AccountInfo->CustomIdInfo);
    EXPECT_EQ(payload.AccountInfo->CustomIdInfo->CustomId, "device-1");
    ASSERT_TRUE(payload.PlayerProfile);
    EXPECT_EQ(payload.PlayerProfile->TotalValueToDateInUSD, 0u);

    // Both calls are made before either is awaited. They touch different data, user data and a
    // balance, so their order does not matter here.
    Answer<UpdateUserDataResult> saved;
    service().UpdateUserData({{{"UserFlags", R"({"tutorialStarted":true})"}}, {}}, saved.Ok(),
                             saved.Err());
    Answer<ExecuteCloudScriptResult> spent;
    service().ExecuteCloudScript({"modifyCurrency", {{"Currency", "HC"}, {"Amount", -20}}},
                                 spent.Ok(), spent.Err());
    Await(saved);
    Await(spent);
    ASSERT_TRUE(saved.result && spent.result && !spent.result->Error);

    // Deleting the app's data is a reinstall: the account lives beside it.
    const fs::path persistent = platform::Application::PersistentDataPath();
    // Going up two levels from the database file must land on the parent of the data folder, so
    // the database's own folder is a sibling of it: with /x/data for the app, something like
    // /x/other/file.
    EXPECT_EQ(service().DatabasePath().parent_path().parent_path(),
              persistent.lexically_normal().parent_path());
    EXPECT_NE(service().DatabasePath().parent_path(), persistent);
    // The mask keeps just the permission bits, and the comparison is exact: one bit for group or
    // others would fail it as surely as a missing owner bit.
    EXPECT_EQ(fs::status(service().DatabasePath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The running service goes first, so whatever the next one knows can come only from what was
    // stored, not from memory.
    service_.reset();
    fs::remove_all(persistent);
    fs::create_directories(persistent);

    // From here `service_` is null, so the new instance is passed to Login explicitly and
    // service() must not be used again in this test.
    auto again = MakeService();
    const LoginResult second = Login("device-1", again.get());
    EXPECT_FALSE(second.NewlyCreated);
    EXPECT_EQ(second.PlayFabId, first.PlayFabId);
    EXPECT_EQ(second.InfoResultPayload->UserVirtualCurrency.at("HC"),
              payload.UserVirtualCurrency.at("HC") - 20);
    EXPECT_EQ(second.InfoResultPayload->UserData.at("UserFlags").Value,
              R"({"tutorialStarted":true})");
    ASSERT_TRUE(second.LastLoginTime);

    const LoginResult other = Login("device-2", again.get());
    EXPECT_TRUE(other.NewlyCreated);
    EXPECT_NE(other.PlayFabId, first.PlayFabId);
}

// Each row is wrong in one respect and names the code expected for it. Afterwards the same client,
// still without a session, asks for an inventory to show that a refused login opened nothing.
TEST_F(AccountTest, RefusesWhatAHostedServiceRefuses) {
    struct Case {
        std::string name;
        std::string titleId;
        std::string customId;
        bool create;
        PlayFabErrorCode code;
    };
    const std::string title = service().Content().TitleId();
    const Case cases[] = {
        {"empty id", title, "", true, PlayFabErrorCode::InvalidParams},
        {"overlong id", title, std::string(101, 'x'), true, PlayFabErrorCode::InvalidParams},
        {"other title", "FFFF", "device", true, PlayFabErrorCode::InvalidTitleId},
        {"no title", "", "device", true, PlayFabErrorCode::InvalidTitleId},
        {"unknown, not created", title, "stranger", false, PlayFabErrorCode::AccountNotFound},
    };
    for (const Case& c : cases) {
        // The title id is state of the service, not part of the request, so it is set again for
        // each row. The last row leaves the valid one in place, and the inventory call below is
        // therefore refused for the missing login alone.
        service().SetTitleId(c.titleId);
        Answer<LoginResult> answer;
        service().LoginWithCustomID({c.customId, c.create, std::nullopt}, answer.Ok(),
                                    answer.Err());
        Await(answer);
        EXPECT_EQ(answer.Code(), static_cast<int>(c.code)) << c.name;
    }
    EXPECT_FALSE(service().IsClientLoggedIn());

    Answer<GetUserInventoryResult> early;
    service().GetUserInventory({}, early.Ok(), early.Err());
    Await(early);
    EXPECT_EQ(early.Code(), static_cast<int>(PlayFabErrorCode::NotAuthenticated));
}

TEST_F(AccountTest, AnswersArriveOnALaterFrameAfterTheLatency) {
    Login("device");
    Answer<GetUserInventoryResult> next;
    service().GetUserInventory({}, next.Ok(), next.Err());
    // This has to be checked before the first step: a callback run inside the call would otherwise
    // look the same as one that came a frame later.
    EXPECT_FALSE(next.Done()) << "answered inside the call";
    engine().Step();
    EXPECT_TRUE(next.result.has_value());

    // Half a second of real time at 0.1 s a frame.
    service().SetLatency(0.5, LatencyClock::Realtime);
    Answer<GetUserInventoryResult> slow;
    service().GetUserInventory({}, slow.Ok(), slow.Err());
    // Four frames make 0.4 s, short of the 0.5 s latency, and two more make 0.6 s. The exact
    // boundary at five frames is left out, so rounding in the summed frame times cannot decide the
    // result.
    engine().RunFrames(4);
    EXPECT_FALSE(slow.Done());
    engine().RunFrames(2);
    EXPECT_TRUE(slow.Done());

    // On the game clock a paused game holds the answer back.
    service().SetLatency(0.2, LatencyClock::GameTime);
    // Ten frames at scale 0 are a full second of real time but no game time, so the 0.2 s never
    // pass. The scale is global and is set back to 1 before the last three frames, which then add
    // 0.3 s.
    platform::Time::SetTimeScale(0);
    Answer<GetUserInventoryResult> paused;
    service().GetUserInventory({}, paused.Ok(), paused.Err());
    engine().RunFrames(10);
    EXPECT_FALSE(paused.Done());
    platform::Time::SetTimeScale(1);
    engine().RunFrames(3);
    EXPECT_TRUE(paused.Done());

    // A call made from inside an answer is itself answered later.
    service().SetLatency(0, LatencyClock::Realtime);
    // The callback below captures both answers by reference, so they are declared out here, where
    // they outlive the two steps that deliver them.
    Answer<GetUserInventoryResult> chained;
    Answer<GetUserInventoryResult> first;
    service().GetUserInventory(
        {},
        [&](const GetUserInventoryResult& r) {
            // Passing the result on to the recorder is what marks `first` as done; the lambda has
            // taken the place of its usual callback.
            first.Ok()(r);
            service().GetUserInventory({}, chained.Ok(), chained.Err());
        },
        first.Err());
    engine().Step();
    EXPECT_TRUE(first.Done());
    EXPECT_FALSE(chained.Done());
    engine().Step();
    EXPECT_TRUE(chained.Done());
    // Together with the two Done checks, a total of two means one answer each, with none delivered
    // twice.
    EXPECT_EQ(first.answers + chained.answers, 2);
}

TEST_F(AccountTest, QuotesInWhatTheClientSendsAreJustData) {
    // The text holds a closing quote, a statement of its own, a comment mark and a double quote.
    // If it were pasted into SQL instead of bound as a value, the logins that follow would not
    // find their tables or their account.
    const std::string hostile = "x'); DROP TABLE accounts; --\"";
    const LoginResult a = Login(hostile);
    EXPECT_TRUE(a.NewlyCreated);
    Answer<UpdateUserDataResult> saved;
    service().UpdateUserData({{{"key' OR '1'='1", "value'); DELETE FROM user_data; --"}}, {}},
                             saved.Ok(), saved.Err());
    Await(saved);
    ASSERT_TRUE(saved.result);

    // A login in between proves that the accounts table still works, and it moves the session to
    // another player before the first one comes back.
    const LoginResult b = Login("plain");
    EXPECT_TRUE(b.NewlyCreated);
    EXPECT_TRUE(b.InfoResultPayload->UserData.empty()) << "one player's data reached another";

    // The same text has to match the stored account exactly, and the odd key and value must come
    // back character for character.
    const LoginResult again = Login(hostile);
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayFabId, a.PlayFabId);
    ASSERT_EQ(again.InfoResultPayload->UserData.size(), 1u);
    EXPECT_EQ(again.InfoResultPayload->UserData.at("key' OR '1'='1").Value,
              "value'); DELETE FROM user_data; --");
}

TEST_F(AccountTest, InjectedFailuresRefuseOrLoseTheAnswerAsAsked) {
    Login("device");
    // This reads the database directly instead of making a client call, so injected failures do
    // not reach it and it adds nothing to the call counts checked at the end.
    auto balance = [this]() {
        return *service().Database().Balance(service().SessionPlayFabId(), "HC");
    };
    const int start = balance();
    auto addDiamonds = [this](Answer<ExecuteCloudScriptResult>& answer) {
        service().ExecuteCloudScript({"modifyCurrency", {{"Currency", "HC"}, {"Amount", 5}}},
                                     answer.Ok(), answer.Err());
        Await(answer);
    };

    // Refused before it does anything, once.
    service().InjectFailure("modifyCurrency", PlayFabErrorCode::ConnectionError);
    Answer<ExecuteCloudScriptResult> refused, passed;
    addDiamonds(refused);
    addDiamonds(passed);
    EXPECT_EQ(refused.Code(), static_cast<int>(PlayFabErrorCode::ConnectionError));
    EXPECT_TRUE(passed.result);
    EXPECT_EQ(balance(), start + 5);

    // Applied, but the answer is lost: what the service holds moved.
    service().InjectFailure("ExecuteCloudScript", PlayFabErrorCode::ServiceUnavailable, 1, true);
    Answer<ExecuteCloudScriptResult> lost;
    addDiamonds(lost);
    EXPECT_EQ(lost.Code(), static_cast<int>(PlayFabErrorCode::ServiceUnavailable));
    EXPECT_EQ(balance(), start + 10);

    // Until cleared.
    service().InjectFailure("GetUserInventory", PlayFabErrorCode::InternalServerError, -1);
    for (int i = 0; i < 3; ++i) {
        Answer<GetUserInventoryResult> inventory;
        service().GetUserInventory({}, inventory.Ok(), inventory.Err());
        Await(inventory);
        EXPECT_EQ(inventory.Code(), static_cast<int>(PlayFabErrorCode::InternalServerError));
    }
    service().ClearInjectedFailures();
    Answer<GetUserInventoryResult> healed;
    service().GetUserInventory({}, healed.Ok(), healed.Err());
    Await(healed);
    EXPECT_TRUE(healed.result);

    // Calls count even when they are refused or their answer is lost, and a script counts under
    // its own name and under ExecuteCloudScript: refused, passed and lost make 3 for both. The
    // inventory count is three failures plus the healed call.
    EXPECT_EQ(service().CallCount("modifyCurrency"), 3);
    EXPECT_EQ(service().CallCount("ExecuteCloudScript"), 3);
    EXPECT_EQ(service().CallCount("GetUserInventory"), 4);
    EXPECT_EQ(service().CallCount("LoginWithCustomID"), 1);
}

TEST_F(AccountTest, AServiceWithoutContentSaysSoOnEveryCall) {
    // The capture is in place before the service is made, because the message is logged while it
    // starts.
    platform::LogCapture log;
    auto settings = SeedSettings();
    settings.seedPath = "/nonexistent/seed";
    auto broken = MakeService(settings);
    EXPECT_FALSE(broken->Available());
    EXPECT_TRUE(log.ContainsText("[BackendService] cannot start"));
    Answer<LoginResult> answer;
    broken->LoginWithCustomID({"device", true, std::nullopt}, answer.Ok(), answer.Err());
    // Even a service that could not start answers through the queue, so the test has to wait for
    // it like for any other.
    Await(answer);
    EXPECT_EQ(answer.Code(), static_cast<int>(PlayFabErrorCode::InternalServerError));
}

TEST_F(AccountTest, TheCurrentClientIsTheInstalledOneElseAnUnavailableOne) {
    EXPECT_FALSE(BackendClient::HasInstalled());
    Answer<LoginResult> none;
    BackendClient::Current().LoginWithCustomID({"device", true, std::nullopt}, none.Ok(),
                                               none.Err());
    Await(none);
    EXPECT_EQ(none.Code(), static_cast<int>(PlayFabErrorCode::ServiceUnavailable));
    {
        // The client is installed for this block only; leaving the block takes it out again, which
        // the last check relies on. The served call is therefore awaited inside.
        ScopedBackendClient installed(service());
        EXPECT_EQ(&BackendClient::Current(), &service());
        Answer<LoginResult> served;
        BackendClient::Current().LoginWithCustomID({"device", true, std::nullopt}, served.Ok(),
                                                   served.Err());
        Await(served);
        EXPECT_TRUE(served.result);
    }
    EXPECT_FALSE(BackendClient::HasInstalled());
}

TEST(BackendErrorTest, NamesAndReportsCarryTheCode) {
    EXPECT_EQ(PlayFabErrorCodeName(1059), "InsufficientFunds");
    EXPECT_EQ(PlayFabErrorCodeName(2), "ConnectionError");
    EXPECT_EQ(PlayFabErrorCodeName(424242), "Unknown");
    const PlayFabError error = PlayFabError::Make(PlayFabErrorCode::InvalidParams, "bad");
    EXPECT_EQ(error.HttpCode, 400);
    EXPECT_EQ(error.GenerateErrorReport(), "InvalidParams (1000): bad");
}

}  // namespace

namespace {

// The test below starts and ends engines itself, so it builds its own configuration instead of
// using the fixture's running engine.
platform::EngineConfig QuietEngine() {
    platform::EngineConfig config;
    config.packagedDataPath = HEARTS_TEST_DATA_DIR;
    return config;
}

TEST(BackendAnswerQueueTest, AnswersBelongToTheEngineThatWasRunning) {
    platform::Log::SetStderrMinLevel(platform::LogLevel::Exception);
    platform::backend::BackendAnswerQueue queue;
    // Each callback adds a different power of ten, so the final number tells which ones ran: 1 is
    // the last alone, while 11 would mean that the ended engine's callback ran too.
    int called = 0;
    {
        platform::LogCapture log;
        queue.Post([&called]() { called += 100; });
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                                 "A back-end call was made with no engine running; it is not "
                                 "answered"));
        EXPECT_EQ(queue.Pending(), 0u);
    }
    {
        platform::Engine first(QuietEngine());
        // No frame runs before the block ends, so this callback is still waiting when its engine
        // is destroyed.
        queue.Post([&called]() { called += 10; });
    }
    // A caller that ended with its engine is never called back.
    platform::Engine second(QuietEngine());
    queue.Post([&called]() { called += 1; });
    // The queue outlives both engines, and these frames give a leftover callback from the first
    // one its chance to run.
    second.RunFrames(3);
    EXPECT_EQ(called, 1);
    platform::Log::SetStderrMinLevel(platform::LogLevel::Error);
}

}  // namespace
