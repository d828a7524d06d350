/*
 * Links the pause menu's buttons and animation cues to the audio settings, the running game and
 * the screen flow. OnEnter wires the buttons; OnEnabled moves the menu in, turns table input off
 * and registers an animation name with the game; OnDisabled and OnExit undo these steps. Cancel
 * only starts the move-out, and the close event follows later from the PopPauseMenuState cue. Exit
 * posts the forfeit result and raises OnExitGame at once. PauseMenuState passes both events on
 * and, after a close, asks for a new HUD check.
 */
#include "screens/pause_menu_screen.h"

#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "foundation/quality_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_game.h"
#include "game/player_pawn.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_sprite.h"
#include "table/level_info.h"
#include "table/local_hand.h"
#include "table/touch_input_manager.h"

namespace hearts {

using view_helpers::Play;

namespace {

// Gives null both without an instance manager and without a current game, so callers test one
// pointer only.
HeartsGame* CurrentGame() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

// Leaves the sprite as it was when the field is absent or its path is empty; a sprite still null
// is then named by MissingReferences.
void LoadSprite(platform::FieldReader& reader, const char* name,
                std::shared_ptr<const platform::Sprite>& sprite) {
    std::string path;
    if (reader.Field(name, path) && !path.empty()) {
        sprite = platform::Sprite::Load(path);
    }
}

}  // namespace

void PauseMenuStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("exitButton", exitButton_);
    reader.Ref("cancelButton", cancelButton_);
    reader.Ref("backgroundButton", backgroundButton_);
    reader.Ref("sfxButton", sfxButton_);
    reader.Ref("sfxImage", sfxImage_);
    LoadSprite(reader, "sfxOnSprite", sfxOnSprite_);
    LoadSprite(reader, "sfxOffSprite", sfxOffSprite_);
    reader.Ref("musicButton", musicButton_);
    reader.Ref("musicImage", musicImage_);
    LoadSprite(reader, "musicOnSprite", musicOnSprite_);
    LoadSprite(reader, "musicOffSprite", musicOffSprite_);
    reader.Field("exitButtonClickedAudio", exitButtonClickedAudio_);
    reader.Field("cancelButtonClickedAudio", cancelButtonClickedAudio_);
    reader.Field("sfxButtonClickedAudio", sfxButtonClickedAudio_);
    reader.Field("musicButtonClickedAudio", musicButtonClickedAudio_);
    reader.Field("introAudio", introAudio_);
    reader.Field("outroAudio", outroAudio_);
}

// Reports unset references under the same names that LoadFields reads, so the two lists must
// change together. The audio clips are not checked here.
std::vector<std::string> PauseMenuStateView::MissingReferences() const {
    std::vector<std::string> missing;
    auto require = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    require(animator_, "animator");
    require(exitButton_, "exitButton");
    require(cancelButton_, "cancelButton");
    require(backgroundButton_, "backgroundButton");
    require(sfxButton_, "sfxButton");
    require(sfxImage_, "sfxImage");
    require(sfxOnSprite_.get(), "sfxOnSprite");
    require(sfxOffSprite_.get(), "sfxOffSprite");
    require(musicButton_, "musicButton");
    require(musicImage_, "musicImage");
    require(musicOnSprite_.get(), "musicOnSprite");
    require(musicOffSprite_.get(), "musicOffSprite");
    return missing;
}

// The strings are what the animation side calls, so renaming a method must not change them.
// "PopPauseMenuState" is also returned by EndCues and has to match it.
void PauseMenuStateView::RegisterCues(platform::CueTable<PauseMenuStateView>& table) {
    table.Add("PopPauseMenuState", &PauseMenuStateView::PopPauseMenuState);
    table.Add("OnAnimationPlayIntroAudio", &PauseMenuStateView::OnAnimationPlayIntroAudio);
    table.Add("OnAnimationPlayOutroAudio", &PauseMenuStateView::OnAnimationPlayOutroAudio);
}

// Reads the remembered reference without searching the level for it, unlike FindTouchInputManager,
// so it can be null while a dispatcher exists.
TouchInputManager* PauseMenuStateView::KnownTouchInputManager() const {
    return touchInputManager_.Get();
}

