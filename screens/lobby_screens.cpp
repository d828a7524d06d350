/*
 * Drives the lobby's main menu and its settings screen. A menu button starts a move-out animation,
 * and a cue from it then runs the stored action or starts the game. Two location cards share the
 * carousel: one is shown, the other slides in, and they swap roles at the end. After a game, a
 * level report from the back end starts a chain of animator bools and cues that fills the XP bar,
 * plays a level-up and unlocks a location. The state classes pass their view's events on to their
 * own listeners.
 */
#include "screens/lobby_screens.h"

#include <algorithm>
#include <cmath>

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/scene_transition_manager.h"
#include "game/hearts_data_model.h"
#include "meta/locations.h"
#include "meta/meta_screens.h"
#include "meta/player_records.h"
#include "meta/view_helpers.h"
#include "platform/core/mathf.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_text.h"
#include "services/analytics_manager.h"
#include "table/swipe_input_handler.h"

namespace hearts {

using view_helpers::Play;
using view_helpers::Require;
using view_helpers::SetActive;
using view_helpers::SetText;

namespace {

BackendManager* Backend() {
    return BackendManager::Instance();
}

// Null when there is no back end or no flags record. Unlike Progression, this does not require the
// back end to be initialised.
UserFlagsData* Flags() {
    auto* backend = Backend();
    return backend != nullptr ? backend->UserData().UserFlagsData.get() : nullptr;
}

// Null until the back end is initialised, not just until it exists. The callers take null as
// nothing known: level 1, an empty bar and locked locations.
PlayFabProgression* Progression() {
    auto* backend = Backend();
    return backend != nullptr && backend->Initialized() ? &backend->Progression() : nullptr;
}

}  // namespace

// ---- LobbyInfo ----

platform::Event<LobbyInfo&>& LobbyInfo::OnLobbyInfoLoaded() {
    // A function-local static is built on first use, so a listener can subscribe before a
    // LobbyInfo exists.
    static platform::Event<LobbyInfo&> event;
    return event;
}

void LobbyInfo::LoadFields(platform::FieldReader& reader) {
    SceneInfo::LoadFields(reader);
    reader.Ref("skySpriteRenderer", skySpriteRenderer_);
    reader.Ref("tableSpriteRenderer", tableSpriteRenderer_);
    reader.Ref("skySecondaryRenderer", skySecondaryRenderer_);
    reader.Ref("tableSecondaryRenderer", tableSecondaryRenderer_);
}

// Announces the scene's renderers once, when the object wakes. MainMenuState must have subscribed
// by then, since nothing repeats the event for a late listener.
void LobbyInfo::Awake() {
    SceneInfo::Awake();
    if (OnLobbyInfoLoaded().HasListeners()) {
        OnLobbyInfoLoaded().Invoke(*this);
    }
}

// ---- MainMenuStateView ----

void MainMenuStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("mainMenuAnimator", mainMenuAnimator_);
    reader.Ref("versionText", versionText_);
    reader.Ref("settingsOptionButton", settingsOptionButton_);
    reader.Ref("dailyOptionButton", dailyOptionButton_);
    reader.Ref("goalsOptionButton", goalsOptionButton_);
    reader.Ref("goalsNotification", goalsNotification_);
    reader.Ref("goalsNotificationText", goalsNotificationText_);
    reader.Ref("playerDiamondsText", playerDiamondsText_);
    reader.Ref("rewardedVideoButtonParent", rewardedVideoButtonParent_);
    reader.Ref("rewardedVideoButton", rewardedVideoButton_);
    reader.Ref("swipeInputHandler", swipeInputHandler_);
    reader.Ref("moveInOutParent", moveInOutParent_);
    reader.Ref("playButton", playButton_);
    reader.Ref("lockedButton", lockedButton_);
    reader.Ref("playButtonParent", playButtonParent_);
    reader.Ref("lockedPlayButtonParent", lockedPlayButtonParent_);
    reader.Ref("leftArrowButton", leftArrowButton_);
    reader.Ref("rightArrowButton", rightArrowButton_);
    reader.Ref("previousLevelSelectionPosition", previousLevelSelectionPosition_);
    reader.Ref("nextLevelSelectionPosition", nextLevelSelectionPosition_);
    reader.Ref("playerNameText", playerNameText_);
    reader.Ref("playerLevelText", playerLevelText_);
    reader.Ref("playerXPImage", playerXPImage_);
    reader.Ref("xpGainText", xpGainText_);
    reader.Ref("levelUpLevelText", levelUpLevelText_);
    reader.Ref("hardCurrencyRewardText", hardCurrencyRewardText_);
    reader.Ref("locationUnlockedParent", locationUnlockedParent_);
    reader.Refs("xpGainTrails", xpGainTrails_);
    // Both cards have the same fields under different prefixes, so one loop reads, for example,
    // currentLocationUI.root and nextLocationUI.root.
    for (auto [prefix, card] : {std::pair{"currentLocationUI.", &currentLocationUI_},
                                std::pair{"nextLocationUI.", &nextLocationUI_}}) {
        const std::string p = prefix;
        reader.Ref(p + "movingRoot", card->movingRoot);
        reader.Ref(p + "root", card->root);
        reader.Ref(p + "image", card->image);
        reader.Ref(p + "name", card->name);
        reader.Ref(p + "souvenirs", card->souvenirs);
        reader.Ref(p + "lockIconParent", card->lockIconParent);
        reader.Ref(p + "unlockIconParent", card->unlockIconParent);
        reader.Ref(p + "unlockTextParent", card->unlockTextParent);
        reader.Ref(p + "unlockText", card->unlockText);
    }
    reader.Field("cameraZoomedFOV", cameraZoomedFOV_);
    reader.Field("unlockedLocationImageColor", unlockedLocationImageColor_);
    reader.Field("lockedLocationImageColor", lockedLocationImageColor_);
    reader.Field("changeLocationDuration", changeLocationDuration_);
    // Without a curve in the data the slide eases from 0 at time 0 to 1 at time 1, the range over
    // which LevelImageTransition evaluates it.
    if (!reader.Field("changeLocationPositionCurve", changeLocationPositionCurve_)) {
        changeLocationPositionCurve_ = platform::AnimationCurve::EaseInOut(0, 0, 1, 1);
    }
    reader.Field("barFillWaitTime", barFillWaitTime_);
    reader.Field("xpBarFillAnimationTime", xpBarFillAnimationTime_);
    reader.Field("unlockLocationDuration", unlockLocationDuration_);
    reader.Field("changeLocationColorDuration", changeLocationColorDuration_);
    reader.Field("playButtonClickedAudio", playButtonClickedAudio_);
    reader.Field("lockedButtonClickedAudio", lockedButtonClickedAudio_);
    reader.Field("buttonClickedAudio", buttonClickedAudio_);
    reader.Field("locationSwapAudio", locationSwapAudio_);
    reader.Field("introAudio", introAudio_);
    reader.Field("xpGainLandsAudio", xpGainLandsAudio_);
    reader.Field("levelUpStartAudio", levelUpStartAudio_);
    reader.Field("levelUpLevelReplacedAudio", levelUpLevelReplacedAudio_);
    reader.Field("gemsAwardedAudio", gemsAwardedAudio_);
    reader.Field("levelUpLocationUnlockedAudio", levelUpLocationUnlockedAudio_);
}

