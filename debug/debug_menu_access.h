#pragma once
// The way into the developer menu. The menu's code is in every build; whether
// it may open is a switch whose default the build sets (HEARTS_DEVELOPER) and
// that the host's --debug-menu turns on. With it off nothing opens the menu.
namespace hearts {

class AppUIStateMachine;
class DebugStateMachine;

class DebugMenuAccess {
public:
    static bool Enabled();
    static void SetEnabled(bool enabled);

    // Loads the menu's views when they are not there yet and pushes the menu
    // over the scene's screens. False, and nothing changes, while the switch
    // is off, during a scene change, outside the lobby and the table, or when
    // the menu is open already.
    static bool Open(AppUIStateMachine& app, DebugStateMachine& debug);
    // False when the menu was not open.
    static bool Close(AppUIStateMachine& app, DebugStateMachine& debug);
    static bool IsOpen(const AppUIStateMachine& app, const DebugStateMachine& debug);
};

}  // namespace hearts
