#pragma once
// The developer popups screen: shows the connection popup as a spinner or
// retrying for three seconds, and asks for the rate-us and the two unlock
// popups.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Button;
}  // namespace platform

namespace hearts {

class DebugPopupStateView : public UIView {
public:
    static constexpr float connectionPopupWaitTime = 3.0f;
    static constexpr const char* connectionPopupTitle = "Debug";

    platform::Event<> OnRateUsClicked;
    platform::Event<> OnUnlockGoldenHandClicked;
    platform::Event<> OnUnlockPointsBlockerClicked;

    void OnEnter() override;
    void OnExit() override;

    void OnLoadingButtonClicked();
    void OnFailButtonClicked();
    void OnRateUsButtonClicked();
    void OnUnlockGoldenHandButtonClicked();
    void OnUnlockPointsBlockerButtonClicked();

    bool TimerRunning() const { return connectionPopupTimerStart_; }

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    // Runs while the view's object is active, also while the popup covers
    // the debug menu, so the popup hides on time.
    void Update(float deltaTime) override;

private:
    platform::Button* loadingButton_ = nullptr;
    platform::Button* failButton_ = nullptr;
    platform::Button* rateUsButton_ = nullptr;
    platform::Button* unlockGoldenHandButton_ = nullptr;
    platform::Button* unlockPointsBlockerButton_ = nullptr;
    float connectionPopupTimer_ = 0.0f;
    bool connectionPopupTimerStart_ = false;
    platform::SubscriptionSet bindings_;
};

class DebugPopupState : public UIGameObjectState {
public:
    platform::Event<> OnRateUsClicked;
    platform::Event<> OnUnlockGoldenHandClicked;
    platform::Event<> OnUnlockPointsBlockerClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugPopupStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugPopupStateView* View() const { return debugPopupStateView_; }

private:
    DebugPopupStateView* debugPopupStateView_ = nullptr;
    platform::SubscriptionSet forwards_;
};

}  // namespace hearts