// Lists the references that are required but not set. The daily and goals buttons, the goals
// badge, the swipe handler, the XP trails and a card's unlockIconParent are not checked, so a menu
// without them is not reported.
std::vector<std::string> MainMenuStateView::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, mainMenuAnimator_, "mainMenuAnimator");
    Require(m, versionText_, "versionText");
    Require(m, settingsOptionButton_, "settingsOptionButton");
    Require(m, playerDiamondsText_, "playerDiamondsText");
    Require(m, rewardedVideoButtonParent_, "rewardedVideoButtonParent");
    Require(m, rewardedVideoButton_, "rewardedVideoButton");
    Require(m, moveInOutParent_, "moveInOutParent");
    Require(m, playButton_, "playButton");
    Require(m, lockedButton_, "lockedButton");
    Require(m, playButtonParent_, "playButtonParent");
    Require(m, lockedPlayButtonParent_, "lockedPlayButtonParent");
    Require(m, leftArrowButton_, "leftArrowButton");
    Require(m, rightArrowButton_, "rightArrowButton");
    Require(m, previousLevelSelectionPosition_, "previousLevelSelectionPosition");
    Require(m, nextLevelSelectionPosition_, "nextLevelSelectionPosition");
    Require(m, playerNameText_, "playerNameText");
    Require(m, playerLevelText_, "playerLevelText");
    Require(m, playerXPImage_, "playerXPImage");
    Require(m, xpGainText_, "xpGainText");
    Require(m, levelUpLevelText_, "levelUpLevelText");
    Require(m, hardCurrencyRewardText_, "hardCurrencyRewardText");
    Require(m, locationUnlockedParent_, "locationUnlockedParent");
    for (auto [prefix, card] : {std::pair{"currentLocationUI.", &currentLocationUI_},
                                std::pair{"nextLocationUI.", &nextLocationUI_}}) {
        const std::string p = prefix;
        if (card->movingRoot == nullptr)
            m.push_back(p + "movingRoot");
        if (card->root == nullptr)
            m.push_back(p + "root");
        if (card->image == nullptr)
            m.push_back(p + "image");
        if (card->name == nullptr)
            m.push_back(p + "name");
        if (card->souvenirs == nullptr)
            m.push_back(p + "souvenirs");
        if (card->lockIconParent == nullptr)
            m.push_back(p + "lockIconParent");
        if (card->unlockTextParent == nullptr)
            m.push_back(p + "unlockTextParent");
        if (card->unlockText == nullptr)
            m.push_back(p + "unlockText");
    }
    return m;
}

// The cues that carry the menu from one phase to the next. Without OnLevelUpFinished, for
// instance, LevelUpBool would stay true and the play buttons would stay hidden.
std::vector<std::string> MainMenuStateView::EndCues() const {
    return {"OnMainMenuMoveInAnimationEnd",
            "OnMainMenuMoveOutAnimationEnd",
            "LoadGame",
            "OnXPGainFinished",
            "OnLevelUpFinished",
            "OnUnlockLocationFinished"};
}

// Binds the cue names to their handlers. The names in EndCues must be here too, or the phases they
// close would never end.
void MainMenuStateView::RegisterCues(platform::CueTable<MainMenuStateView>& t) {
    using V = MainMenuStateView;
    t.Add("OnMainMenuMoveInAnimationEnd", &V::OnMainMenuMoveInAnimationEnd);
    t.Add("OnMainMenuMoveOutAnimationEnd", &V::OnMainMenuMoveOutAnimationEnd);
    t.Add("LoadGame", &V::LoadGame);
    t.Add("OnAnimationPlayIntroAudio", &V::OnAnimationPlayIntroAudio);
    t.Add("PlayXPWooshAudio", &V::PlayXPWooshAudio);
    t.Add("OnAnimatedXPGainTrail", &V::OnAnimatedXPGainTrail);
    t.Add("PlayXPAwardedAudio", &V::PlayXPAwardedAudio);
    t.Add("OnAnimateBarXPGain", &V::OnAnimateBarXPGain);
    t.Add("OnXPGainFinished", &V::OnXPGainFinished);
    t.Add("OnLevelUpAnimationPortraitDescend", &V::OnLevelUpAnimationPortraitDescend);
    t.Add("OnLevelUpAnimationPortraitSettle", &V::OnLevelUpAnimationPortraitSettle);
    t.Add("OnLevelUpAnimationParticleWoosh", &V::OnLevelUpAnimationParticleWoosh);
    t.Add("OnLevelUpAnimationSwirlingCircle", &V::OnLevelUpAnimationSwirlingCircle);
    t.Add("OnLevelUpAnimationDiamondsStartMove", &V::OnLevelUpAnimationDiamondsStartMove);
    t.Add("OnGemsAwarded", &V::OnGemsAwarded);
    t.Add("OnLevelUpAnimationPortraitRise", &V::OnLevelUpAnimationPortraitRise);
    t.Add("OnAnimateBarToEmpty", &V::OnAnimateBarToEmpty);
    t.Add("OnAnimateLevelIncrease", &V::OnAnimateLevelIncrease);
    t.Add("OnAnimateBarLevelUp", &V::OnAnimateBarLevelUp);
    t.Add("OnAnimateHardCurrencyGain", &V::OnAnimateHardCurrencyGain);
    t.Add("OnLevelUpFinished", &V::OnLevelUpFinished);
    t.Add("OnAnimateToUnlockedLocation", &V::OnAnimateToUnlockedLocation);
    t.Add("OnAnimateLocationImageColor", &V::OnAnimateLocationImageColor);
    t.Add("OnUnlockLocationFinished", &V::OnUnlockLocationFinished);
}

void MainMenuStateView::Raise(platform::Event<>& event) {
    if (event.HasListeners()) {
        event.Invoke();
    }
}

void MainMenuStateView::SetTrigger(const char* trigger) {
    if (mainMenuAnimator_ != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*mainMenuAnimator_, trigger);
    }
}

void MainMenuStateView::SetBool(const char* name, bool value) {
    if (mainMenuAnimator_ != nullptr) {
        mainMenuAnimator_->SetBool(name, value);
    }
}

// Can run again on the same view: the old subscriptions are cleared before new ones are added,
// otherwise one click would call its handler twice.
void MainMenuStateView::Initialize() {
    ResetUIToBackendData();
    subscriptions_.Clear();
    // Ties a button to a member function and passes over a button that is not set, so the optional
    // ones need no test of their own below.
    auto click = [this](platform::Button* button, void (MainMenuStateView::*handler)()) {
        if (button != nullptr) {
            subscriptions_ += button->AddClickListener([this, handler]() { (this->*handler)(); });
        }
    };
    click(playButton_, &MainMenuStateView::OnPlayGameButtonClicked);
    click(lockedButton_, &MainMenuStateView::OnLockedButtonClicked);
    click(leftArrowButton_, &MainMenuStateView::OnLeftArrowButtonClicked);
    click(rightArrowButton_, &MainMenuStateView::OnRightArrowButtonClicked);
    click(rewardedVideoButton_, &MainMenuStateView::OnRewardedVideoButtonClicked);
    click(settingsOptionButton_, &MainMenuStateView::OnSettingsButtonClicked);
    click(dailyOptionButton_, &MainMenuStateView::OnDailyButtonClicked);
    click(goalsOptionButton_, &MainMenuStateView::OnGoalsButtonClicked);
    if (swipeInputHandler_ != nullptr) {
        subscriptions_ += swipeInputHandler_->OnSwipe().Add(
            [this](const glm::vec2& direction) { OnSwipe(direction); });
    }
    if (auto* backend = Backend()) {
        auto& events = backend->Events();
        subscriptions_ += events.OnPlayerLevelUpdated.Add(
            [this](const PlayerLevelUpdatedData& data) { OnPlayerLevelUpdated(data); });
        subscriptions_ +=
            events.OnPlayerLevelRequestFailed.Add([this]() { OnPlayerLevelUpdatedFailed(); });
        subscriptions_ += events.OnRefreshBackendData.Add([this]() {
            ResetUIToBackendData();
            // A refresh re-selects the last unlocked location in place, so
            // the index and the card shown never disagree.
            auto* locations = LocationsManager::Instance();
            auto* backend = Backend();
            // A slide in progress is left alone, because LevelImageTransition is still moving both
            // cards and swaps them at its end.
            if (lobbyInfo_ != nullptr && locations != nullptr && backend != nullptr &&
                backend->UserData().UnlockedLocationsData && !sliding_) {
                // The unlocked locations are taken to be the first ones of the list: with 3
                // unlocked the index is 2, and with none it is 0.
                const int unlocked = static_cast<int>(
                    backend->UserData().UnlockedLocationsData->UnlockedLocations().size());
                locations->SetCurrentLocationIndex(std::max(0, unlocked - 1));
                if (const LocationData* location = locations->CurrentLocationData()) {
                    SetCurrentLocation(currentLocationUI_, *location, IsUnlocked(*location));
                    SwapPictures(*location);
                    // SwapPictures leaves the new pictures transparent, ready for a fade. There is
                    // no fade here, so they are made opaque at once.
                    SetBlend(1.0f);
                }
            }
        });
        subscriptions_ += events.OnLobbyGetReward.Add(
            [this](const std::string& id, int amount) { OnLobbyGetReward(id, amount); });
    }
    SetText(versionText_, platform::Application::Version());
    for (platform::GameObject* trail : xpGainTrails_) {
        SetActive(trail, false);
    }
}

