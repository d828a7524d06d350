/*
 * Declares the lobby's UI in pairs: a state object that is asked for a prefab type and loads a
 * canvas view, and a view that holds the widgets, button handlers and animation cues. Control
 * enters a view through button, swipe or cue handlers and leaves through its events, which each
 * state declares again with the same signatures for its own listeners. The scene anchor announces
 * itself through a static event, and the main menu state hands it on to its view, whose pictures
 * and camera work depend on it. Widget pointers start null, so a view's fields have to be loaded
 * before its handlers can use them.
 */
#pragma once
// The lobby's screens: the anchor of the lobby scene, the main menu with its
// location carousel and post-game experience sequence, and the settings menu.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "backend/playfab_progression.h"
#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "foundation/scene_info.h"
#include "platform/core/event.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/object_template.h"
#include "platform/engine/routine.h"
#include "services/ad_manager.h"

namespace platform {
// Names alone are enough here because this header uses these types through pointers. A source file
// that calls into one has to include its full header.
class Animator;
class Button;
class GameObject;
class Image;
class RectTransform;
class SpriteRenderer;
class Text;
}  // namespace platform

namespace hearts {

class GameRequest;
class SwipeInputHandler;
struct LocationData;

// The lobby scene's anchor. Each of its two pictures (sky and table)
// crossfades between two renderers: the main one over the secondary one,
// which keeps the picture that is being left.
class LobbyInfo : public SceneInfo {
public:
    // Static, so a listener can subscribe before any lobby scene exists. The payload is a
    // reference to the anchor, not a copy.
    static platform::Event<LobbyInfo&>& OnLobbyInfoLoaded();

    platform::SpriteRenderer* SkySpriteRenderer() const { return skySpriteRenderer_; }
    platform::SpriteRenderer* TableSpriteRenderer() const { return tableSpriteRenderer_; }
    platform::SpriteRenderer* SkySecondaryRenderer() const { return skySecondaryRenderer_; }
    platform::SpriteRenderer* TableSecondaryRenderer() const { return tableSecondaryRenderer_; }

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;

private:
    platform::SpriteRenderer* skySpriteRenderer_ = nullptr;
    platform::SpriteRenderer* tableSpriteRenderer_ = nullptr;
    // Because the main renderer lies on top, a crossfade can be done by changing its opacity
    // alone. With ordinary alpha blending, a main picture at 0.25 over an opaque secondary shows a
    // quarter of the new picture and three quarters of the old one.
    platform::SpriteRenderer* skySecondaryRenderer_ = nullptr;
    platform::SpriteRenderer* tableSecondaryRenderer_ = nullptr;
};

// Keeps two location cards, the current one and the next one, and carries the flags and saved data
// that let a sequence continue from one animation cue to the next.
class MainMenuStateView : public UIView {
public:
    // The names here are matched as text against the animator's parameters, so the compiler will
    // not notice a mismatch. Case matters: the settings view spells its own trigger "MoveOut".
    static constexpr const char* MainMenuMoveOutAnimatorTrigger = "moveOut";
    static constexpr const char* MainMenuMoveInAnimatorTrigger = "moveIn";
    // These three go with SetBool, which takes a value as well as a name, whereas the two move
    // names above are triggers sent by name alone.
    static constexpr const char* XpGainBool = "xpGain";
    static constexpr const char* LevelUpBool = "levelUp";
    static constexpr const char* UnlockLocationBool = "unlockLocation";
    static constexpr const char* DiamondCurrency = "HC";
    static constexpr float xpBarRange = 0.055f;
    // Between two unit vectors, a dot product of 0.8 is an angle of about 37 degrees. A higher
    // value narrows the accepted cone and a lower one widens it.
    static constexpr float minSwipeDotProduct = 0.8f;
    static constexpr float switchToDailyLoginDelayTime = 0.5f;
    static constexpr float switchToDailyGoalsDelayTime = 0.5f;

    // Holds plain pointers, so copying or swapping two of these changes which card plays which
    // role and leaves the UI objects themselves where they are.
    struct LocationUIElements {
        platform::RectTransform* movingRoot = nullptr;
        platform::GameObject* root = nullptr;
        platform::Image* image = nullptr;
        platform::Text* name = nullptr;
        platform::Text* souvenirs = nullptr;
        platform::GameObject* lockIconParent = nullptr;
        platform::GameObject* unlockIconParent = nullptr;
        platform::GameObject* unlockTextParent = nullptr;
        platform::Text* unlockText = nullptr;
    };

    // The payload is passed by reference, so a listener that needs the request after its handler
    // returns should copy it. MainMenuState repeats these five events, so a change of signature
    // has to be made in both classes.
    platform::Event<const GameRequest&> OnPlayGameClicked;
    platform::Event<const PlayerLevelUpdatedData&> OnPlayerLevelUp;
    platform::Event<> OnSettingsClicked;
    platform::Event<> OnDailyClicked;
    platform::Event<> OnDailyGoalsClicked;

