/*
 * Follows scenes through loading, activation and unloading, by build index and by name, and checks
 * which objects survive each change. Asynchronous requests return an operation that finishes
 * during a later engine step, while LoadScene has its scene ready when it returns. The tests rely
 * on three scenes: index 0 is Entry, 1 is Lobby and 2 is Game. A static count of live recorder
 * components shows whether an unload really destroyed what the load had built.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/scene.h"
#include "tests/support/engine_fixture.h"

using platform::GameObject;
using platform::SceneManager;
using testing_support::EngineTest;
using testing_support::TestRecorder;

namespace {

TEST_F(EngineTest, AnAdditiveLoadCompletesOnALaterFrameAndUnloadKeepsKeptObjects) {
    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Entry");
    GameObject& manager = GameObject::Create("Manager");
    GameObject::DontDestroyOnLoad(manager);
    GameObject& local = GameObject::Create("Local");
    // Lets the test ask whether the object still exists after the unload, when the plain reference
    // above may no longer be used.
    platform::WeakRef<GameObject> weakLocal(&local);

    std::vector<std::string> loaded;
    // Declared after the vector its handler writes to, so it is destroyed before that vector.
    auto sub =
        SceneManager::SceneLoaded().Add([&](platform::SceneRef s) { loaded.push_back(s.Name()); });

    auto op = SceneManager::LoadSceneAsync(1, platform::LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->IsDone());
    // The request alone changes nothing: the scene is not loaded until the step below.
    EXPECT_FALSE(SceneManager::GetSceneByBuildIndex(1).IsLoaded());
    engine().Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(loaded, (std::vector<std::string>{"Lobby"}));
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Entry")
        << "an additive load keeps the active scene";
    ASSERT_NE(GameObject::Find("Menu"), nullptr);

    // Unloads the scene that is currently active, so the active role has to pass to Lobby, the one
    // remaining.
    auto unload = SceneManager::UnloadSceneAsync(0);
    ASSERT_NE(unload, nullptr);
    engine().Step();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(weakLocal) << "objects of the unloaded scene are gone";
    EXPECT_NE(GameObject::Find("Manager"), nullptr) << "kept objects survive";
    EXPECT_EQ(GameObject::Find("Boot"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Lobby");
    EXPECT_EQ(SceneManager::SceneCount(), 1);
}

TEST_F(EngineTest, ASceneCanHoldTemplateInstancesAndUnloadRunsTheirDestroy) {
    // The counter is static and outlives a single test, so it is set to zero before the exact
    // counts below.
    TestRecorder::live = 0;
    auto op = SceneManager::LoadSceneAsync("Game");
    engine().Step();
    ASSERT_TRUE(op->IsDone());
    GameObject* table = GameObject::Find("Table");
    ASSERT_NE(table, nullptr) << "the instance takes the name its scene gives it";
    EXPECT_EQ(TestRecorder::live, 2) << "a disabled component on an active object still wakes";
    SceneManager::UnloadSceneAsync(2);
    engine().Step();
    EXPECT_EQ(TestRecorder::live, 0);
}

// The scene file is read once; every load builds its objects anew, and the
// records of the scenes that came and went stay answerable by handle.
TEST_F(EngineTest, ASceneLoadedAgainIsBuiltAfreshAndOldHandlesReadUnloaded) {
    TestRecorder::live = 0;
    std::vector<platform::SceneRef> games;
    // Several rounds are needed to show that a reload neither reuses destroyed objects nor leaves
    // old ones behind: the live count must return to the same 2 and 1 each time.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(SceneManager::LoadScene(2));
        games.push_back(SceneManager::GetActiveScene());
        ASSERT_NE(GameObject::Find("Table"), nullptr) << round;
        EXPECT_EQ(TestRecorder::live, 2) << "only the newest table lives, " << round;
        ASSERT_TRUE(SceneManager::LoadScene(1));
        EXPECT_EQ(GameObject::Find("Table"), nullptr) << round;
        EXPECT_EQ(TestRecorder::live, 1) << "the lobby's own, " << round;
    }
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    // Lobby has been loaded three times by now, so the lookup by name must give the record of the
    // current load and not an earlier one.
    EXPECT_EQ(SceneManager::GetSceneByName("Lobby").Handle(),
              SceneManager::GetActiveScene().Handle());
    // Lookup by name finds no Game once it is unloaded, whereas a handle kept from an earlier load
    // stays valid, reports itself unloaded and still knows its name.
    EXPECT_FALSE(SceneManager::GetSceneByName("Game").IsValid());
    for (const platform::SceneRef& game : games) {
        EXPECT_TRUE(game.IsValid());
        EXPECT_FALSE(game.IsLoaded());
        EXPECT_EQ(game.Name(), "Game");
    }
    // Each load gets a handle of its own, so an old handle cannot come to mean a later load of the
    // same scene.
    EXPECT_NE(games[0].Handle(), games[2].Handle());
}

TEST_F(EngineTest, UnknownScenesAreRefused) {
    platform::LogCapture log;
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    // Index 1 is a known scene, unlike the two above. It is refused because there is nothing to
    // unload.
    EXPECT_EQ(SceneManager::UnloadSceneAsync(1), nullptr) << "not loaded";
    EXPECT_GE(log.CountAtLeast(platform::LogLevel::Error), 3u);
}

}  // namespace
