/*
 * Does the one-time process set-up that each fuzz input asks for, so its cost falls on the first
 * input alone.
 */
#include "fuzz_support.h"

#include "ai/ai_registration.h"
#include "game/command_registry.h"
#include "game/game_registration.h"
#include "game/seat_registration.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "table/table_registration.h"

namespace hearts::fuzz {

void InitOnce() {
    // The lambda runs on the first call only; the static bool exists just to hang that work on.
    static const bool done = [] {
        platform::Log::SetStderr(false);
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterSeatComponents();
        RegisterAIComponents();
        RegisterGameCommands();
        return true;
    }();
    (void)done;
}

}  // namespace hearts::fuzz