    void Initialize() override;
    void OnEnter() override;
    void Uninitialize() override;

    void SetLobbyInfo(LobbyInfo* lobbyInfo) { lobbyInfo_ = lobbyInfo; }
    void ResetUIToBackendData();
    // The card is a parameter, so the same code can fill the visible card or the incoming one. The
    // caller decides the unlocked state and passes it in.
    void SetCurrentLocation(LocationUIElements& card, const LocationData& location, bool unlocked);
    void SetPlayButtons(bool unlocked);
    void ResetRewardedVideoButton();
    void SetMovingInOut(bool moving);
    void MoveIn();
    // The action is to run once the menu has moved out, so it is kept in onMovedOutAction_
    // meanwhile. That member has room for one action, so a second request made before the first
    // has run cannot be queued beside it.
    void MoveOut(std::function<void()> action);
    void TryShowDailyMenus();
    bool IsDailyLoginRewardAvailable() const;
    bool ShouldShowDailyGoalMenu() const;
    void SelectNextLevel(float duration);
    void SelectPreviousLevel(float duration);
    void SetPlayerName(const std::string& name);
    void SetLevel(int level);
    void SetXPPercentage(int xp, int required);
    void SetImageFillAmount(float amount);
    void SetPlayerDiamonds(int diamonds);

    void OnPlayGameButtonClicked();
    void OnLockedButtonClicked();
    void OnLeftArrowButtonClicked();
    void OnRightArrowButtonClicked();
    void OnRewardedVideoButtonClicked();
    void OnSettingsButtonClicked();
    void OnDailyButtonClicked();
    void OnGoalsButtonClicked();
    void OnSwipe(const glm::vec2& direction);
    void OnRewardedVideoRewarded(bool success, const std::string& message,
                                 RewardedVideoLocation location, const std::string& rewardName,
                                 int rewardAmount);
    void OnLobbyGetReward(const std::string& id, int amount);

    // The post-game sequence.
    void OnPlayerLevelUpdated(const PlayerLevelUpdatedData& data);
    // Carries no data, so code reached from here cannot assume that lastPlayerLevelUpData_ was
    // filled.
    void OnPlayerLevelUpdatedFailed();
    void ReturnToMainMenuAfterLevelUpdated();
    // Both amounts are measured against one cap, so a call describes movement inside a single
    // level. Going from 80 of 100 to 30 of 200 needs separate steps, which is why emptying the bar
    // and filling it after a level-up have cues of their own.
    void AnimateXPPercentage(int previous, int current, int cap);
    void SetXPGainedAmount(int amount);
    void SetLevelUpText(int level);
    void SetHardCurrencyGainedAmount(int amount);

    // Cues.
    void OnMainMenuMoveInAnimationEnd();
    void OnMainMenuMoveOutAnimationEnd();
    // The handlers in this group take no arguments, so whatever they need must already be in
    // members such as lastPlayerLevelUpData_ before the animation reaches them.
    void LoadGame();
    void OnAnimationPlayIntroAudio();
    void PlayXPWooshAudio();
    void OnAnimatedXPGainTrail();
    void PlayXPAwardedAudio();
    void OnAnimateBarXPGain();
    void OnXPGainFinished();
    void OnLevelUpAnimationPortraitDescend();
    void OnLevelUpAnimationPortraitSettle();
    void OnLevelUpAnimationParticleWoosh();
    void OnLevelUpAnimationSwirlingCircle();
    void OnLevelUpAnimationDiamondsStartMove();
    void OnGemsAwarded();
    void OnLevelUpAnimationPortraitRise();
    void OnAnimateBarToEmpty();
    void OnAnimateLevelIncrease();
    void OnAnimateBarLevelUp();
    void OnAnimateHardCurrencyGain();
    void OnLevelUpFinished();
    void OnAnimateToUnlockedLocation();
    void OnAnimateLocationImageColor();
    void OnUnlockLocationFinished();
    // Static because the table belongs to the view type and not to one instance. A new cue handler
    // has to be entered in it to be found by name.
    static void RegisterCues(platform::CueTable<MainMenuStateView>& table);

    // Read by tests and the host.
    const LocationUIElements& CurrentLocationUI() const { return currentLocationUI_; }
    bool IsSliding() const { return sliding_; }
    bool IsMovingInOut() const { return movingInOut_; }
    float XPBarFill() const;
    platform::Button* PlayButton() const { return playButton_; }
    platform::Button* SettingsButton() const { return settingsOptionButton_; }
    platform::Button* RightArrowButton() const { return rightArrowButton_; }
    // A long press on it opens the developer menu where that is allowed.
    platform::Text* VersionText() const { return versionText_; }
    float CameraZoomedFOV() const { return cameraZoomedFOV_; }

