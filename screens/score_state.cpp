#include "screens/score_state.h"

#include <algorithm>
#include <utility>

#include "foundation/audio_manager.h"
#include "foundation/composite_format.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/card_commands.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/local_player_controller.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/player_stats_view.h"
#include "screens/tutorial_finger_animation.h"
#include "table/trick_points_animation.h"

namespace hearts {

namespace {

void Play(const AudioClipData& record) {
    if (auto* audio = AudioManager::Instance(); audio != nullptr && !record.audioClips.empty()) {
        audio->Play(record);
    }
}

std::string UpperDirectionName(PassDirection direction) {
    for (const auto& [value, name] : PassDirectionNames) {
        if (value == direction) {
            std::string upper(name);
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return upper;
        }
    }
    return {};
}

void SetActive(platform::GameObject* object, bool active) {
    if (object != nullptr && object->ActiveSelf() != active) {
        object->SetActive(active);
    }
}

}  // namespace

platform::Event<>& ScoreStateView::OnPassClicked() {
    return LocalPlayerPassState::PassButtonClicked;
}

void ScoreStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("pauseButton", pauseButton_);
    reader.Ref("passText", passText_);
    reader.Ref("passButton", passButton_);
    reader.Ref("continueButton", continueButton_);
    reader.Ref("passButtonRectTransform", passButtonRectTransform_);
    reader.Refs("playerStats", playerStats_);
    reader.Ref("animator", animator_);
    reader.Ref("scoreBoards", scoreBoards_);
    reader.Ref("passPanel", passPanel_);
    reader.Ref("heartsBrokenObject", heartsBrokenObject_);
    reader.Ref("moonObject", moonObject_);
    reader.Field("pauseButtonClickedAudio", pauseButtonClickedAudio_);
    reader.Field("passButtonClickedAudio", passButtonClickedAudio_);
    reader.Field("heartsBrokenAudio", heartsBrokenAudio_);
    reader.Field("onPassCardSelectedAudio", onPassCardSelectedAudio_);
    reader.Field("goldenHandNotEnoughAudio", goldenHandNotEnoughAudio_);
    reader.Field("goldenHandOnClickAudio", goldenHandOnClickAudio_);
    reader.Field("goldenHandStartAnimationAudio", goldenHandStartAnimationAudio_);
    reader.Field("goldenHandCardWaveAudio", goldenHandCardWaveAudio_);
    reader.Field("goldenHandReturnToHandAudio", goldenHandReturnToHandAudio_);
    reader.Field("goldenHandEndAudio", goldenHandEndAudio_);
}

std::vector<std::string> ScoreStateView::MissingReferences() const {
    std::vector<std::string> missing;
    const auto require = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    require(pauseButton_, "pauseButton");
    require(passText_, "passText");
    require(passButton_, "passButton");
    require(continueButton_, "continueButton");
    require(passButtonRectTransform_, "passButtonRectTransform");
    require(animator_, "animator");
    require(scoreBoards_, "scoreBoards");
    require(passPanel_, "passPanel");
    require(heartsBrokenObject_, "heartsBrokenObject");
    require(moonObject_, "moonObject");
    if (playerStats_.size() != 4) {
        missing.emplace_back("playerStats");
    }
    for (const PlayerStatsView* panel : playerStats_) {
        if (panel == nullptr) {
            missing.emplace_back("playerStats");
        } else {
            for (const std::string& name : panel->MissingReferences()) {
                missing.push_back("playerStats." + name);
            }
        }
    }
    return missing;
}

std::vector<std::string> ScoreStateView::EndCues() const {
    // The pause menu waits on the button's move-out, the game on the moon
    // shot's end.
    return {"OnPauseButtonMoveOutAnimationEnd", "OnShootTheMoonAnimationComplete"};
}

void ScoreStateView::RegisterCues(platform::CueTable<ScoreStateView>& table) {
    table.Add("ShowRoundEnd", &ScoreStateView::ShowRoundEnd);
    table.Add("ShowGameEnd", &ScoreStateView::ShowGameEnd);
    table.Add("OnPauseButtonMoveOutAnimationEnd",
              &ScoreStateView::OnPauseButtonMoveOutAnimationEnd);
    table.Add("OnAnimationPlayHeartsBrokenAudio",
              &ScoreStateView::OnAnimationPlayHeartsBrokenAudio);
    table.Add("OnShootTheMoonAnimationComplete", &ScoreStateView::OnShootTheMoonAnimationComplete);
    table.Add("SetAnimatorTrigger", &ScoreStateView::SetAnimatorTrigger);
}

PlayerStatsView* ScoreStateView::PlayerStats(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(playerStats_.size())) {
        return nullptr;
    }
    return playerStats_[static_cast<std::size_t>(seat)];
}

