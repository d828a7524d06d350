// The lobby, the scene transitions and the screen machines, driven as a
// player drives them: buttons pressed, clips run to their cues.
#include <string>
#include <utility>
#include <vector>

#include "foundation/hearts_player_prefs.h"
#include "foundation/prefab_manager.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "meta/meta_screens.h"
#include "meta/player_records.h"
#include "platform/engine/time.h"
#include "platform/ui/ui_button.h"
#include "tests/screens/app_fixture.h"

#include <queue>

namespace hearts::test_support {
namespace {

// Runs the lobby, the scene transitions and the stacked screen machines together and checks which
// screens are active after each step. SetUp passes through the first game so that every test
// begins in a ready lobby. Play enters a game through the menu's button, and Stack turns a
// machine's live states into object names that can be compared with expected lists. The tests then
// follow one transition's events, a scripted run through several screens, and the closing or
// unloading of screens that are not on top.
class ScreenFlowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The first boot plays tutorial game one; the lobby comes after it.
        ASSERT_TRUE(BootTo(Scenes::Game));
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(MenuReady());
    }

    // Presses play and waits until the table's game runs.
    const HeartsDataModel* Play() {
        Menu()->PlayButton()->Click();
        if (!RunUntil(
                []() { return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr; })) {
            // A null result means the table did not start in time; callers assert on it before
            // going on.
            return nullptr;
        }
        return Games().CurrentGame()->Model();
    }

    // The names of the states on a machine's stack, bottom first.
    static std::vector<std::string> Stack(UIGameObjectStateMachine& machine) {
        std::vector<std::string> names;
        for (State* state : machine.GetStateMachine().States()) {
            for (UIGameObjectState* child : machine.States()) {
                // States on the stack are matched by address to the child object that owns them,
                // since the name belongs to that object. Children without a state yet are skipped
                // before GetState is called. A state with no owner among the children adds no
                // name, so the list can be shorter than the stack.
                if (child != nullptr && child->HasState() && &child->GetState() == state) {
                    names.push_back(child->GetGameObject().Name());
                }
            }
        }
        return names;
    }
};

TEST_F(ScreenFlowTest, PlayPicksTutorialOneThenTwoThenNormalGamesByTheFlags) {
    // The first boot's own request set TutorialStarted; clear it to start
    // from a player who never pressed play.
    auto& flags = *Backend().UserData().UserFlagsData;
    flags.SetTutorialStarted(false);
    // Today's login reward taken, so the calendar does not open by itself
    // once tutorial two has started.
    Backend().UserData().DailyLoginRewardsEarnedData->SetNumDailyLoginRewardsEarned(1);
    // Each entry pairs a label with the query that must hold for that game; nullptr means the game
    // must not be a tutorial of either kind.
    const std::vector<std::pair<const char*, bool (GameInstanceManager::*)() const>> expected = {
        {"tutorial one", &GameInstanceManager::IsActiveGameFirstGame},
        {"tutorial two", &GameInstanceManager::IsActiveGameSecondGame},
        {"normal", nullptr},
        {"normal again", nullptr}};
    for (const auto& [name, isIt] : expected) {
        ASSERT_NE(Play(), nullptr) << name;
        if (isIt != nullptr) {
            EXPECT_TRUE((Games().*isIt)()) << name;
        } else {
            EXPECT_FALSE(Games().IsActiveGameTutorial()) << name;
        }
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(MenuReady());
    }
    // This flag was cleared at the start, so it was the play presses that set it again.
    EXPECT_TRUE(flags.TutorialStarted());
    EXPECT_TRUE(flags.GameTwoStarted());
}