    std::vector<std::string> MissingReferences() const override;
    std::vector<std::string> EndCues() const override;
    void LoadFields(platform::FieldReader& reader) override;

    // Static, so the fill for a pair of numbers can be worked out without a view or its bar image.
    static float BarFill(int xp, int cap);

private:
    // Here next chooses the direction: true for the following location, false for the previous
    // one.
    void SelectLevel(bool next, float duration);
    void SwapPictures(const LocationData& location);
    void SetBlend(float t);
    void PlayLocationAudio(const LocationData& location, bool unlocked);
    bool IsUnlocked(const LocationData& location) const;
    void ShowRewardedVideo(RewardedVideoLocation location);
    void HidePlayGroups();
    // The routines below take their arguments by value. A routine that runs on after the call has
    // returned must not refer to the caller's temporaries.
    platform::Routine CameraZoom();
    platform::Routine LevelImageTransition(float duration, glm::vec2 endPlace);
    platform::Routine CallFunctionAfterWait(float seconds, std::function<void()> action);
    platform::Routine AnimateXPBarFill(float from, float to, float duration);
    platform::Routine AnimateLocationColor(glm::vec4 from, glm::vec4 to, float duration);
    void SetTrigger(const char* trigger);
    void SetBool(const char* name, bool value);
    // Accepts events without a payload, so it fits the settings, daily and daily goals events but
    // not the play and level-up ones, which carry data.
    void Raise(platform::Event<>& event);

    // Authored references.
    platform::Animator* mainMenuAnimator_ = nullptr;
    platform::Text* versionText_ = nullptr;
    platform::Button* settingsOptionButton_ = nullptr;
    platform::Button* dailyOptionButton_ = nullptr;
    platform::Button* goalsOptionButton_ = nullptr;
    platform::GameObject* goalsNotification_ = nullptr;
    platform::Text* goalsNotificationText_ = nullptr;
    platform::Text* playerDiamondsText_ = nullptr;
    platform::GameObject* rewardedVideoButtonParent_ = nullptr;
    platform::Button* rewardedVideoButton_ = nullptr;
    SwipeInputHandler* swipeInputHandler_ = nullptr;
    platform::GameObject* moveInOutParent_ = nullptr;
    platform::Button* playButton_ = nullptr;
    platform::Button* lockedButton_ = nullptr;
    platform::GameObject* playButtonParent_ = nullptr;
    platform::GameObject* lockedPlayButtonParent_ = nullptr;
    platform::Button* leftArrowButton_ = nullptr;
    platform::Button* rightArrowButton_ = nullptr;
    platform::RectTransform* previousLevelSelectionPosition_ = nullptr;
    platform::RectTransform* nextLevelSelectionPosition_ = nullptr;
    platform::Text* playerNameText_ = nullptr;
    platform::Text* playerLevelText_ = nullptr;
    platform::Image* playerXPImage_ = nullptr;
    platform::Text* xpGainText_ = nullptr;
    platform::Text* levelUpLevelText_ = nullptr;
    platform::Text* hardCurrencyRewardText_ = nullptr;
    platform::GameObject* locationUnlockedParent_ = nullptr;
    // The list may be empty, so code that walks it must not assume a first element.
    std::vector<platform::GameObject*> xpGainTrails_;

    // Tuning.
    float cameraZoomedFOV_ = 30.0f;
    // The single value sets all four components, giving opaque white.
    glm::vec4 unlockedLocationImageColor_{1.0f};
    // Alpha stays at 1, so with these defaults a fade between locked and unlocked changes
    // brightness and not opacity: halfway is (0.75, 0.75, 0.75, 1).
    glm::vec4 lockedLocationImageColor_{0.5f, 0.5f, 0.5f, 1.0f};
    float changeLocationDuration_ = 0.16f;
    platform::AnimationCurve changeLocationPositionCurve_;
    float barFillWaitTime_ = 1.1f;
    float xpBarFillAnimationTime_ = 2.0f;
    float unlockLocationDuration_ = 1.0f;
    float changeLocationColorDuration_ = 1.0f;

    // Sounds.
    AudioClipData playButtonClickedAudio_;
    AudioClipData lockedButtonClickedAudio_;
    AudioClipData buttonClickedAudio_;
    AudioClipData locationSwapAudio_;
    AudioClipData introAudio_;
    AudioClipData xpGainLandsAudio_;
    AudioClipData levelUpStartAudio_;
    AudioClipData levelUpLevelReplacedAudio_;
    AudioClipData gemsAwardedAudio_;
    AudioClipData levelUpLocationUnlockedAudio_;