HeartsGame* ScoreStateView::Game() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

TrickTakingPointsAnimation* ScoreStateView::FlyOut() const {
    // The fly-out belongs to the table scene, which the view's template
    // cannot name.
    if (auto* object = platform::GameObject::Find("TrickPointsFlyOut")) {
        if (auto* flyOut = object->GetComponent<TrickTakingPointsAnimation>()) {
            return flyOut;
        }
        return object->GetComponentInChildren<TrickTakingPointsAnimation>(true);
    }
    return nullptr;
}

// ---- life cycle ----

void ScoreStateView::Initialize() {
    gameSubscriptions_.Clear();
    // The tutorial's finger points at the pass button without knowing this view.
    TutorialFingerAnimation::SetPassButtonRectTransform(passButtonRectTransform_);
    auto* games = GameInstanceManager::Instance();
    if (games == nullptr) {
        return;
    }
    GameEvents& events = games->GetGameEvents();
    gameSubscriptions_ +=
        events.OnPlayerGameScoreUpdated.Add(this, &ScoreStateView::OnPlayerGameScoreUpdated);
    gameSubscriptions_ +=
        events.OnPlayerRoundScoreReset.Add(this, &ScoreStateView::OnPlayerRoundScoreReset);
    gameSubscriptions_ += events.OnHUDCheck.Add(this, &ScoreStateView::OnHUDCheck);
    gameSubscriptions_ += events.OnPassStateCheck.Add(this, &ScoreStateView::OnPassStateCheck);
    gameSubscriptions_ +=
        events.OnPlayerSwitchToPlay.Add(this, &ScoreStateView::OnPlayerSwitchToPlay);
    gameSubscriptions_ += events.OnCardPlayed.Add(this, &ScoreStateView::OnCardPlayed);
    gameSubscriptions_ += events.OnHeartsBroken.Add(this, &ScoreStateView::OnHeartsBroken);
    gameSubscriptions_ += events.OnShootTheMoon.Add(this, &ScoreStateView::OnShootTheMoon);
    gameSubscriptions_ +=
        events.OnGoldenHandWasUsed.Add(this, &ScoreStateView::OnGoldenHandWasUsed);
    gameSubscriptions_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &ScoreStateView::OnRoundEnd);
    gameSubscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &ScoreStateView::OnGameEnd);
    gameSubscriptions_ += LocalPlayerPassState::OnPassCardsSelected.Add(
        [this](int count) { UpdatePassSelection(count); });
    ApplyDisplay();
}

void ScoreStateView::Uninitialize() {
    gameSubscriptions_.Clear();
    buttons_.Clear();
    flyOutSubscriptions_.Clear();
    moonFinished_.Reset();
}

void ScoreStateView::OnEnter() {
    buttons_.Clear();
    if (pauseButton_ != nullptr) {
        buttons_ += pauseButton_->AddClickListener([this]() { OnPauseClicked(); });
    }
    if (passButton_ != nullptr) {
        buttons_ += passButton_->AddClickListener([this]() { OnPassButtonClicked(); });
    }
    if (continueButton_ != nullptr) {
        buttons_ += continueButton_->AddClickListener([this]() { OnContinueClicked(); });
    }
    flyOutSubscriptions_.Clear();
    if (auto* flyOut = FlyOut()) {
        flyOut->Initialize();
        flyOutSubscriptions_ += flyOut->SetPlayerRoundScore.Add([this](int seat, int, int total) {
            if (auto* panel = PlayerStats(seat)) {
                panel->SetPlayerRoundScore(total, false);
            }
        });
        flyOutSubscriptions_ +=
            flyOut->IncrementPlayerRoundScore.Add([this](int seat, int, int total) {
                if (auto* panel = PlayerStats(seat)) {
                    panel->IncrementPlayerRoundScore(total, false);
                }
            });
    }
    if (HeartsGame* game = Game(); game != nullptr && game->PassThisRound()) {
        UpdatePassSelection(0);
    }
    ApplyDisplay();
}

void ScoreStateView::OnExit() {
    buttons_.Clear();
    flyOutSubscriptions_.Clear();
    if (auto* flyOut = FlyOut()) {
        flyOut->Uninitialize();
    }
}

// ---- display ----