void PauseMenuStateView::Initialize() {
    // The handler captures this, so the subscription is kept in touchAnnounced_ and dropped in
    // Uninitialize. A later announcement replaces the manager remembered from an earlier one.
    touchAnnounced_ = TouchInputManager::OnTouchInputManagerInitialized().Add(
        [this](TouchInputManager& manager) { touchInputManager_ = &manager; });
}

void PauseMenuStateView::Uninitialize() {
    touchAnnounced_.Reset();
    buttons_.Clear();
}

void PauseMenuStateView::OnEnter() {
    // Each entry begins unforfeited; without this, Cancel and Exit would stay dead after an
    // earlier forfeit.
    forfeited_ = false;
    // Removes listeners left from an earlier entry, so that one click does not run its handler
    // twice.
    buttons_.Clear();
    // A press on the background counts as Cancel, with the same sound and the same move-out.
    for (platform::Button* button : {cancelButton_, backgroundButton_}) {
        if (button != nullptr) {
            buttons_ += button->AddClickListener([this]() { OnCancelButtonClicked(); });
        }
    }
    if (exitButton_ != nullptr) {
        buttons_ += exitButton_->AddClickListener([this]() { OnExitButtonClicked(); });
    }
    if (sfxButton_ != nullptr) {
        buttons_ += sfxButton_->AddClickListener([this]() { OnSFXButtonClicked(); });
    }
    if (musicButton_ != nullptr) {
        buttons_ += musicButton_->AddClickListener([this]() { OnMusicButtonClicked(); });
    }
    // The mute settings may have changed since the menu last showed, so the icons are read afresh.
    UpdateSprites();
    // OnExit passes true again, whatever the setting was before the menu opened.
    if (auto* quality = QualityManager::Instance()) {
        quality->DisableSleepTimeout(false);
    }
}

// The view keeps no mute flag of its own: AudioManager holds the state and the icons are derived
// from it. Call this after each change, or the icons go stale.
void PauseMenuStateView::UpdateSprites() {
    auto* audio = AudioManager::Instance();
    if (audio == nullptr) {
        return;
    }
    if (sfxImage_ != nullptr) {
        sfxImage_->SetSprite(audio->IsSFXMuted() ? sfxOffSprite_ : sfxOnSprite_);
    }
    if (musicImage_ != nullptr) {
        musicImage_->SetSprite(audio->IsMusicMuted() ? musicOffSprite_ : musicOnSprite_);
    }
}

// The table's dispatcher announces itself when its scene loads, which may be
// before this view exists; the human's hand, which it serves, knows it too.
TouchInputManager* PauseMenuStateView::FindTouchInputManager() {
    if (touchInputManager_.Get() == nullptr) {
        auto* games = GameInstanceManager::Instance();
        LevelInfo* level = games != nullptr ? games->GetLevelInfo() : nullptr;
        // The first player is taken as the human. The cast yields null for another kind of hand,
        // and then the reference stays null and the caller skips the input switch.
        if (level != nullptr && !level->Players().empty() && level->Players()[0] != nullptr) {
            if (auto* hand = dynamic_cast<LocalHand*>(level->Players()[0]->HandContainer())) {
                touchInputManager_ = hand->TouchInputManger();
            }
        }
    }
    return touchInputManager_.Get();
}

void PauseMenuStateView::OnEnabled() {
    if (animator_ != nullptr) {
        animator_->SetBool(moveInAnimatorBool, true);
    }
    // The lookup also stores what it finds, and OnDisabled depends on that to turn the same input
    // back on.
    if (auto* touch = FindTouchInputManager()) {
        touch->SetInputEnabled(false);
    }
    // The game tracks the menu under this name, so OnDisabled has to remove exactly the same one.
    if (HeartsGame* game = CurrentGame()) {
        game->AddAnimation(pauseMenuAnimation);
    }
}

