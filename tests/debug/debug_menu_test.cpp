// The developer menu: how it opens over the lobby and the table, which of
// its screens each scene offers, and that a build without the way in never
// shows it.
#include <vector>

#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "tests/debug/debug_fixture.h"

namespace hearts::test_support {
namespace {

// Opens and closes the menu by key, long press and button over the lobby and the table, and reads
// from the menu's buttons which screens can be used there. UsableScreens walks kDebugScreens and
// keeps the entries whose button is interactable, so the expected lists must follow that table's
// order. It reads the menu's loaded view, so the menu has to be opened first.
std::vector<DebugScreen> UsableScreens() {
    auto& debug = *platform::GameObject::Find("AppUI")
                       ->GetComponent<AppUIStateMachine>()
                       ->GetDebugStateMachine();
    std::vector<DebugScreen> usable;
    for (const DebugScreenEntry& entry : kDebugScreens) {
        if (debug.View()->ButtonFor(entry.screen)->Interactable()) {
            usable.push_back(entry.screen);
        }
    }
    return usable;
}

TEST_F(DebugMenuTest, TheKeyOpensTheMenuOverTheLobbyWithTheLobbysScreensAndClosesIt) {
    ASSERT_TRUE(BootToLobby());
    ASSERT_TRUE(OpenMenu());
    EXPECT_TRUE(App().IsCurrent(Debug()));
    // The menu becomes the current state while the lobby stays active beneath it, which lets
    // closing go back to the lobby.
    EXPECT_TRUE(App().IsStateActive(Lobby())) << "the lobby stays under the menu";
    using S = DebugScreen;
    EXPECT_EQ(UsableScreens(), (std::vector<S>{S::Game, S::Backend, S::Ad, S::Popup, S::PrizeBox,
                                               S::IAP, S::Goals}));

    PressMenuKey();
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(App().IsCurrent(Lobby()));
}

TEST_F(DebugMenuTest, OverTheTableTheGameScreensAreOfferedAndTheCloseButtonCloses) {
    ASSERT_TRUE(BootTo(Scenes::Game));
    ASSERT_TRUE(OpenMenu());
    using S = DebugScreen;
    EXPECT_EQ(UsableScreens(),
              (std::vector<S>{S::Backend, S::Popup, S::PrizeBox, S::Commands, S::CardAnimations,
                              S::Souvenirs, S::AI, S::IAP, S::Goals}));
    // The button has to hand control back to the in-game state, as the key does in the lobby.
    Debug().View()->CloseButton()->Click();
    Frames(1);
    EXPECT_FALSE(MenuOpen());
    EXPECT_TRUE(App().IsCurrent(*App().GetInGameStateMachine()));

    // The views went with the lobby's scene change and come back with the
    // next opening, now with the table's screens switched off.
    ASSERT_TRUE(LeaveGame());
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(OpenMenu());
    EXPECT_TRUE(Debug().View()->ButtonFor(S::Game)->Interactable());
    EXPECT_FALSE(Debug().View()->ButtonFor(S::Commands)->Interactable());
}

TEST_F(DebugMenuTest, ALongPressOnTheVersionTextOpensTheMenuAndATapDoesNot) {
    ASSERT_TRUE(BootToLobby());
    platform::Text* version = Menu()->VersionText();
    ASSERT_NE(version, nullptr);
    const glm::vec2 at =
        platform::RectTransform::Of(version->GetGameObject()).ScreenRect().Center();

    platform::Input::PointerDown(at);
    Frames(3);
    platform::Input::PointerUp(at);
    // The touch was let go after three frames; waiting on past the long-press time shows that the
    // release cancelled it.
    Frames(70);
    EXPECT_FALSE(MenuOpen()) << "a tap";

    platform::Input::PointerDown(at);
    Frames(70);
    EXPECT_TRUE(MenuOpen()) << "a press held over a second";
    // The menu opens during the hold, so the release that follows must not close it again.
    platform::Input::PointerUp(at);
    Frames(2);
    EXPECT_TRUE(MenuOpen());
}

TEST_F(DebugMenuTest, WithTheWayInShutNothingOpensTheMenu) {
    // This nests inside the fixture's own switch: it remembers true, and puts that back before the
    // fixture restores its value.
    ScopedDebugMenuAccess shut(false);
    ASSERT_TRUE(BootToLobby());
    PressMenuKey();
    EXPECT_FALSE(MenuOpen());
    // Opening the menu from code is refused as well as the key.
    EXPECT_FALSE(DebugMenuAccess::Open(App(), Debug()));
    platform::Text* version = Menu()->VersionText();
    const glm::vec2 at =
        platform::RectTransform::Of(version->GetGameObject()).ScreenRect().Center();
    platform::Input::PointerDown(at);
    // The press is held for 120 frames, well beyond the 70 that open the menu when access is on.
    Frames(120);
    platform::Input::PointerUp(at);
    Frames(1);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(Debug().View(), nullptr) << "not even its views are loaded";
}

}  // namespace
}  // namespace hearts::test_support
