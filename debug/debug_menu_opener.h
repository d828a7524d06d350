#pragma once
// Opens the developer menu from the keyboard (F12 or the backquote, which
// also close it) and from a long press on the lobby's version text. It sits
// beside the root screen machine and does nothing while the way in is shut.
#include "platform/core/event.h"
#include "platform/engine/component.h"

namespace hearts {

class AppUIStateMachine;
class DebugStateMachine;

class DebugMenuOpener : public platform::Component {
public:
    static constexpr float LongPressSeconds = 1.0f;

    // "appUIStateMachine", "debugStateMachine": refs.
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    bool TouchIsOnVersionText() const;
    // While the way in is open, every game keeps its seats' decision trees
    // for the AI screen, from its first decision on.
    void WatchGameStarts();

    AppUIStateMachine* appUIStateMachine_ = nullptr;
    DebugStateMachine* debugStateMachine_ = nullptr;
    bool pressing_ = false;
    double pressStart_ = 0.0;
    bool watchingGames_ = false;
    platform::Subscription gameStarts_;
};

}  // namespace hearts
