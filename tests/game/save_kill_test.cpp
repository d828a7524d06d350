// A single-player game killed at random moments while it plays and saves:
// the save file always reads back or is absent, and the next start leaves no
// temporary file of an unfinished write behind.
//
// HEARTS_KILL_RUNS sets the number of kills (default 4; `make kill-test`
// runs 250). The kill instants are stratified: run r of n falls at a random
// moment of the r-th n-th of the game, so even a few kills reach every
// stretch of it, the deal as much as the last tricks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using scenario::SaveFile;
using Clock = std::chrono::steady_clock;

class SaveKillTest : public scenario::GameScenarioTest {
protected:
    // Forks a child that plays the whole game from this state and exits.
    pid_t StartChild() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A short game: every human play still saves.
            manager_->RequestGame(
                GameRequest(Setup("Normal", platform::json::Json{{"gameEndScore", 40}})));
            PlayToEnd(200000);
            ::_exit(0);
        }
        return pid;
    }

    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(platform::Application::PersistentDataPath())) {
            const auto name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }
};

int KillRuns() {
    if (const char* text = std::getenv("HEARTS_KILL_RUNS")) {
        return std::max(1, std::atoi(text));
    }
    return 4;
}

TEST_F(SaveKillTest, AKillAtAnyMomentLeavesASaveThatLoadsOrNone) {
    // How long a whole game takes, to spread the kills over all of it.
    const auto started = Clock::now();
    const pid_t first = StartChild();
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto gameTime =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    ASSERT_TRUE(platform::FileStore::Exists(SaveFile)) << "the game saved";

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const int runs = KillRuns();
    std::uniform_real_distribution<double> within(0.0, 1.0);
    auto when = [&](int run) {
        const double share = (run + within(random)) / runs;
        return std::chrono::microseconds(static_cast<long>(share * gameTime.count()));
    };
    int withSave = 0;
    int withTemporary = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
        platform::FileStore::Delete(SaveFile);
        const pid_t pid = StartChild();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(when(run));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        withTemporary += Temporaries().empty() ? 0 : 1;
        if (platform::FileStore::Exists(SaveFile)) {
            ++withSave;
            EXPECT_NE(HeartsDataModel::Read(SaveFile), nullptr) << "the save reads back";
        }
        // The next start opens the folder again.
        platform::FileStore::Open();
        EXPECT_TRUE(Temporaries().empty()) << "no temporary file survives the start";
    }
    std::printf(
        "[ kills ] %d kills over a %.0f ms game (seed %u): %d left a save, "
        "%d a temporary file\n",
        runs, static_cast<double>(gameTime.count()) / 1000.0, seed, withSave, withTemporary);
}

}  // namespace
}  // namespace hearts
