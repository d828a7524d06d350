#pragma once
// The developer menu's screens, in the order of the menu's buttons. A new
// screen is a state in the debug machine's "states" and its button here.
#include <array>
#include <cstddef>
#include <string_view>

namespace hearts {

enum class DebugScreen {
    Game,
    Backend,
    Ad,
    Popup,
    PrizeBox,
    Commands,
    CardAnimations,
    Souvenirs,
    AI,
    IAP,
    Goals,
};

inline constexpr std::size_t kDebugScreenCount = 11;

struct DebugScreenEntry {
    DebugScreen screen;
    // The menu view's button field.
    std::string_view button;
    // The debug machine's field naming the screen's state.
    std::string_view state;
    // Offered only where a game runs (the table), or only in the lobby.
    enum class Where { Anywhere, LobbyOnly, TableOnly } where;
};

inline constexpr std::array<DebugScreenEntry, kDebugScreenCount> kDebugScreens{{
    {DebugScreen::Game, "gameButton", "debugLoadGameState", DebugScreenEntry::Where::LobbyOnly},
    {DebugScreen::Backend, "backendButton", "debugBackendState", DebugScreenEntry::Where::Anywhere},
    {DebugScreen::Ad, "adButton", "debugAdState", DebugScreenEntry::Where::LobbyOnly},
    {DebugScreen::Popup, "popupButton", "debugPopupState", DebugScreenEntry::Where::Anywhere},
    {DebugScreen::PrizeBox, "prizeBoxButton", "debugPrizeBoxState",
     DebugScreenEntry::Where::Anywhere},
    {DebugScreen::Commands, "commandsButton", "debugCommandsState",
     DebugScreenEntry::Where::TableOnly},
    {DebugScreen::CardAnimations, "cardAnimationsButton", "debugCardAnimationsState",
     DebugScreenEntry::Where::TableOnly},
    {DebugScreen::Souvenirs, "souvenirsButton", "debugSouvenirsState",
     DebugScreenEntry::Where::TableOnly},
    {DebugScreen::AI, "aiButton", "debugPlayerControllerLogsStats",
     DebugScreenEntry::Where::TableOnly},
    {DebugScreen::IAP, "iapButton", "debugIAPState", DebugScreenEntry::Where::Anywhere},
    {DebugScreen::Goals, "goalsButton", "debugGoalsState", DebugScreenEntry::Where::Anywhere},
}};

constexpr std::size_t IndexOf(DebugScreen screen) {
    return static_cast<std::size_t>(screen);
}

}  // namespace hearts
