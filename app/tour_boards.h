#pragma once
// The screenshot tour's leg over the table: the round-end board with and
// without the Points Blocker offer, the game-end screen for a win and for a
// last place, and the pause menu.
#include <functional>
#include <string>

namespace platform {
class Engine;
}  // namespace platform

namespace hearts {

class AppUIStateMachine;

// `shot` writes the frame drawn last under the given name; 0 when every
// picture was written.
int RunBoardsTour(platform::Engine& engine, AppUIStateMachine& app,
                  const std::function<bool(const std::string&)>& shot);

}  // namespace hearts