    // Run-time state.
    LobbyInfo* lobbyInfo_ = nullptr;
    LocationUIElements currentLocationUI_;
    LocationUIElements nextLocationUI_;
    // Kept apart from movingInOut_ because a card sliding and the whole menu moving are separate
    // conditions; input that must wait for both has to test both.
    bool sliding_ = false;
    bool movingInOut_ = false;
    bool shouldLaunchGame_ = false;
    bool showTutorialFingerOnPlayButton_ = false;
    std::function<void()> onMovedOutAction_;
    bool hasSeenDailyGoals_ = false;
    bool firstLoginToday_ = false;
    // Null until level data has been stored, so test it before reading. Owning the data lets later
    // cues use it after the event's reference has expired.
    std::unique_ptr<PlayerLevelUpdatedData> lastPlayerLevelUpData_;
    // One handle means one tracked bar animation. Storing a new one loses the means to reach the
    // earlier one through this member.
    platform::RoutineHandle barAnimation_;
    platform::SubscriptionSet subscriptions_;
};

// Joins two things that may arrive in either order, the lobby scene's anchor and the canvas view,
// and passes the view's events on to its own listeners.
class MainMenuState : public UIGameObjectState {
public:
    platform::Event<const GameRequest&> OnPlayGameClicked;
    platform::Event<const PlayerLevelUpdatedData&> OnPlayerLevelUp;
    platform::Event<> OnSettingsClicked;
    platform::Event<> OnDailyClicked;
    platform::Event<> OnDailyGoalsClicked;

    void Initialize() override;
    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::MainMenuStateView; }
    void LoadCanvasView(bool loadChildren) override;
    void MoveIn();
    void OnLobbyInfoLoaded(LobbyInfo& lobbyInfo);
    // Null until LoadCanvasView has supplied the view.
    MainMenuStateView* View() const { return mainMenuStateView_; }

private:
    MainMenuStateView* mainMenuStateView_ = nullptr;
    // Weak, because the anchor belongs to its scene and can disappear while this state still
    // exists. It has to be checked each time it is used.
    platform::WeakRef<LobbyInfo> lobbyInfo_;
    // The event it listens to is static and not tied to this state's lifetime, so the subscription
    // is held here in order to be given up with the state.
    platform::Subscription lobbyInfoLoaded_;
    platform::SubscriptionSet viewEvents_;
};

// Lets the player switch sound effects and music, and separates the request to close from the
// close itself: the cancel button starts the move-out animation, and the cue at its end reports
// that the menu is done.
class SettingsMenuStateView : public UIView {
public:
    static constexpr const char* MoveOutAnimationTrigger = "MoveOut";

    platform::Event<> OnCloseSettings;

    void Initialize() override;
    void OnEnter() override;
    void Uninitialize() override;
    // Takes no on/off value, so the caller does not choose what is shown. A click has to change
    // the setting before the button is refreshed.
    void SetSFXButton();
    void SetMusicButton();
    void OnSFXButtonClicked();
    void OnMusicButtonClicked();
    void OnCancelButtonClicked();
    void OnMovedOut();
    void OnAnimationPlayIntroAudio();
    static void RegisterCues(platform::CueTable<SettingsMenuStateView>& table);

    platform::Button* SfxButton() const { return sfxButton_; }
    platform::Button* CancelButton() const { return cancelButton_; }
    std::vector<std::string> MissingReferences() const override;
    // The text must equal the cue name under which OnMovedOut is registered. Renaming the method
    // does not update it.
    std::vector<std::string> EndCues() const override { return {"OnMovedOut"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Button* cancelButton_ = nullptr;
    platform::Button* sfxButton_ = nullptr;
    platform::Button* musicButton_ = nullptr;
    // Each switch has a pair of sprites, kept as names and not as loaded images, so a wrong name
    // shows up at run time and not when compiling.
    std::string sfxOnSprite_;
    std::string sfxOffSprite_;
    std::string musicOnSprite_;
    std::string musicOffSprite_;
    platform::Animator* animator_ = nullptr;
    AudioClipData cancelButtonClickedAudio_;
    AudioClipData sfxButtonClickedAudio_;
    AudioClipData musicButtonClickedAudio_;
    AudioClipData introAudio_;
    platform::SubscriptionSet buttons_;
};

// Needs no lobby anchor, so unlike the main menu state it has no Initialize of its own and just
// loads its view.
class SettingsMenuState : public UIGameObjectState {
public:
    platform::Event<> OnCloseSettings;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::SettingsMenuStateView; }
    void LoadCanvasView(bool loadChildren) override;
    SettingsMenuStateView* View() const { return settingsMenuStateView_; }

private:
    SettingsMenuStateView* settingsMenuStateView_ = nullptr;
    // The settings view has a single event, so one subscription is enough where the main menu
    // state needs a set.
    platform::Subscription closing_;
};

}  // namespace hearts