TEST_F(ScreenFlowTest, ATransitionRunsItsStepsInOrderAndRefusesOverlappingRequests) {
    std::vector<std::string> events;
    platform::SubscriptionSet subs;
    auto record = [&events](const char* what) {
        // The label is captured by value because record's parameter is gone by the time an event
        // fires. The events vector is captured by reference and is declared before subs, so it
        // outlives the subscriptions.
        return [&events, what](SceneEnums::Scenes scene) {
            events.push_back(std::string(what) + ":" + std::string(SceneEnums::Name(scene)));
        };
    };
    subs += SceneTransitionManager::OnUnloadPrefabs().Add(record("unloadPrefabs"));
    subs += SceneTransitionManager::OnSceneUnloaded().Add(record("sceneUnloaded"));
    subs += SceneTransitionManager::OnLoadPrefabs().Add(record("loadPrefabs"));
    subs += SceneTransitionManager::OnSceneLoaded().Add(record("sceneLoaded"));
    // The templates queued for the table are served one per frame.
    std::vector<std::int64_t> served;
    subs += SceneTransitionManager::OnLoadPrefabs().Add([&served](SceneEnums::Scenes) {
        auto& queue = PrefabManager::Instance()->PrefabRequests();
        std::queue<PrefabRequest> wrapped;
        while (!queue.empty()) {
            PrefabRequest r = std::move(queue.front());
            queue.pop();
            // The original callback is moved out first so that its replacement can note the frame
            // and then still call it. Without that call the views would load uninitialised; an
            // empty callback is skipped.
            auto inner = std::move(r.InitializeMethod);
            r.InitializeMethod = [&served, inner](platform::GameObject* o) {
                served.push_back(platform::Time::FrameCount());
                if (inner) {
                    inner(o);
                }
            };
            wrapped.push(std::move(r));
        }
        // The wrapped requests go back in the order they were taken, so the loading order is the
        // same as without the test.
        queue = std::move(wrapped);
    });

    platform::LogCapture log;
    Transitions()->LoadNextScene(Scenes::Lobby);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "SceneTransitionManager: Currently doesn't handle reloading a scene. "
                             "Attempt was made on Lobby scene"));
    Transitions()->LoadNextScene(Scenes::Game);
    ASSERT_TRUE(Transitions()->IsTransitioning());
    // Two frames put the transition in the middle of its work, so the next request meets the
    // refusal for overlaps rather than the one for reloading.
    Frames(2);
    Transitions()->LoadNextScene(Scenes::Entry);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "SceneTransitionManager: Something asked to load a scene while a "
                             "scene transition was in the middle of processing."));
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game); }));
    // Extra frames would let a request that had been queued instead of refused start its own
    // transition.
    Frames(30);
    EXPECT_EQ(Transitions()->ActiveScene(), Scenes::Game) << "the refused request never ran";
    // The prefab events and the final load carry the scene being entered, while sceneUnloaded
    // carries the one left behind. The refused requests for Lobby and Entry add no entries.
    EXPECT_EQ(events, (std::vector<std::string>{"unloadPrefabs:Game", "sceneUnloaded:Lobby",
                                                "loadPrefabs:Game", "sceneLoaded:Game"}));
    // The popups' two views loaded on consecutive frames.
    ASSERT_GE(served.size(), 2u);
    for (std::size_t i = 1; i < served.size(); ++i) {
        // Frames 120, 121, 122 pass; two templates served on one frame, or a skipped frame between
        // them, would fail.
        EXPECT_EQ(served[i], served[i - 1] + 1);
    }
}

