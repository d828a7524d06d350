#pragma once
// The developer menu: one button per screen, and a close button.
#include <array>
#include <string>
#include <vector>

#include "debug/debug_screen.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"

namespace platform {
class Button;
}

namespace hearts {

class DebugStateMachineView : public UIView {
public:
    platform::Event<> OnGameClicked;
    platform::Event<> OnBackendClicked;
    platform::Event<> OnAdClicked;
    platform::Event<> OnPopupClicked;
    platform::Event<> OnPrizeBoxClicked;
    platform::Event<> OnCommandsClicked;
    platform::Event<> OnCardAnimationsClicked;
    platform::Event<> OnSouvenirsClicked;
    platform::Event<> OnAIClicked;
    platform::Event<> OnIAPClicked;
    platform::Event<> OnGoalsClicked;
    platform::Event<> OnCloseClicked;

    // The event of a screen's button.
    platform::Event<>& ClickedEvent(DebugScreen screen);
    platform::Button* ButtonFor(DebugScreen screen) const { return buttons_[IndexOf(screen)]; }
    platform::Button* CloseButton() const { return closeButton_; }

    void OnEnter() override;
    void OnExit() override;

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    // The screens that act on the running game need the table; the game
    // and ad screens need the lobby.
    void ApplySceneAvailability();

    std::array<platform::Button*, kDebugScreenCount> buttons_{};
    platform::Button* closeButton_ = nullptr;
    platform::SubscriptionSet listeners_;
};

}  // namespace hearts