void PauseMenuStateView::OnDisabled() {
    // Uses the remembered reference and does not search: a manager that OnEnabled never found was
    // never switched off, and a destroyed table needs no restoring.
    if (auto* touch = touchInputManager_.Get()) {
        touch->SetInputEnabled(true);
    }
    if (HeartsGame* game = CurrentGame()) {
        game->RemoveAnimation(pauseMenuAnimation);
    }
}

void PauseMenuStateView::OnExit() {
    if (auto* quality = QualityManager::Instance()) {
        quality->DisableSleepTimeout(true);
    }
    buttons_.Clear();
}

void PauseMenuStateView::OnCancelButtonClicked() {
    // After a forfeit the menu must not slide away, since the exit is already under way.
    if (forfeited_) {
        return;
    }
    Play(cancelButtonClickedAudio_);
    // Only starts the move-out. The menu counts as closed when the animation reaches its
    // PopPauseMenuState cue.
    if (animator_ != nullptr) {
        animator_->SetBool(moveInAnimatorBool, false);
    }
}

void PauseMenuStateView::OnSFXButtonClicked() {
    if (auto* audio = AudioManager::Instance()) {
        audio->SetIsSFXMuted(!audio->IsSFXMuted());
    }
    UpdateSprites();
    // After the switch, so that the click is heard when effects come back.
    Play(sfxButtonClickedAudio_);
}

void PauseMenuStateView::OnMusicButtonClicked() {
    if (auto* audio = AudioManager::Instance()) {
        audio->SetIsMusicMuted(!audio->IsMusicMuted());
    }
    // Follows the switch, because the icon is chosen from the manager's new state and not from the
    // click.
    UpdateSprites();
    Play(musicButtonClickedAudio_);
}

void PauseMenuStateView::OnExitButtonClicked() {
    if (forfeited_) {
        return;
    }
    // Set before anything is posted, so that a press arriving while listeners run is already
    // ignored.
    forfeited_ = true;
    Play(exitButtonClickedAudio_);
    if (HeartsGame* game = CurrentGame()) {
        // Carries the scores as they stand at the moment of the press, with the forfeit placement
        // in place of an earned one. The record lives only in this block, so a listener must copy
        // what it wants to keep.
        const GameEndEventArgs args(game->GetPlayerRoundPoints(), game->GetPlayerGamePoints(),
                                    GameEndEventArgs::ForfeitPlacement);
        NotificationManager::PostEventNotification(&NotificationManager::GameEndEvent(), this,
                                                   &args);
    }
    // Outside the game check on purpose: the player can leave even when no game is current.
    if (OnExitGame.HasListeners()) {
        OnExitGame.Invoke();
    }
}

// Called by the cue at the end of the move-out, never directly by a button.
void PauseMenuStateView::PopPauseMenuState() {
    if (OnClosePauseMenu.HasListeners()) {
        OnClosePauseMenu.Invoke();
    }
}

void PauseMenuStateView::OnAnimationPlayIntroAudio() {
    Play(introAudio_);
}

void PauseMenuStateView::OnAnimationPlayOutroAudio() {
    Play(outroAudio_);
}

void PauseMenuState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<PauseMenuStateView>(pauseMenuStateView_, [this](PauseMenuStateView& view) {
        // A repeated load would otherwise relay each view event twice.
        viewEvents_.Clear();
        viewEvents_ += view.OnExitGame.Add([this]() {
            if (OnExitGame.HasListeners()) {
                OnExitGame.Invoke();
            }
        });
        viewEvents_ += view.OnClosePauseMenu.Add([this]() {
            if (OnClosePauseMenu.HasListeners()) {
                OnClosePauseMenu.Invoke();
            }
            // Runs after the outer listeners have handled the close, so both answers reflect the
            // game as they left it. It needs a current game to ask and at least one listener to
            // tell.
            HeartsGame* game = CurrentGame();
            auto* games = GameInstanceManager::Instance();
            if (game != nullptr && games != nullptr &&
                games->GetGameEvents().OnHUDCheck.HasListeners()) {
                games->GetGameEvents().OnHUDCheck.Invoke(game->ShouldShowHUDUI(false),
                                                         game->ShouldShowPauseUI(false));
            }
        });
    });
}

}  // namespace hearts