TEST_F(ScreenFlowTest, TheMachinesStacksFollowAScriptedRun) {
    using Names = std::vector<std::string>;
    struct Row {
        const char* step;
        Names root;
        Names lobby;
    };
    std::vector<Row> seen;
    auto snap = [&](const char* step) { seen.push_back({step, Stack(App()), Stack(Lobby())}); };
    snap("lobby");
    Menu()->SettingsButton()->Click();
    ASSERT_TRUE(RunUntil(
        []() {
            // Being current is not enough here: the next step presses a button on the view, so it
            // must have loaded as well.
            return Lobby().GetSettingsMenuState()->View() != nullptr &&
                   Lobby().IsCurrent(*Lobby().GetSettingsMenuState());
        },
        120));
    snap("settings open");
    Lobby().GetSettingsMenuState()->View()->CancelButton()->Click();
    ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(*Lobby().GetMainMenuState()); }, 120));
    snap("settings closed");
    App().ShowRateUs();
    snap("rate-us");
    App().ShowUnlockGoldenHand();  // the popup machine is current: dropped
    snap("second popup");
    // The first press answers no and the second turns down the survey, which closes the popup.
    Popups().GetRateUsState()->View()->OnNegativeButtonClicked();
    Popups().GetRateUsState()->View()->OnNegativeButtonClicked();
    ASSERT_TRUE(RunUntil([]() { return !App().IsStateActive(Popups()); }, 120));
    snap("popup closed");
    ASSERT_TRUE(MenuReady());
    Menu()->PlayButton()->Click();
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game); }));
    snap("game");
    ASSERT_TRUE(LeaveGame());
    snap("back in the lobby");

    // In the game the lobby's own stack must be empty, not merely covered, and it must hold
    // MainMenuState again on return. The second popup leaves both stacks as they were.
    const std::vector<Row> expected = {
        {"lobby", {"LobbyUIStateMachine"}, {"MainMenuState"}},
        {"settings open", {"LobbyUIStateMachine"}, {"SettingsMenuState"}},
        {"settings closed", {"LobbyUIStateMachine"}, {"MainMenuState"}},
        {"rate-us", {"LobbyUIStateMachine", "PopupStateMachine"}, {"MainMenuState"}},
        {"second popup", {"LobbyUIStateMachine", "PopupStateMachine"}, {"MainMenuState"}},
        {"popup closed", {"LobbyUIStateMachine"}, {"MainMenuState"}},
        {"game", {"InGameStateMachine"}, {}},
        {"back in the lobby", {"LobbyUIStateMachine"}, {"MainMenuState"}}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].root, expected[i].root) << expected[i].step;
        EXPECT_EQ(seen[i].lobby, expected[i].lobby) << expected[i].step;
    }
    EXPECT_EQ(Stack(Popups()), Names{}) << "the dropped request never reached the popups";
}

TEST_F(ScreenFlowTest, ACloseEventRemovesTheMachineThatClosedNotTheTop) {
    App().ShowRateUs();
    // The store machine is pushed over the popups before the popup closes.
    App().GetInGameStateMachine()->OnOpenStore("Consumable.Undo");
    ASSERT_TRUE(App().IsCurrent(*App().GetStoreStateMachine()));
    Popups().GetRateUsState()->View()->OnNegativeButtonClicked();
    Popups().GetRateUsState()->View()->OnNegativeButtonClicked();
    // If closing simply removed the top machine, the store would go instead, the popups would stay
    // active and this wait would run out.
    ASSERT_TRUE(RunUntil([]() { return !App().IsStateActive(Popups()); }, 120));
    EXPECT_TRUE(App().IsCurrent(*App().GetStoreStateMachine()));
    EXPECT_TRUE(App().IsStateActive(Lobby()));
}

TEST_F(ScreenFlowTest, UnloadingAViewClearsTheStatesTypedReference) {
    ASSERT_NE(Popups().GetRateUsState()->View(), nullptr);
    Popups().GetRateUsState()->UnloadCanvasView(true);
    // Both references must be cleared: a typed pointer kept after the object is gone would still
    // pass a null check and then be used.
    EXPECT_EQ(Popups().GetRateUsState()->View(), nullptr);
    EXPECT_EQ(Popups().GetRateUsState()->ViewObject(), nullptr);
    // Showing the popup without its view reaches nothing destroyed.
    App().ShowRateUs();
    // A few frames let the state's updates run while it has no view; it must still become and stay
    // current.
    Frames(3);
    EXPECT_TRUE(App().IsCurrent(Popups()));
}

}  // namespace
}  // namespace hearts::test_support
