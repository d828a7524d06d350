#pragma once
// The three scenes by build index, and the channel on which the root screen
// machine says that a newly loaded scene's screens are in place.
#include <string_view>

#include "platform/core/event.h"

namespace hearts {

struct SceneEnums {
    enum class Scenes { None = -1, Entry = 0, Lobby = 1, Game = 2 };

    static std::string_view Name(Scenes scene);
    // None for a name that is not one of the three.
    static Scenes FromName(std::string_view name);
};

// Raised by the root screen machine once it has switched to a loaded scene's
// machine. It lives here so that the game manager can listen without knowing
// the screens.
struct AppUIEvents {
    static platform::Event<SceneEnums::Scenes>& OnUIChangePostSceneLoad();
};

}  // namespace hearts
