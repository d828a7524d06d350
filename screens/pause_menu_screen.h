/*
 * Divides the menu into a view, which holds the widgets, sounds and click handling, and a state,
 * which loads that view and repeats its exit and close events. Outside code can therefore listen
 * on the state without knowing the view. LoadFields fills the view's pointers, and the methods
 * test them before use, since a reference may stay unset.
 */
#pragma once
// The pause menu over the table: it halts the game's queue while it shows,
// switches the sound effects and the music, and forfeits the game on exit.
#include <memory>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Button;
class Image;
class Sprite;
}  // namespace platform

namespace hearts {

class TouchInputManager;

class PauseMenuStateView : public UIView {
public:
    // True moves the menu in, false moves it out.
    static constexpr const char* moveInAnimatorBool = "moveIn";
    static constexpr const char* pauseMenuAnimation = "pauseMenu";

    // Raised straight from the exit press, without waiting for a move-out.
    platform::Event<> OnExitGame;
    // Raised by a cue once the menu has moved out, so later than the Cancel press.
    platform::Event<> OnClosePauseMenu;

    void Initialize() override;
    void OnEnter() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnExit() override;
    void Uninitialize() override;

    void OnCancelButtonClicked();
    void OnExitButtonClicked();
    void OnSFXButtonClicked();
    void OnMusicButtonClicked();

    // Cues.
    void PopPauseMenuState();
    void OnAnimationPlayIntroAudio();
    void OnAnimationPlayOutroAudio();
    static void RegisterCues(platform::CueTable<PauseMenuStateView>& table);

    platform::Button* ExitButton() const { return exitButton_; }
    platform::Button* CancelButton() const { return cancelButton_; }
    platform::Button* BackgroundButton() const { return backgroundButton_; }
    platform::Button* SFXButton() const { return sfxButton_; }
    platform::Button* MusicButton() const { return musicButton_; }
    // Stays true from the exit press until the next OnEnter.
    bool HasForfeited() const { return forfeited_; }
    TouchInputManager* KnownTouchInputManager() const;

    std::vector<std::string> MissingReferences() const override;
    // Must be a name that RegisterCues adds, since this cue completes the close.
    std::vector<std::string> EndCues() const override { return {"PopPauseMenuState"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void UpdateSprites();
    TouchInputManager* FindTouchInputManager();

    // The plain pointers here are references set by LoadFields; this class does not delete them.
    platform::Animator* animator_ = nullptr;
    platform::Button* exitButton_ = nullptr;
    platform::Button* cancelButton_ = nullptr;
    platform::Button* backgroundButton_ = nullptr;
    platform::Button* sfxButton_ = nullptr;
    std::shared_ptr<const platform::Sprite> sfxOnSprite_;
    std::shared_ptr<const platform::Sprite> sfxOffSprite_;
    platform::Button* musicButton_ = nullptr;
    std::shared_ptr<const platform::Sprite> musicOnSprite_;
    std::shared_ptr<const platform::Sprite> musicOffSprite_;
    platform::Image* sfxImage_ = nullptr;
    platform::Image* musicImage_ = nullptr;
    AudioClipData exitButtonClickedAudio_;
    AudioClipData cancelButtonClickedAudio_;
    AudioClipData sfxButtonClickedAudio_;
    AudioClipData musicButtonClickedAudio_;
    AudioClipData introAudio_;
    AudioClipData outroAudio_;
    // Weak, because the table and its dispatcher can go away while this view remains.
    platform::WeakRef<TouchInputManager> touchInputManager_;
    // A forfeit is posted once: the menu stays up until the scene changes,
    // and a second press must not end the game again.
    bool forfeited_ = false;
    // Lasts from Initialize to Uninitialize, so an announcement is caught even while the menu is
    // hidden; buttons_ is refilled on each OnEnter and emptied on OnExit.
    platform::Subscription touchAnnounced_;
    platform::SubscriptionSet buttons_;
};

class PauseMenuState : public UIGameObjectState {
public:
    platform::Event<> OnExitGame;
    platform::Event<> OnClosePauseMenu;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::PauseMenuStateView; }
    void LoadCanvasView(bool loadChildren) override;
    PauseMenuStateView* View() const { return pauseMenuStateView_; }

private:
    // Null until LoadCanvasView has loaded the view.
    PauseMenuStateView* pauseMenuStateView_ = nullptr;
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
