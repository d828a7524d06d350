// Each scene brings its own UI event system. While a transition loads the
// next scene beside the old one both are enabled for a moment (the newer one
// routes touches); once the old scene is unloaded its system must be gone,
// or it would take the touches back whenever the newer one is disabled.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/ui_event_system.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

class EventSystemsTest : public AppTest {
protected:
    // The one enabled system belongs to the active scene: disabling it
    // leaves none.
    static void ExpectOnlyTheActiveScenesSystem(const char* where) {
        SCOPED_TRACE(where);
        platform::EventSystem* current = platform::EventSystem::Current();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(platform::SceneManager::SceneCount(), 1);
        current->SetEnabled(false);
        EXPECT_EQ(platform::EventSystem::Current(), nullptr) << "an older scene's system is left";
        current->SetEnabled(true);
        EXPECT_EQ(platform::EventSystem::Current(), current);
    }
};

TEST_F(EventSystemsTest, AfterEachTransitionOnlyTheNewScenesSystemIsEnabled) {
    ASSERT_TRUE(BootTo(Scenes::Game));
    ExpectOnlyTheActiveScenesSystem("the first game, out of the boot scene");
    ASSERT_TRUE(LeaveGame());
    ASSERT_TRUE(MenuReady());
    ExpectOnlyTheActiveScenesSystem("the lobby");
    Menu()->PlayButton()->Click();
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame(); }));
    ExpectOnlyTheActiveScenesSystem("the next game");
}

}  // namespace
}  // namespace hearts::test_support
