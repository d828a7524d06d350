#pragma once
// The whole app headless with the developer menu's way in opened, and the
// steps a developer takes on it.
#include "debug/debug_menu_access.h"
#include "debug/debug_state_machine.h"
#include "debug/debug_state_machine_view.h"
#include "platform/input/input.h"
#include "platform/ui/ui_button.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {

// Sets the menu's switch for one test and puts it back after.
class ScopedDebugMenuAccess {
public:
    explicit ScopedDebugMenuAccess(bool enabled) : before_(DebugMenuAccess::Enabled()) {
        DebugMenuAccess::SetEnabled(enabled);
    }
    ~ScopedDebugMenuAccess() { DebugMenuAccess::SetEnabled(before_); }
    ScopedDebugMenuAccess(const ScopedDebugMenuAccess&) = delete;
    ScopedDebugMenuAccess& operator=(const ScopedDebugMenuAccess&) = delete;

private:
    bool before_;
};

class DebugMenuTest : public AppTest {
protected:
    static DebugStateMachine& Debug() { return *App().GetDebugStateMachine(); }
    static bool MenuOpen() { return DebugMenuAccess::IsOpen(App(), Debug()); }

    // The developer's key, read on the next frame.
    void PressMenuKey() {
        platform::Input::KeyDown(platform::Key::F12);
        Frames(1);
    }

    bool OpenMenu() {
        PressMenuKey();
        return MenuOpen();
    }

    void ShowScreen(DebugScreen screen) {
        platform::Button* button = Debug().View()->ButtonFor(screen);
        ASSERT_NE(button, nullptr);
        button->Click();
        Frames(1);
    }

    template <class TState>
    static TState* ScreenState(DebugScreen screen) {
        return dynamic_cast<TState*>(Debug().Screen(screen));
    }

    bool IsShown(DebugScreen screen) {
        UIGameObjectState* state = Debug().Screen(screen);
        return state != nullptr && Debug().IsCurrent(*state);
    }

    bool BootToLobby() { return BootTo(Scenes::Game) && LeaveGame() && MenuReady(); }

    ScopedDebugMenuAccess access_{true};
};

}  // namespace hearts::test_support