void MainMenuStateView::Uninitialize() {
    subscriptions_.Clear();
}

// Falls back to level 1 and an empty bar while there is no progression. The diamonds are not
// touched here; OnEnter and the reward handlers set them.
void MainMenuStateView::ResetUIToBackendData() {
    auto* backend = Backend();
    PlayFabProgression* progression = Progression();
    SetPlayerName(backend != nullptr ? backend->PlayFab().GetPlayerDisplayName() : std::string());
    SetLevel(progression != nullptr ? progression->GetPlayerLevel() : 1);
    if (progression != nullptr) {
        SetXPPercentage(progression->GetPlayerXp(), progression->GetRequiredXpForNextPlayerLevel());
    } else {
        SetXPPercentage(0, 0);
    }
}

void MainMenuStateView::SetPlayerName(const std::string& name) {
    if (playerNameText_ == nullptr) {
        return;
    }
    playerNameText_->SetText(name);
    playerNameText_->SetEnabled(!name.empty());
}

void MainMenuStateView::SetLevel(int level) {
    SetText(playerLevelText_, std::to_string(level));
}

// Maps progress onto the part of the image between xpBarRange and 1 - xpBarRange, which leaves the
// same margin at both ends. 50 of 100 XP gives 0.5 whatever the margin is; 0 XP gives xpBarRange,
// and XP at or above the cap gives 1 - xpBarRange. A cap of 0, which OnEnter treats as the maximum
// level, counts as no progress, and the test also avoids a division by zero.
float MainMenuStateView::BarFill(int xp, int cap) {
    const float f =
        cap <= 0 ? 0.0f : std::clamp(static_cast<float>(xp) / static_cast<float>(cap), 0.0f, 1.0f);
    return xpBarRange + (1.0f - 2.0f * xpBarRange) * f;
}

void MainMenuStateView::SetXPPercentage(int xp, int required) {
    SetImageFillAmount(BarFill(xp, required));
}

void MainMenuStateView::SetImageFillAmount(float amount) {
    if (playerXPImage_ != nullptr) {
        playerXPImage_->SetFillAmount(amount);
    }
}

// Reads the fill back from the image, so an animation can start from what is on the screen, even
// if an earlier one was stopped halfway.
float MainMenuStateView::XPBarFill() const {
    return playerXPImage_ != nullptr ? playerXPImage_->FillAmount() : 0.0f;
}

void MainMenuStateView::SetPlayerDiamonds(int diamonds) {
    SetText(playerDiamondsText_, std::to_string(diamonds));
}

// Without progression a location counts as locked.
bool MainMenuStateView::IsUnlocked(const LocationData& location) const {
    PlayFabProgression* progression = Progression();
    return progression != nullptr && progression->IsLocationUnlocked(location.LocationID);
}

void MainMenuStateView::HidePlayGroups() {
    SetActive(playButtonParent_, false);
    SetActive(lockedPlayButtonParent_, false);
    SetActive(rewardedVideoButtonParent_, false);
}

// Draws the lobby from the current data; the animation itself is started separately by MoveIn.
// SetCurrentLocation also switches the play buttons, so hiding them for a finished game or a
// waiting daily menu has to come after it.
void MainMenuStateView::OnEnter() {
    auto* locations = LocationsManager::Instance();
    const LocationData* location =
        locations != nullptr ? locations->CurrentLocationData() : nullptr;
    if (location != nullptr) {
        SwapPictures(*location);
        SetBlend(1.0f);
        SetCurrentLocation(currentLocationUI_, *location, IsUnlocked(*location));
    }
    ResetRewardedVideoButton();
    SetMovingInOut(true);
    SetActive(currentLocationUI_.root, true);
    SetActive(nextLocationUI_.root, false);
    auto* games = GameInstanceManager::Instance();
    const bool lastGameCompleted = games != nullptr && games->LastGameCompleted();
    // In these cases something else takes the screen first. TryShowDailyMenus brings the buttons
    // back when nothing is left to show.
    if (lastGameCompleted || IsDailyLoginRewardAvailable() || ShouldShowDailyGoalMenu()) {
        HidePlayGroups();
    }
    UserFlagsData* flags = Flags();
    if (flags != nullptr && !flags->GameTwoStarted()) {
        showTutorialFingerOnPlayButton_ = true;
    }
    // Setting the flag along with the log keeps later visits to the lobby from logging the launch
    // again.
    if (auto* backend = Backend(); backend != nullptr && !backend->FirstTimeInLobby()) {
        backend->SetFirstTimeInLobby(true);
        AnalyticsManager::LogLaunchComplete(backend->RetryCount());
    }
    auto* backend = Backend();
    if (backend != nullptr && backend->Inventory() != nullptr) {
        SetPlayerDiamonds(backend->Inventory()->GetCurrency(DiamondCurrency));
    }
    const int rewards = GoalManager::Instance() != nullptr
                            ? GoalManager::Instance()->GetRewardsToCollectCount()
                            : 0;
    SetText(goalsNotificationText_, std::to_string(rewards));
    SetActive(goalsNotification_, rewards != 0);
    // At the maximum level the back end sends no report for a finished
    // game; nothing else would hand the lobby back.
    PlayFabProgression* progression = Progression();
    if (lastGameCompleted && progression != nullptr &&
        progression->GetRequiredXpForNextPlayerLevel() == 0) {
        // games cannot be null here, since lastGameCompleted is only true with an instance. With
        // the flag cleared, TryShowDailyMenus no longer returns early when the move-in ends.
        games->SetLastGameCompleted(false);
    }
}

// Fills a card, but also acts outside it: it starts the location's ambience and music and switches
// the play buttons. A caller that wants other music or buttons has to set them afterwards. The
// card's position and the selected index are left as they are.
void MainMenuStateView::SetCurrentLocation(LocationUIElements& card, const LocationData& location,
                                           bool unlocked) {
    if (card.image != nullptr) {
        card.image->SetSprite(platform::Sprite::Load(location.dioramaSprite));
        card.image->SetColor(unlocked ? unlockedLocationImageColor_ : lockedLocationImageColor_);
    }
    SetText(card.name, location.LocationName);
    SetActive(card.lockIconParent, !unlocked);
    SetActive(card.unlockIconParent, false);
    if (card.souvenirs != nullptr) {
        card.souvenirs->GetGameObject().SetActive(unlocked);
        auto* backend = Backend();
        PlayFabProgression* progression = Progression();
        // A missing inventory or progression counts as 0, so with neither the text reads SOUVENIRS
        // 0/0 instead of keeping the numbers of the location shown before.
        const int owned =
            backend != nullptr && backend->Inventory() != nullptr
                ? backend->Inventory()->GetSouvenirsCountForLocation(location.LocationID)
                : 0;
        const int total = progression != nullptr
                              ? progression->GetTotalSouvenirsCountForLocation(location.LocationID)
                              : 0;
        card.souvenirs->SetText("SOUVENIRS " + std::to_string(owned) + "/" + std::to_string(total));
    }
    SetActive(card.unlockTextParent, !unlocked);
    PlayFabProgression* progression = Progression();
    SetText(card.unlockText,
            "UNLOCK AT LEVEL " +
                std::to_string(progression != nullptr
                                   ? progression->GetLocationUnlockLevel(location.LocationID)
                                   : -1));
    PlayLocationAudio(location, unlocked);
    SetPlayButtons(unlocked);
}

