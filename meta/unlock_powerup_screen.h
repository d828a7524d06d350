#pragma once
// The popups that announce a power-up unlocked at a level-up: one view for
// Golden Hand and Points Blocker, filled from the power-up's unlock row.
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace hearts {

class PowerUpItemData;

class UnlockPowerUpStateView : public UIView {
public:
    platform::Event<> OnClosingPopup;

    void Initialize(const PowerUpItemData& powerUpItemData);
    void Uninitialize() override;
    void OnContinueButtonClicked();
    // Cue of the intro.
    void PlayIntroAudio();
    static void RegisterCues(platform::CueTable<UnlockPowerUpStateView>& table);

    platform::Button* ContinueButton() const { return continueButton_; }
    platform::Text* CountText() const { return countText_; }
    platform::Text* HeaderText() const { return headerText_; }
    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Text* headerText_ = nullptr;
    platform::Text* bodyText_ = nullptr;
    platform::Text* countText_ = nullptr;
    platform::Text* tutorialMessageText_ = nullptr;
    platform::GameObject* goldenHandIcon_ = nullptr;
    platform::GameObject* pointsBlockerIcon_ = nullptr;
    platform::Button* continueButton_ = nullptr;
    AudioClipData powerUpReceivedAudio_;
    AudioClipData continueClickedAudio_;
    platform::Subscription continue_;
};

// The shared loading of both unlock popups: the row of the power-up named
// by the game instance manager's asset fills the view.
class UnlockPowerUpState : public UIGameObjectState {
public:
    platform::Event<> OnClosingPopup;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::UnlockPowerUpStateView; }
    void LoadCanvasView(bool loadChildren) override;
    UnlockPowerUpStateView* View() const { return unlockPowerUpStateView_; }

protected:
    virtual std::string PowerupID() const = 0;

private:
    UnlockPowerUpStateView* unlockPowerUpStateView_ = nullptr;
    platform::Subscription closing_;
};

class UnlockGoldenHandState : public UnlockPowerUpState {
protected:
    std::string PowerupID() const override;
};

class UnlockPointsBlockerState : public UnlockPowerUpState {
protected:
    std::string PowerupID() const override;
};

}  // namespace hearts