bool ScoreStateView::GetAnimatorBool(const char* name) const {
    const auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void ScoreStateView::OnEnable() {
    if (animator_ != nullptr) {
        for (const auto& [name, value] : bools_) {
            animator_->SetBool(name, value);
        }
    }
    ApplyDisplay();
}

void ScoreStateView::SetAnimatorBool(const std::string& name, bool value) {
    bools_[name] = value;
    if (animator_ != nullptr) {
        animator_->SetBool(name, value);
    }
    ApplyDisplay();
}

void ScoreStateView::SetAnimatorTrigger(std::string name) {
    if (animator_ != nullptr) {
        animator_->ResetTrigger(name);
        animator_->SetTrigger(name);
    }
}

void ScoreStateView::ApplyDisplay() {
    SetActive(scoreBoards_, GetAnimatorBool(scoreBoardsAnimatorBool));
    SetActive(passPanel_, GetAnimatorBool(passAnimatorBool));
    HeartsGame* game = Game();
    const bool passing = game == nullptr || game->PassThisRound();
    if (passButton_ != nullptr) {
        SetActive(&passButton_->GetGameObject(), passing);
    }
    // A round without passing asks for its continue only where it offers
    // the Golden Hand instead.
    if (continueButton_ != nullptr) {
        SetActive(&continueButton_->GetGameObject(),
                  !passing && GetAnimatorBool(goldHandEnableUIAnimatorBool));
    }
    // The button leaves with its move-out clip; it only comes back here.
    if (pauseButton_ != nullptr && GetAnimatorBool(pauseButtonAnimatorBool)) {
        SetActive(&pauseButton_->GetGameObject(), true);
    }
}

void ScoreStateView::AnimatePauseButtonMoveIn(bool show, std::function<void()> onMovedOut) {
    if (animator_ == nullptr || GetAnimatorBool(pauseButtonAnimatorBool) == show) {
        return;
    }
    if (!show && onMovedOut) {
        OnPauseButtonMoveOut.push_back(std::move(onMovedOut));
    }
    SetAnimatorBool(pauseButtonAnimatorBool, show);
}

void ScoreStateView::UpdatePassSelection(int selectedCount) {
    Play(onPassCardSelectedAudio_);
    HeartsGame* game = Game();
    const int passCount =
        game != nullptr && game->Rules() != nullptr ? game->Rules()->PassCardCount() : 3;
    const bool ready = selectedCount == passCount;
    if (passButton_ != nullptr) {
        passButton_->SetInteractable(ready);
    }
    if (passText_ != nullptr) {
        const PassDirection direction =
            game != nullptr ? game->CurrentPassDirection() : PassDirection::Left;
        passText_->SetText(FormatComposite(passButtonText, UpperDirectionName(direction),
                                           selectedCount, passCount));
        const float brightness = ready ? passButtonEnabledBrightness : passButtonDisabledBrightness;
        passText_->SetColor(glm::vec4(brightness));
    }
}

// ---- game events ----

void ScoreStateView::OnHUDCheck(bool showHUD, bool showPause) {
    AnimatePauseButtonMoveIn(showPause);
    SetAnimatorBool(scoreBoardsAnimatorBool, showHUD);
}

void ScoreStateView::OnPassStateCheck(bool showPass, bool showGoldenHand, bool showPause) {
    AnimatePauseButtonMoveIn(showPause);
    if (showPass) {
        UpdatePassSelection(0);
        if (animator_ != nullptr) {
            animator_->ResetTrigger(finishGoldHandAnimatorTrigger);
        }
        SetAnimatorBool(passAnimatorBool, true);
    } else {
        SetAnimatorBool(passAnimatorBool, false);
    }
    SetAnimatorBool(goldHandEnableUIAnimatorBool, showGoldenHand);
}

void ScoreStateView::OnPlayerGameScoreUpdated(int seat, int, int total) {
    if (auto* panel = PlayerStats(seat)) {
        panel->SetPlayerGameScore(total);
    }
}

void ScoreStateView::OnPlayerRoundScoreReset(int seat, int points) {
    if (auto* panel = PlayerStats(seat)) {
        panel->SetPlayerRoundScore(points, true);
    }
}

void ScoreStateView::OnHeartsBroken(int) {
    SetAnimatorTrigger(heartsBrokenAnimatorTrigger);
}

void ScoreStateView::OnShootTheMoon(int winner, int) {
    shootTheMoonWinner_ = winner;
    if (HeartsGame* game = Game()) {
        game->AddAnimation(shootTheMoonAnimationID);
    }
    SetAnimatorTrigger(shootTheMoonAnimatorTrigger);
}

void ScoreStateView::OnGoldenHandWasUsed() {
    SetAnimatorBool(useGoldHandAnimatorBool, false);
    SetAnimatorTrigger(finishGoldHandAnimatorTrigger);
}

void ScoreStateView::OnPlayerSwitchToPlay() {}

void ScoreStateView::OnCardPlayed(const PlayCardCommand&, bool) {
    if (HeartsGame* game = Game(); game != nullptr && !game->IsPlayersTurn()) {
        SetAnimatorBool(showUndoFlyoutBool, false);
    }
}

void ScoreStateView::OnRoundEnd(const void*, const RoundEndEventArgs&) {
    SetAnimatorBool(enableUndoUIBool, false);
    if (animator_ != nullptr) {
        animator_->ResetTrigger(heartsBrokenAnimatorTrigger);
        animator_->ResetTrigger(shootTheMoonAnimatorTrigger);
    }
}

void ScoreStateView::OnGameEnd(const void*, const GameEndEventArgs& args) {
    if (args.Placement != GameEndEventArgs::ForfeitPlacement) {
        SetAnimatorBool(enableUndoUIBool, false);
    }
}

// ---- buttons ----

void ScoreStateView::OnPauseClicked() {
    Play(pauseButtonClickedAudio_);
    AnimatePauseButtonMoveIn(false, [this]() {
        if (OnPauseMenuClicked.HasListeners()) {
            OnPauseMenuClicked.Invoke();
        }
    });
    SetAnimatorBool(scoreBoardsAnimatorBool, false);
    SetAnimatorBool(enableUndoUIBool, false);
}

bool ScoreStateView::GoldenHandMustBeUsedFirst() const {
    return false;
}

void ScoreStateView::OnPassButtonClicked() {
    if (GoldenHandMustBeUsedFirst()) {
        return;
    }
    Play(passButtonClickedAudio_);
    OnPassClicked().Invoke();
    SetAnimatorBool(goldHandEnableUIAnimatorBool, false);
    SetAnimatorBool(passAnimatorBool, false);
}

void ScoreStateView::OnContinueClicked() {
    if (auto* games = GameInstanceManager::Instance()) {
        GameEvents& events = games->GetGameEvents();
        if (events.OnContinueNonPassingRound.HasListeners()) {
            events.OnContinueNonPassingRound.Invoke();
        }
    }
    SetAnimatorBool(goldHandEnableUIAnimatorBool, false);
    SetAnimatorBool(passAnimatorBool, false);
}

// ---- cues ----

void ScoreStateView::ShowRoundEnd() {
    if (OnShowRoundEnd.HasListeners()) {
        OnShowRoundEnd.Invoke();
    }
}

void ScoreStateView::ShowGameEnd() {
    if (OnShowGameEnd.HasListeners()) {
        OnShowGameEnd.Invoke();
    }
}

void ScoreStateView::OnPauseButtonMoveOutAnimationEnd() {
    if (pauseButton_ != nullptr && !GetAnimatorBool(pauseButtonAnimatorBool)) {
        SetActive(&pauseButton_->GetGameObject(), false);
    }
    // Run once, then cleared: a later move-out raises nothing by itself.
    std::vector<std::function<void()>> callbacks;
    std::swap(callbacks, OnPauseButtonMoveOut);
    for (const auto& callback : callbacks) {
        callback();
    }
}

void ScoreStateView::OnAnimationPlayHeartsBrokenAudio() {
    Play(heartsBrokenAudio_);
}

void ScoreStateView::OnShootTheMoonAnimationComplete() {
    TrickTakingPointsAnimation* flyOut = FlyOut();
    if (flyOut == nullptr) {
        // Nothing to fly: the game must not wait for a flight that never starts.
        if (HeartsGame* game = Game()) {
            game->RemoveAnimation(shootTheMoonAnimationID);
        }
        return;
    }
    moonFinished_ = flyOut->OnShootTheMoonAnimationFinished.Add([this]() {
        moonFinished_.Reset();
        if (HeartsGame* game = Game()) {
            game->RemoveAnimation(shootTheMoonAnimationID);
        }
    });
    flyOut->DoShootTheMoonStartAnimation(shootTheMoonWinner_);
}

// ---- state ----

void ScoreState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<ScoreStateView>(scoreStateView_, [this](ScoreStateView& view) {
        viewEvents_.Clear();
        viewEvents_ += view.OnShowRoundEnd.Add([this]() {
            if (OnShowRoundEnd.HasListeners()) {
                OnShowRoundEnd.Invoke();
            }
        });
        viewEvents_ += view.OnShowGameEnd.Add([this]() {
            if (OnShowGameEnd.HasListeners()) {
                OnShowGameEnd.Invoke();
            }
        });
        viewEvents_ += view.OnPauseMenuClicked.Add([this]() {
            if (OnPauseMenuClicked.HasListeners()) {
                OnPauseMenuClicked.Invoke();
            }
        });
        viewEvents_ += view.OnStoreClicked.Add([this](const std::string& item) {
            if (OnStoreClicked.HasListeners()) {
                OnStoreClicked.Invoke(item);
            }
        });
    });
}

}  // namespace hearts