// The unlocked flag picks the music only; the ambience is the same either way. Nothing is
// requested until the audio manager is initialised.
void MainMenuStateView::PlayLocationAudio(const LocationData& location, bool unlocked) {
    if (auto* audio = AudioManager::Instance(); audio != nullptr && audio->Initialized()) {
        audio->PlayAmbienceAndMusic(location.GetAmbience(), location.GetMusic(unlocked));
    }
}

// The two groups are opposites: one is shown and the other hidden. To hide both, use
// HidePlayGroups.
void MainMenuStateView::SetPlayButtons(bool unlocked) {
    SetActive(playButtonParent_, unlocked);
    SetActive(lockedPlayButtonParent_, !unlocked);
}

// The button shows only if a video is available for this place and its cap has not been reached;
// without an ad manager it is hidden.
void MainMenuStateView::ResetRewardedVideoButton() {
    const auto where = RewardedVideoLocation::RV_Lobby_Diamonds;
    AdManager* ads = AdManager::Instance();
    SetActive(rewardedVideoButtonParent_, ads != nullptr && ads->IsRewardedVideoAvailable(where) &&
                                              !ads->IsRewardedVideoCapped(where));
}

// Changes the parent of both card roots. Under moveInOutParent_ they follow the menu's own
// animations, and under their movingRoot they follow the carousel. If the new parent is not set, a
// card stays where it is attached.
void MainMenuStateView::SetMovingInOut(bool moving) {
    movingInOut_ = moving;
    for (LocationUIElements* card : {&currentLocationUI_, &nextLocationUI_}) {
        if (card->root == nullptr) {
            continue;
        }
        auto& rect = platform::RectTransform::Of(*card->root);
        if (moving && moveInOutParent_ != nullptr) {
            rect.SetParent(&platform::RectTransform::Of(*moveInOutParent_), false);
        } else if (!moving && card->movingRoot != nullptr) {
            rect.SetParent(card->movingRoot, false);
        }
        // Zero position and unit scale place the card exactly on its parent, whatever an animation
        // or a slide has left behind.
        rect.SetAnchoredPosition(glm::vec2(0.0f));
        rect.SetLocalScale(glm::vec3(1.0f));
    }
}

void MainMenuStateView::MoveIn() {
    SetMovingInOut(true);
    SetActive(currentLocationUI_.root, true);
    SetTrigger(MainMenuMoveInAnimatorTrigger);
}

// Keeps the action until OnMainMenuMoveOutAnimationEnd. There is a single slot, so a second call
// before that cue replaces the first action and only the later one runs.
void MainMenuStateView::MoveOut(std::function<void()> action) {
    SetMovingInOut(true);
    onMovedOutAction_ = std::move(action);
    SetTrigger(MainMenuMoveOutAnimatorTrigger);
}

// Puts the cards back under their carousel roots, without which a slide would move the roots but
// not the cards. After that the daily menus or the play buttons may appear.
void MainMenuStateView::OnMainMenuMoveInAnimationEnd() {
    SetMovingInOut(false);
    TryShowDailyMenus();
}

void MainMenuStateView::OnMainMenuMoveOutAnimationEnd() {
    SetMovingInOut(false);
    SetActive(currentLocationUI_.root, false);
    // The action leaves the member before it runs, so it can store a new one through MoveOut
    // without losing it. A moved-from std::function is in an unspecified state, hence the explicit
    // null.
    if (auto action = std::move(onMovedOutAction_)) {
        onMovedOutAction_ = nullptr;
        action();
    }
}

void MainMenuStateView::OnAnimationPlayIntroAudio() {
    Play(introAudio_);
}

// The settings, daily and goals buttons work alike: the event is held back as the move-out action,
// so the next screen is not asked for until this menu has left.
void MainMenuStateView::OnSettingsButtonClicked() {
    Play(buttonClickedAudio_);
    MoveOut([this]() { Raise(OnSettingsClicked); });
}

void MainMenuStateView::OnDailyButtonClicked() {
    Play(buttonClickedAudio_);
    MoveOut([this]() { Raise(OnDailyClicked); });
}

void MainMenuStateView::OnGoalsButtonClicked() {
    Play(buttonClickedAudio_);
    MoveOut([this]() { Raise(OnDailyGoalsClicked); });
}

// ---- play ----

void MainMenuStateView::OnPlayGameButtonClicked() {
    Play(playButtonClickedAudio_);
    SetMovingInOut(true);
    // MoveOut is not used here: this flag takes the place of a stored action, and LoadGame starts
    // the game when its cue arrives.
    shouldLaunchGame_ = true;
    SetTrigger(MainMenuMoveOutAnimatorTrigger);
    StartCameraZoomOver(mainMenuAnimator_ != nullptr ? mainMenuAnimator_->GetCurrentStateLength()
                                                     : 0.0f);
    // Unscaled time runs on when the game's time scale changes, so the mark measures real waiting
    // time.
    AnalyticsManager::TimeMarkerForLobbyToGame = platform::Time::UnscaledTime();
}

void MainMenuStateView::OnLockedButtonClicked() {
    Play(lockedButtonClickedAudio_);
}

// The flag lets the cue through only after a press of play, and it is cleared first so that a
// repeated cue does not start a second game. A move-out towards another menu therefore starts
// none.
void MainMenuStateView::LoadGame() {
    if (!shouldLaunchGame_) {
        return;
    }
    shouldLaunchGame_ = false;
    auto* games = GameInstanceManager::Instance();
    UserFlagsData* flags = Flags();
    if (games == nullptr || flags == nullptr) {
        return;
    }
    std::shared_ptr<const HeartsDataModelScriptableObject> asset;
    // Picks the game by the player's progress and records the step before the request goes out.
    // With neither flag set the first press gives game one, the next gives game two, and later
    // ones give the normal game.
    if (!flags->TutorialStarted()) {
        flags->SetTutorialStarted(true);
        asset = games->HeartsLocalGameOneData();
    } else if (flags->GameTwoStarted()) {
        asset = games->HeartsLocalGameData();
    } else {
        flags->SetGameTwoStarted(true);
        asset = games->HeartsLocalGameTwoData();
    }
    if (asset && OnPlayGameClicked.HasListeners()) {
        // The asset is shared and constant, so the listener gets a clone of its model.
        OnPlayGameClicked.Invoke(GameRequest(Cloner::Clone(*asset->Model())));
    }
}

void MainMenuStateView::StartCameraZoomOver(float length) {
    StartRoutine(CameraZoom(length));
}

// Each frame covers a share of the distance still left, so the zoom starts fast and slows down.
// From 60 to 50 over 2 seconds, speed is 5; with frames of 0.02 seconds the share is 0.1, and the
// field of view goes 60, 59, 58.1.
platform::Routine MainMenuStateView::CameraZoom(float length) {
    auto* transitions = SceneTransitionManager::Instance();
    platform::Camera* camera = transitions != nullptr ? transitions->CurrentMainCamera() : nullptr;
    if (camera == nullptr) {
        co_return;
    }
    // A clip of no length has no time to zoom over: go straight there.
    if (!(length > 0.0f)) {
        camera->SetFieldOfView(cameraZoomedFOV_);
        co_return;
    }
    const float speed = (camera->FieldOfView() - cameraZoomedFOV_) / length;
    float elapsed = 0.0f;
    while (elapsed < length) {
        const float dt = platform::Time::DeltaTime();
        // The clamp keeps a long frame from overshooting: at a speed of 5, a frame of 0.3 seconds
        // would otherwise give a share of 1.5.
        const float t = std::clamp(speed * dt, 0.0f, 1.0f);
        camera->SetFieldOfView(camera->FieldOfView() +
                               (cameraZoomedFOV_ - camera->FieldOfView()) * t);
        elapsed += dt;
        co_await platform::NextFrame();
    }
}

// ---- carousel ----

void MainMenuStateView::OnLeftArrowButtonClicked() {
    SelectPreviousLevel(changeLocationDuration_);
}

