// A process killed (SIGKILL) at random moments while it queues experience
// gains and record uploads, each written to the pending-request file before
// it is sent: the file always reads back or is absent, and a last start sends
// what was left so that the service's ledger adds up to its balance and the
// mirror agrees with it.
//
// HEARTS_KILL_RUNS sets the number of kills (default 4; `make kill-test`
// runs 250). Run r of n is killed at a random moment of the r-th n-th of a
// child's life, so even a few kills reach its start and its requests alike.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "backend/pending_request_journal.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts {
namespace {

using Clock = std::chrono::steady_clock;
using platform::json::Json;

int KillRuns() {
    if (const char* text = std::getenv("HEARTS_KILL_RUNS")) {
        return std::max(1, std::atoi(text));
    }
    return 4;
}

class PendingRequestsKillTest : public test_support::BackendFlowTest {
protected:
    // The ledger below reads every request id the account ever applied.
    PendingRequestsKillTest() { serviceSettings_.keptRequestIds = 1 << 30; }

    static constexpr int kGains = 150;

    // Forks a child that starts the back end (sending what an earlier child
    // left), queues a gain a frame and an upload every third, and exits once
    // all are answered. The parent holds no service open across the fork.
    pid_t StartChild() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            NextProcess();
            if (!StartBackend(400)) {
                ::_exit(2);
            }
            auto& flags = *backend_->UserData().UserFlagsData;
            for (int i = 0; i < kGains; ++i) {
                backend_->PlayFab().RequestAddCurrency(
                    "PX", 1,
                    APIActionData("GainPlayXP", true, ApiActionSpinnerType::Never,
                                  APIActionFailureHandlingType::AutoRetry),
                    nullptr, nullptr);
                if (i % 3 == 0) {
                    flags.SetHasUsedPointsBlocker(!flags.HasUsedPointsBlocker());
                }
                engine().Step();
            }
            ::_exit(Settle(2000) ? 0 : 3);
        }
        return pid;
    }
};

TEST_F(PendingRequestsKillTest, AKillAtAnyMomentLeavesAFileThatReadsAndEveryRequestAppliesOnce) {
    Kill();  // the fixture's own manager and service
    const auto started = Clock::now();
    const pid_t first = StartChild();
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const auto lifetime =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const int runs = KillRuns();
    std::uniform_real_distribution<double> within(0.0, 1.0);
    int withFile = 0;
    std::size_t pendingAtKills = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
        const pid_t pid = StartChild();
        ASSERT_GT(pid, 0);
        const double share = (run + within(random)) / runs;
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<long>(share * lifetime.count())));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        // What the next start reads: the last whole file, or none.
        platform::FileStore::Open();
        if (auto text = platform::FileStore::ReadText(PendingRequestJournal::kFileName)) {
            ++withFile;
            const Json file = Json::parse(*text, nullptr, false);
            ASSERT_FALSE(file.is_discarded()) << "a partial file was left to be read";
            pendingAtKills += file.at("Requests").size();
        }
    }

    // A last start sends what the last kill left, then is checked.
    platform::LogCapture log;
    NextProcess();
    ASSERT_TRUE(StartBackend(400));
    EXPECT_FALSE(log.ContainsText("could not be read"));
    EXPECT_FALSE(platform::FileStore::Exists(PendingRequestJournal::kFileName));
    int moved = 0;
    int gains = 0;
    for (const auto& row : service_->Database().AppliedRequests(PlayFabId())) {
        if (row.Call == "ExecuteCloudScript:modifyCurrency") {
            moved += Json::parse(row.Answer)["FunctionResult"]["Amount"].get<int>();
            ++gains;
        }
    }
    // A resent gain whose answer the kill took buys the level it pays for.
    auto levels = LevelUps();
    EXPECT_EQ(ServiceBalances().at("PX"), moved - levels.spent["PX"]) << "the ledger adds up";
    EXPECT_EQ(ServiceBalances().at("PL"), 1 + levels.levels) << "each level bought once";
    EXPECT_EQ(moved, gains) << "each gain applied with its own amount";
    EXPECT_LE(gains, (runs + 1) * kGains) << "nothing applied more often than issued";
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
    std::printf(
        "[ kills ] %d kills over a %.0f ms life (seed %u): %d left a pending file with %zu "
        "requests in all; %d gains applied, %d levels bought\n",
        runs, static_cast<double>(lifetime.count()) / 1000.0, seed, withFile, pendingAtKills, gains,
        levels.levels);
}

}  // namespace
}  // namespace hearts