void MainMenuStateView::OnRightArrowButtonClicked() {
    SelectNextLevel(changeLocationDuration_);
}

// A swipe to the left brings in the next location and one to the right the previous. The dot
// product tells how well the direction agrees with each axis; a swipe that reaches the threshold
// for neither is ignored.
void MainMenuStateView::OnSwipe(const glm::vec2& d) {
    if (glm::dot(d, glm::vec2(-1.0f, 0.0f)) >= minSwipeDotProduct) {
        SelectNextLevel(changeLocationDuration_);
    } else if (glm::dot(d, glm::vec2(1.0f, 0.0f)) >= minSwipeDotProduct) {
        SelectPreviousLevel(changeLocationDuration_);
    }
}

void MainMenuStateView::SelectNextLevel(float duration) {
    SelectLevel(true, duration);
}

void MainMenuStateView::SelectPreviousLevel(float duration) {
    SelectLevel(false, duration);
}

// Selects the neighbour at once and animates afterwards, so CurrentLocationData already gives the
// new location while the old card is still in view. A call during a slide, or with an empty list,
// is dropped.
void MainMenuStateView::SelectLevel(bool next, float duration) {
    auto* locations = LocationsManager::Instance();
    if (sliding_ || locations == nullptr || locations->LocationDatas().empty()) {
        return;
    }
    platform::RectTransform* incomingFrom =
        next ? nextLevelSelectionPosition_ : previousLevelSelectionPosition_;
    platform::RectTransform* outgoingTo =
        next ? previousLevelSelectionPosition_ : nextLevelSelectionPosition_;
    const float side = next ? 1.0f : -1.0f;
    // The incoming card starts one marker width beyond its marker. With markers at 400 and -400,
    // each 300 wide, going to the next location starts it at 700 and sends the old card to -400 -
    // 300 = -700. Going back mirrors both.
    if (nextLocationUI_.movingRoot != nullptr && incomingFrom != nullptr) {
        nextLocationUI_.movingRoot->SetAnchoredPosition(
            incomingFrom->AnchoredPosition() + glm::vec2(side * incomingFrom->Size().x, 0.0f));
    }
    SetActive(nextLocationUI_.root, true);
    if (next) {
        locations->SelectNextLocation();
    } else {
        locations->SelectPreviousLocation();
    }
    const LocationData* location = locations->CurrentLocationData();
    if (location == nullptr) {
        return;
    }
    SwapPictures(*location);
    // Only the incoming card is filled; the outgoing one keeps its content until it is hidden at
    // the end of the slide.
    SetCurrentLocation(nextLocationUI_, *location, IsUnlocked(*location));
    glm::vec2 end(0.0f);
    if (outgoingTo != nullptr) {
        end = outgoingTo->AnchoredPosition() - glm::vec2(side * outgoingTo->Size().x, 0.0f);
    }
    // Set before the routine starts, because the routine clears it at its end. If a slide of no
    // duration finished inside StartRoutine, setting it afterwards would block the carousel for
    // good.
    sliding_ = true;
    StartRoutine(LevelImageTransition(duration, end));
}

// Hands the sprite now shown to the secondary renderer and gives the main one the new sprite at
// alpha 0, so the old picture stays in view until SetBlend fades the new one in. The copy has to
// come first, or the old sprite would already be overwritten.
void MainMenuStateView::SwapPictures(const LocationData& location) {
    if (lobbyInfo_ == nullptr) {
        return;
    }
    auto swap = [](platform::SpriteRenderer* main, platform::SpriteRenderer* secondary,
                   const std::string& sprite) {
        if (main == nullptr) {
            return;
        }
        if (secondary != nullptr) {
            secondary->SetSprite(main->Sprite());
        }
        main->SetSprite(sprite);
    };
    swap(lobbyInfo_->SkySpriteRenderer(), lobbyInfo_->SkySecondaryRenderer(), location.skySprite);
    swap(lobbyInfo_->TableSpriteRenderer(), lobbyInfo_->TableSecondaryRenderer(),
         location.lobbyBoardSprite);
    SetBlend(0.0f);
}

// Changes the alpha of the main renderers only. At 0 the secondary ones show the old pictures
// alone; at 1 the new pictures are fully opaque.
void MainMenuStateView::SetBlend(float t) {
    if (lobbyInfo_ == nullptr) {
        return;
    }
    for (platform::SpriteRenderer* main :
         {lobbyInfo_->SkySpriteRenderer(), lobbyInfo_->TableSpriteRenderer()}) {
        if (main != nullptr) {
            glm::vec4 c = main->Color();
            c.a = t;
            main->SetColor(c);
        }
    }
}

// Moves the old card to endPlace and the new one to start, the place the old card held. Both
// starting points are read once, before either card moves, since every step is computed from them.
platform::Routine MainMenuStateView::LevelImageTransition(float duration, glm::vec2 endPlace) {
    Play(locationSwapAudio_);
    const glm::vec2 start = currentLocationUI_.movingRoot != nullptr
                                ? currentLocationUI_.movingRoot->AnchoredPosition()
                                : glm::vec2(0.0f);
    const glm::vec2 nextStart = nextLocationUI_.movingRoot != nullptr
                                    ? nextLocationUI_.movingRoot->AnchoredPosition()
                                    : glm::vec2(0.0f);
    float timer = 0.0f;
    // With a duration of 0 the loop is skipped, so there is no division by zero and the cards go
    // straight to their goals. In the last pass t is still below 1, which is why positions and
    // blend are set again after the loop.
    while (timer < duration) {
        const float t = timer / duration;
        // The curve shapes the movement only, and the clamp keeps it from carrying a card past its
        // goal. The picture fade below follows plain time instead.
        const float a = std::clamp(changeLocationPositionCurve_.Evaluate(t), 0.0f, 1.0f);
        if (currentLocationUI_.movingRoot != nullptr) {
            currentLocationUI_.movingRoot->SetAnchoredPosition(start + (endPlace - start) * a);
        }
        if (nextLocationUI_.movingRoot != nullptr) {
            nextLocationUI_.movingRoot->SetAnchoredPosition(nextStart + (start - nextStart) * a);
        }
        SetBlend(t);
        timer += platform::Time::DeltaTime();
        co_await platform::NextFrame();
    }
    if (currentLocationUI_.movingRoot != nullptr) {
        currentLocationUI_.movingRoot->SetAnchoredPosition(endPlace);
    }
    if (nextLocationUI_.movingRoot != nullptr) {
        nextLocationUI_.movingRoot->SetAnchoredPosition(start);
    }
    SetBlend(1.0f);
    // The two structs trade places, so nothing has to be copied from card to card. The one that
    // slid in is the current card from here on, and the old one is hidden and reused for the next
    // slide.
    std::swap(currentLocationUI_, nextLocationUI_);
    SetActive(nextLocationUI_.root, false);
    sliding_ = false;
}

// ---- rewarded video ----

void MainMenuStateView::OnRewardedVideoButtonClicked() {
    Play(buttonClickedAudio_);
    // Hidden at once so that the button cannot be pressed again during the request;
    // OnRewardedVideoRewarded decides whether it comes back.
    SetActive(rewardedVideoButtonParent_, false);
    ShowRewardedVideo(RewardedVideoLocation::RV_Lobby_Diamonds);
}

// The result can arrive after the view is gone, so the callback holds a weak reference. A retry
// after a failure comes back through this method and not through the button.
void MainMenuStateView::ShowRewardedVideo(RewardedVideoLocation location) {
    platform::WeakRef<MainMenuStateView> self(this);
    AdManager::ShowRewardedVideo(
        location, [self](bool success, const std::string& message, RewardedVideoLocation where,
                         const std::string& rewardName, int rewardAmount) {
            if (auto* view = self.Get()) {
                view->OnRewardedVideoRewarded(success, message, where, rewardName, rewardAmount);
            }
        });
}

// Success is passed on to the back end's listeners, and the diamond counter is not changed here.
// Failure asks the player, and a yes requests a video for the same place again. Either way the
// button is judged anew at the end, since availability or the cap may have changed.
void MainMenuStateView::OnRewardedVideoRewarded(bool success, const std::string& message,
                                                RewardedVideoLocation location,
                                                const std::string& rewardName, int rewardAmount) {
    if (success) {
        auto* backend = Backend();
        if (backend != nullptr && backend->Events().OnLobbyRewardedVideoWatched.HasListeners()) {
            backend->Events().OnLobbyRewardedVideoWatched.Invoke(rewardName, rewardAmount);
        }
    } else {
        platform::WeakRef<MainMenuStateView> self(this);
        BackendManager::OnSetConnectionPopup().Invoke(
            true, ConnectionPopupType::Failure, message, rewardName, [self, location](bool retry) {
                if (auto* view = self.Get(); view != nullptr && retry) {
                    view->ShowRewardedVideo(location);
                }
            });
    }
    ResetRewardedVideoButton();
}

// Shows the balance held by the inventory and not the amount reported, so a repeated report cannot
// make the counter drift. Rewards other than diamonds are ignored.
void MainMenuStateView::OnLobbyGetReward(const std::string& id, int /*amount*/) {
    auto* backend = Backend();
    if (id == DiamondCurrency && backend != nullptr && backend->Inventory() != nullptr) {
        SetPlayerDiamonds(backend->Inventory()->GetCurrency(DiamondCurrency));
    }
}

// ---- daily menus ----

void MainMenuStateView::TryShowDailyMenus() {
    // Decides what the lobby shows once the move-in or the post-game sequence is over. The order
    // is fixed: nothing while a finished game is still being handled, then the daily login, then
    // the daily goals, and the play buttons only when none of these applies. One call leads to one
    // menu at most.
    auto* games = GameInstanceManager::Instance();
    if (games != nullptr && games->LastGameCompleted()) {
        return;
    }
    if (IsDailyLoginRewardAvailable()) {
        // Lets ShouldShowDailyGoalMenu say yes at a later call even with no rewards waiting, so
        // the goals can follow the login reward.
        firstLoginToday_ = true;
        StartRoutine(CallFunctionAfterWait(switchToDailyLoginDelayTime,
                                           [this]() { Raise(OnDailyClicked); }));
    } else if (ShouldShowDailyGoalMenu()) {
        StartRoutine(CallFunctionAfterWait(switchToDailyGoalsDelayTime,
                                           [this]() { Raise(OnDailyGoalsClicked); }));
        hasSeenDailyGoals_ = true;
        firstLoginToday_ = false;
    } else {
        auto* locations = LocationsManager::Instance();
        const LocationData* location =
            locations != nullptr ? locations->CurrentLocationData() : nullptr;
        // OnEnter or the post-game sequence may have hidden the buttons, so they are set again
        // from the selected location.
        SetPlayButtons(location != nullptr && IsUnlocked(*location));
        ResetRewardedVideoButton();
        if (auto* audio = AudioManager::Instance(); audio != nullptr && audio->Initialized()) {
            // This also replaces the level-up snapshot that OnPlayerLevelUpdated switched to.
            audio->SetCurrentSnapshot(audio->Settings().LobbyMusicFullSnapshot());
        }
    }
}

// Held back until game two has been started, so a player who is still in the tutorial games is not
// taken away to the rewards.
bool MainMenuStateView::IsDailyLoginRewardAvailable() const {
    auto* backend = Backend();
    UserFlagsData* flags = Flags();
    return backend != nullptr && backend->UserData().DailyLoginRewardsEarnedData &&
           backend->UserData().DailyLoginRewardsEarnedData->HasDayPassedSinceEarningReward() &&
           flags != nullptr && flags->GameTwoStarted();
}

// Once the goals have been shown, hasSeenDailyGoals_ blocks them. Before that there must be a
// reward to collect or a first login of the day, and game two must have been started: 0 rewards
// and no such login give false.
bool MainMenuStateView::ShouldShowDailyGoalMenu() const {
    UserFlagsData* flags = Flags();
    const int rewards = GoalManager::Instance() != nullptr
                            ? GoalManager::Instance()->GetRewardsToCollectCount()
                            : 0;
    return !hasSeenDailyGoals_ && (rewards > 0 || firstLoginToday_) && flags != nullptr &&
           flags->GameTwoStarted();
}

// The action is taken by value, so the coroutine's frame owns it during the wait. Held by
// reference, the caller's temporary would be gone by the time it is called.
platform::Routine MainMenuStateView::CallFunctionAfterWait(float seconds,
                                                           std::function<void()> action) {
    co_await platform::WaitForSeconds(seconds);
    if (action) {
        action();
    }
}

// ---- the post-game sequence ----

void MainMenuStateView::OnPlayerLevelUpdated(const PlayerLevelUpdatedData& data) {
    // The post-game sequence starts here. The report is copied because the handlers of later cues
    // read it after this event has returned; a newer report replaces it.
    lastPlayerLevelUpData_ = std::make_unique<PlayerLevelUpdatedData>(data);
    if (auto* audio = AudioManager::Instance(); audio != nullptr && audio->Initialized()) {
        audio->SetCurrentSnapshot(audio->Settings().LobbyLevelUpSnapshot());
    }
    SetXPGainedAmount(data.XPGained);
    SetHardCurrencyGainedAmount(data.HardCurrencyLevelUpReward);
    SetLevelUpText(data.LevelAfterLevelUp);
    // The texts are filled in first, since this bool starts the animation that goes with them.
    // From here the cues drive the sequence, up to OnXPGainFinished.
    SetBool(XpGainBool, true);
    HidePlayGroups();
}

// Without a report there is nothing to animate, so the lobby goes straight back to its normal
// state.
void MainMenuStateView::OnPlayerLevelUpdatedFailed() {
    ReturnToMainMenuAfterLevelUpdated();
}

// The flag has to be cleared before TryShowDailyMenus, which returns at once while a finished game
// is still marked and would leave the play buttons hidden.
void MainMenuStateView::ReturnToMainMenuAfterLevelUpdated() {
    if (auto* games = GameInstanceManager::Instance()) {
        games->SetLastGameCompleted(false);
    }
    TryShowDailyMenus();
}

void MainMenuStateView::SetXPGainedAmount(int amount) {
    SetText(xpGainText_, "+" + std::to_string(amount) + " XP");
}

void MainMenuStateView::SetLevelUpText(int level) {
    SetText(levelUpLevelText_, std::to_string(level));
}

void MainMenuStateView::SetHardCurrencyGainedAmount(int amount) {
    SetText(hardCurrencyRewardText_, std::to_string(amount));
}

// A previous value of 0 or more first puts the bar there; a negative one starts from the present
// fill. With previous 20, current 70 and cap 100 the bar jumps to 20 percent progress and then
// moves to 70 percent.
void MainMenuStateView::AnimateXPPercentage(int previous, int current, int cap) {
    if (previous >= 0) {
        SetImageFillAmount(BarFill(previous, cap));
    }
    const float target = BarFill(current, cap);
    // An animation still running would write its own fill in the same frames as the new one, so it
    // is stopped first.
    if (barAnimation_.IsValid()) {
        StopRoutine(barAnimation_);
    }
    barAnimation_ = StartRoutine(AnimateXPBarFill(XPBarFill(), target, xpBarFillAnimationTime_));
}

// After the wait the bar moves at an even rate. Time is added before drawing and clamped, so a
// long last frame does not pass the goal. With a duration of 0 the loop is skipped and the goal is
// set directly.
platform::Routine MainMenuStateView::AnimateXPBarFill(float from, float to, float duration) {
    co_await platform::WaitForSeconds(barFillWaitTime_);
    if (from >= 1.0f) {
        co_return;
    }
    float timer = 0.0f;
    while (timer < duration) {
        timer += platform::Time::DeltaTime();
        const float t = std::clamp(timer / duration, 0.0f, 1.0f);
        SetImageFillAmount(from + (to - from) * t);
        co_await platform::NextFrame();
    }
    SetImageFillAmount(to);
}

platform::Routine MainMenuStateView::AnimateLocationColor(glm::vec4 from, glm::vec4 to,
                                                          float duration) {
    float timer = 0.0f;
    while (timer < duration) {
        timer += platform::Time::DeltaTime();
        const float t = std::clamp(timer / duration, 0.0f, 1.0f);
        // Both cards are coloured, because a slide swaps them when it ends. The card of the
        // unlocked location is reached whichever role it has at that moment.
        for (auto* card : {&currentLocationUI_, &nextLocationUI_}) {
            if (card->image != nullptr) {
                card->image->SetColor(from + (to - from) * t);
            }
        }
        co_await platform::NextFrame();
    }
    for (auto* card : {&currentLocationUI_, &nextLocationUI_}) {
        if (card->image != nullptr) {
            card->image->SetColor(to);
        }
    }
}

void MainMenuStateView::PlayXPWooshAudio() {}

void MainMenuStateView::OnAnimatedXPGainTrail() {
    for (platform::GameObject* trail : xpGainTrails_) {
        SetActive(trail, true);
    }
}

void MainMenuStateView::PlayXPAwardedAudio() {
    Play(xpGainLandsAudio_);
}

// Measures against the cap from before the gain. Going from 80 to 120 with a cap of 100, BarFill
// clamps the goal to a full bar; the XP of the new level is left to OnAnimateBarLevelUp.
void MainMenuStateView::OnAnimateBarXPGain() {
    if (lastPlayerLevelUpData_) {
        const auto& d = *lastPlayerLevelUpData_;
        AnimateXPPercentage(d.XPBeforeGain, d.XPAfterGain, d.XPCapBeforeGain);
    }
}

// Closes the XP phase and chooses the way on: without a level-up the lobby returns to normal,
// otherwise LevelUpBool starts the next animation. A missing report counts as no level-up.
void MainMenuStateView::OnXPGainFinished() {
    SetBool(XpGainBool, false);
    for (platform::GameObject* trail : xpGainTrails_) {
        SetActive(trail, false);
    }
    if (!lastPlayerLevelUpData_ || !lastPlayerLevelUpData_->LeveledUp) {
        ReturnToMainMenuAfterLevelUpdated();
        return;
    }
    // The cards go back under the animated parent for the level-up; OnLevelUpFinished returns them
    // to the carousel.
    SetMovingInOut(true);
    SetBool(LevelUpBool, true);
    Play(levelUpStartAudio_);
    if (auto* audio = AudioManager::Instance(); audio != nullptr && audio->Initialized()) {
        // There is no music during the level-up. OnLevelUpFinished starts it again, or
        // OnAnimateToUnlockedLocation does when a location was unlocked.
        audio->StopAmbienceAndMusic();
    }
    SetActive(locationUnlockedParent_, !lastPlayerLevelUpData_->UnlockedLocation.empty());
}

// These cues are registered, so their methods have to exist, but the view does nothing on them.
void MainMenuStateView::OnLevelUpAnimationPortraitDescend() {}
void MainMenuStateView::OnLevelUpAnimationPortraitSettle() {}
void MainMenuStateView::OnLevelUpAnimationParticleWoosh() {}
void MainMenuStateView::OnLevelUpAnimationSwirlingCircle() {}
void MainMenuStateView::OnLevelUpAnimationDiamondsStartMove() {}

void MainMenuStateView::OnGemsAwarded() {
    Play(gemsAwardedAudio_);
}

void MainMenuStateView::OnLevelUpAnimationPortraitRise() {}

// The -1 keeps the present fill as the starting point, and 0 of 1 makes an empty bar the goal, so
// the bar drains from wherever it stands.
void MainMenuStateView::OnAnimateBarToEmpty() {
    AnimateXPPercentage(-1, 0, 1);
}

void MainMenuStateView::OnAnimateLevelIncrease() {
    if (lastPlayerLevelUpData_) {
        SetLevel(lastPlayerLevelUpData_->LevelAfterLevelUp);
    }
    Play(levelUpLevelReplacedAudio_);
}

// The bar starts again at 0 and is measured against the new level's cap: 30 XP of 150, for
// instance, ends at 20 percent progress.
void MainMenuStateView::OnAnimateBarLevelUp() {
    if (lastPlayerLevelUpData_) {
        AnimateXPPercentage(0, lastPlayerLevelUpData_->XPAfterLevelUp,
                            lastPlayerLevelUpData_->XPCapAfterLevelUp);
    }
}

// The reward is not added to the number on the screen; the counter takes the balance the inventory
// holds when the cue arrives.
void MainMenuStateView::OnAnimateHardCurrencyGain() {
    auto* backend = Backend();
    if (backend != nullptr && backend->Inventory() != nullptr) {
        SetPlayerDiamonds(backend->Inventory()->GetCurrency(DiamondCurrency));
    }
}

// The second fork of the sequence. With no new location it closes the sequence itself; with one,
// UnlockLocationBool starts the unlock animation, and OnUnlockLocationFinished takes over the
// closing steps.
void MainMenuStateView::OnLevelUpFinished() {
    SetMovingInOut(false);
    SetBool(LevelUpBool, false);
    SetActive(locationUnlockedParent_, false);
    if (!lastPlayerLevelUpData_) {
        return;
    }
    auto* locations = LocationsManager::Instance();
    if (lastPlayerLevelUpData_->UnlockedLocation.empty() || locations == nullptr ||
        locations->LocationDatas().empty()) {
        // The level-up stopped the music; bring the location's back.
        if (locations != nullptr) {
            if (const LocationData* location = locations->CurrentLocationData()) {
                PlayLocationAudio(*location, IsUnlocked(*location));
            }
        }
        // A local copy keeps the report whole for the listeners even if the call below leads to a
        // new one being stored. The lobby is released first, so listeners find the finished-game
        // flag already cleared.
        const PlayerLevelUpdatedData data = *lastPlayerLevelUpData_;
        ReturnToMainMenuAfterLevelUpdated();
        if (OnPlayerLevelUp.HasListeners()) {
            OnPlayerLevelUp.Invoke(data);
        }
        return;
    }
    Play(levelUpLocationUnlockedAudio_);
    // One before the unlocked location, so the next slide lands on it; the
    // first of the list wraps to the last.
    const int count = static_cast<int>(locations->LocationDatas().size());
    const int index =
        std::max(0, locations->GetIndexForLocationID(lastPlayerLevelUpData_->UnlockedLocation));
    // Adding count keeps the dividend from going negative, which in C++ would give a negative
    // remainder. Of 5 locations, unlocking index 3 selects 2, and unlocking index 0 selects (0 - 1
    // + 5) % 5 = 4.
    locations->SetCurrentLocationIndex((index - 1 + count) % count);
    SetBool(UnlockLocationBool, true);
    if (const LocationData* location = locations->CurrentLocationData()) {
        SetPlayButtons(IsUnlocked(*location));
    }
    ResetRewardedVideoButton();
}

// SelectLevel draws the incoming card by the progression, which may already count it as unlocked.
// It is drawn again as locked, so that the change can be seen when the colour animation runs. The
// unlocked music comes last, because SetCurrentLocation has just asked for the locked one.
void MainMenuStateView::OnAnimateToUnlockedLocation() {
    SelectNextLevel(unlockLocationDuration_);
    auto* locations = LocationsManager::Instance();
    if (const LocationData* location =
            locations != nullptr ? locations->CurrentLocationData() : nullptr) {
        SetCurrentLocation(nextLocationUI_, *location, false);
        PlayLocationAudio(*location, true);
    }
}

void MainMenuStateView::OnAnimateLocationImageColor() {
    StartRoutine(AnimateLocationColor(lockedLocationImageColor_, unlockedLocationImageColor_,
                                      changeLocationColorDuration_));
}

// Relies on the slide having ended, since only the swap at its end makes currentLocationUI_ the
// card of the unlocked location. Drawing that card as unlocked also takes the lock away and brings
// the play button back.
void MainMenuStateView::OnUnlockLocationFinished() {
    auto* locations = LocationsManager::Instance();
    if (const LocationData* location =
            locations != nullptr ? locations->CurrentLocationData() : nullptr) {
        SetCurrentLocation(currentLocationUI_, *location, true);
    }
    SetBool(UnlockLocationBool, false);
    const PlayerLevelUpdatedData data =
        lastPlayerLevelUpData_ ? *lastPlayerLevelUpData_ : PlayerLevelUpdatedData{};
    // The lobby is released before the listeners are told, as in OnLevelUpFinished. Without a
    // report it still returns to normal, but OnPlayerLevelUp is not raised.
    ReturnToMainMenuAfterLevelUpdated();
    if (lastPlayerLevelUpData_ && OnPlayerLevelUp.HasListeners()) {
        OnPlayerLevelUp.Invoke(data);
    }
}

// ---- MainMenuState ----

void MainMenuState::Initialize() {
    UIGameObjectState::Initialize();
    // Has to be in place before a lobby scene loads, since an announcement made earlier would be
    // missed.
    lobbyInfoLoaded_ =
        LobbyInfo::OnLobbyInfoLoaded().Add([this](LobbyInfo& info) { OnLobbyInfoLoaded(info); });
}

// Only stored here: a view receives it when LoadCanvasView runs, so the announcement has to come
// before that.
void MainMenuState::OnLobbyInfoLoaded(LobbyInfo& lobbyInfo) {
    lobbyInfo_ = &lobbyInfo;
}

void MainMenuState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<MainMenuStateView>(mainMenuStateView_, [this](MainMenuStateView& view) {
        // The view may be loaded more than once; clearing first keeps an event from being passed
        // on twice.
        viewEvents_.Clear();
        viewEvents_ += view.OnPlayGameClicked.Add([this](const GameRequest& request) {
            if (OnPlayGameClicked.HasListeners()) {
                OnPlayGameClicked.Invoke(request);
            }
        });
        viewEvents_ += view.OnPlayerLevelUp.Add([this](const PlayerLevelUpdatedData& data) {
            if (OnPlayerLevelUp.HasListeners()) {
                OnPlayerLevelUp.Invoke(data);
            }
        });
        // The inner lambda's reference is bound to the state's own event and not to the local
        // parameter, so it stays valid after this function has returned.
        auto relay = [this](platform::Event<>& from, platform::Event<>& to) {
            viewEvents_ += from.Add([&to]() {
                if (to.HasListeners()) {
                    to.Invoke();
                }
            });
        };
        relay(view.OnSettingsClicked, OnSettingsClicked);
        relay(view.OnDailyClicked, OnDailyClicked);
        relay(view.OnDailyGoalsClicked, OnDailyGoalsClicked);
        // This may be null when no lobby scene has announced itself; the view then leaves out the
        // scene pictures and still works with its cards.
        view.SetLobbyInfo(lobbyInfo_.Get());
    });
}

void MainMenuState::MoveIn() {
    if (mainMenuStateView_ != nullptr) {
        mainMenuStateView_->MoveIn();
    }
}

// ---- settings ----

void SettingsMenuStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("cancelButton", cancelButton_);
    reader.Ref("sfxButton", sfxButton_);
    reader.Ref("musicButton", musicButton_);
    reader.Field("sfxOnSprite", sfxOnSprite_);
    reader.Field("sfxOffSprite", sfxOffSprite_);
    reader.Field("musicOnSprite", musicOnSprite_);
    reader.Field("musicOffSprite", musicOffSprite_);
    reader.Ref("animator", animator_);
    reader.Field("cancelButtonClickedAudio", cancelButtonClickedAudio_);
    reader.Field("sfxButtonClickedAudio", sfxButtonClickedAudio_);
    reader.Field("musicButtonClickedAudio", musicButtonClickedAudio_);
    reader.Field("introAudio", introAudio_);
}

std::vector<std::string> SettingsMenuStateView::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, cancelButton_, "cancelButton");
    Require(m, sfxButton_, "sfxButton");
    Require(m, musicButton_, "musicButton");
    Require(m, animator_, "animator");
    return m;
}

// OnMovedOut is what closes the screen, so the move-out animation has to fire that cue.
void SettingsMenuStateView::RegisterCues(platform::CueTable<SettingsMenuStateView>& table) {
    table.Add("OnMovedOut", &SettingsMenuStateView::OnMovedOut);
    table.Add("OnAnimationPlayIntroAudio", &SettingsMenuStateView::OnAnimationPlayIntroAudio);
}

// Clears first, so a second call does not leave two listeners on a button. With two, one click
// would switch the sound off and on again.
void SettingsMenuStateView::Initialize() {
    buttons_.Clear();
    if (cancelButton_ != nullptr) {
        buttons_ += cancelButton_->AddClickListener([this]() { OnCancelButtonClicked(); });
    }
    if (sfxButton_ != nullptr) {
        buttons_ += sfxButton_->AddClickListener([this]() { OnSFXButtonClicked(); });
    }
    if (musicButton_ != nullptr) {
        buttons_ += musicButton_->AddClickListener([this]() { OnMusicButtonClicked(); });
    }
}

void SettingsMenuStateView::Uninitialize() {
    buttons_.Clear();
}

// The mute settings may have changed since the screen was last open, so both pictures are chosen
// again on entry.
void SettingsMenuStateView::OnEnter() {
    SetSFXButton();
    SetMusicButton();
}

namespace {
// With no sprite name the button keeps the picture it has, and a button without an image component
// is passed over.
void ShowSprite(platform::Button* button, const std::string& sprite) {
    if (button == nullptr || sprite.empty()) {
        return;
    }
    if (auto* image = button->GetGameObject().GetComponent<platform::Image>()) {
        image->SetSprite(platform::Sprite::Load(sprite));
    }
}
}  // namespace

// The picture shows the present state and not what a press will do. Without an audio manager the
// sound counts as on.
void SettingsMenuStateView::SetSFXButton() {
    auto* audio = AudioManager::Instance();
    ShowSprite(sfxButton_, audio != nullptr && audio->IsSFXMuted() ? sfxOffSprite_ : sfxOnSprite_);
}

void SettingsMenuStateView::SetMusicButton() {
    auto* audio = AudioManager::Instance();
    ShowSprite(musicButton_,
               audio != nullptr && audio->IsMusicMuted() ? musicOffSprite_ : musicOnSprite_);
}

// The picture is chosen from what the manager reports after the switch, so it cannot disagree with
// the setting. The click sound comes last and starts under the new setting.
void SettingsMenuStateView::OnSFXButtonClicked() {
    if (auto* audio = AudioManager::Instance()) {
        audio->SetIsSFXMuted(!audio->IsSFXMuted());
    }
    SetSFXButton();
    Play(sfxButtonClickedAudio_);
}

void SettingsMenuStateView::OnMusicButtonClicked() {
    if (auto* audio = AudioManager::Instance()) {
        audio->SetIsMusicMuted(!audio->IsMusicMuted());
    }
    SetMusicButton();
    Play(musicButtonClickedAudio_);
}

// Only starts the move-out. The close event waits for OnMovedOut, so the screen is not taken away
// in the middle of its animation.
void SettingsMenuStateView::OnCancelButtonClicked() {
    Play(cancelButtonClickedAudio_);
    if (animator_ != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*animator_, MoveOutAnimationTrigger);
    }
}

void SettingsMenuStateView::OnMovedOut() {
    if (OnCloseSettings.HasListeners()) {
        OnCloseSettings.Invoke();
    }
}

void SettingsMenuStateView::OnAnimationPlayIntroAudio() {
    Play(introAudio_);
}

void SettingsMenuState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<SettingsMenuStateView>(settingsMenuStateView_, [this](SettingsMenuStateView& view) {
        // Assigning closing_ drops the subscription to a view loaded earlier, so one close is
        // passed on once.
        closing_ = view.OnCloseSettings.Add([this]() {
            if (OnCloseSettings.HasListeners()) {
                OnCloseSettings.Invoke();
            }
        });
    });
}

}  // namespace hearts
