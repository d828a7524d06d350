/*
 * Drives the in-game HUD: score panels, pass controls, pause button and the Golden Hand and undo
 * power-ups. Game events and clicks change named booleans, which are remembered in bools_, sent to
 * the animator and turned by ApplyDisplay() into shown or hidden objects. A power-up use waits for
 * both an animation cue and the inventory's answer, and whichever comes second carries it out.
 * Links to game events last from Initialize() to Uninitialize(), those to buttons and the points
 * fly-out from OnEnter() to OnExit(). ScoreState relays the view's events.
 */
#include "screens/score_state.h"

#include <algorithm>
#include <utility>

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "foundation/audio_manager.h"
#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/local_player_controller.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "game/powerup_commands.h"
#include "meta/player_records.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/player_stats_view.h"
#include "screens/tutorial_finger_animation.h"
#include "services/analytics_manager.h"
#include "table/card_animation.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"
#include "table/transition_factory.h"
#include "table/trick_points_animation.h"

namespace hearts {

using view_helpers::Play;

namespace {

// Finds the direction's name in the shared table and returns it in capitals, so a name spelled
// Left becomes LEFT. A direction that is not in the table gives an empty string.
std::string UpperDirectionName(PassDirection direction) {
    for (const auto& [value, name] : PassDirectionNames) {
        if (value == direction) {
            std::string upper(name);
            // The lambda takes an unsigned char because std::toupper is undefined for negative
            // values, which a plain char can hold.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return upper;
        }
    }
    return {};
}

// Calls SetActive only on a real change. ApplyDisplay() goes through here on every frame, so
// without the test each object would be switched again and again. Null objects are passed over,
// which lets callers hand in optional references directly.
void SetActiveIfChanged(platform::GameObject* object, bool active) {
    if (object != nullptr && object->ActiveSelf() != active) {
        object->SetActive(active);
    }
}

}  // namespace

// The event belongs to LocalPlayerPassState and is shared by all views, so a listener added
// through this view stays on it after the view is gone unless it is removed.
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
    reader.Ref("goldenHandButton", goldenHandButton_);
    reader.Ref("goldenHandButtonText", goldenHandButtonText_);
    reader.Ref("goldenHandCountText", goldenHandCountText_);
    reader.Ref("goldenHandPlusText", goldenHandPlusText_);
    reader.Ref("undoButton", undoButton_);
    reader.Ref("undoFlyout", undoFlyout_);
    reader.Ref("undoBackground", undoBackground_);
    reader.Ref("undoFlyoutText", undoFlyoutText_);
    reader.Ref("undoCountText", undoCountText_);
    reader.Ref("undoPlusText", undoPlusText_);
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
    // Takes a const void* so that one helper can test references of different types.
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
    require(goldenHandButton_, "goldenHandButton");
    require(goldenHandButtonText_, "goldenHandButtonText");
    require(goldenHandCountText_, "goldenHandCountText");
    require(goldenHandPlusText_, "goldenHandPlusText");
    require(undoButton_, "undoButton");
    require(undoFlyout_, "undoFlyout");
    require(undoBackground_, "undoBackground");
    require(undoFlyoutText_, "undoFlyoutText");
    require(undoCountText_, "undoCountText");
    require(undoPlusText_, "undoPlusText");
    // A wrong length adds the name once, and each null entry below adds it again. A list of three
    // panels with one null therefore reports playerStats twice.
    if (playerStats_.size() != 4) {
        missing.emplace_back("playerStats");
    }
    for (const PlayerStatsView* panel : playerStats_) {
        if (panel == nullptr) {
            missing.emplace_back("playerStats");
        } else {
            for (const std::string& name : panel->MissingReferences()) {
                // Prefixes the panel's own missing names, so a panel lacking a field called x is
                // listed as playerStats.x. The seat is not part of the text.
                missing.push_back("playerStats." + name);
            }
        }
    }
    return missing;
}

std::vector<std::string> ScoreStateView::EndCues() const {
    // The pause menu waits on the button's move-out, the game on the moon
    // shot's end.
    return {"OnPauseButtonMoveOutAnimationEnd",
            "OnShootTheMoonAnimationComplete",
            "SendHandToGoldenHandContainer",
            "StartCardWave",
            "AnimateNextCardInWave",
            "ReturnGoldenHandToPlayerHandContainer",
            "OnGoldenHandEnd",
            "OnUndoMoveTrigger",
            "OnUndoActivatedAnimationEnd"};
}

// The strings are how clips address these methods, so renaming a method is harmless but changing a
// string cuts off the clips that use it. Names returned by EndCues() must also appear here.
void ScoreStateView::RegisterCues(platform::CueTable<ScoreStateView>& table) {
    table.Add("ShowRoundEnd", &ScoreStateView::ShowRoundEnd);
    table.Add("ShowGameEnd", &ScoreStateView::ShowGameEnd);
    table.Add("OnPauseButtonMoveOutAnimationEnd",
              &ScoreStateView::OnPauseButtonMoveOutAnimationEnd);
    table.Add("OnAnimationPlayHeartsBrokenAudio",
              &ScoreStateView::OnAnimationPlayHeartsBrokenAudio);
    table.Add("OnShootTheMoonAnimationComplete", &ScoreStateView::OnShootTheMoonAnimationComplete);
    // This handler takes a string, the trigger to fire, where the other cues in this table take
    // nothing.
    table.Add("SetAnimatorTrigger", &ScoreStateView::SetAnimatorTrigger);
    table.Add("OnGoldenHandMoveIn", &ScoreStateView::OnGoldenHandMoveIn);
    table.Add("OnGoldenHandMoveInFinished", &ScoreStateView::OnGoldenHandMoveInFinished);
    table.Add("OnGoldenHandLogoFinishedMoveIn", &ScoreStateView::OnGoldenHandLogoFinishedMoveIn);
    table.Add("SendHandToGoldenHandContainer", &ScoreStateView::SendHandToGoldenHandContainer);
    table.Add("StartCardWave", &ScoreStateView::StartCardWave);
    table.Add("AnimateNextCardInWave", &ScoreStateView::AnimateNextCardInWave);
    table.Add("ReturnGoldenHandToPlayerHandContainer",
              &ScoreStateView::ReturnGoldenHandToPlayerHandContainer);
    table.Add("OnGoldenHandEnd", &ScoreStateView::OnGoldenHandEnd);
    table.Add("OnUndoMoveTrigger", &ScoreStateView::OnUndoMoveTrigger);
    table.Add("OnUndoActivatedAnimationEnd", &ScoreStateView::OnUndoActivatedAnimationEnd);
}

// Gives null for a seat outside the list instead of indexing past it, and an entry can itself be
// null, so callers test the result before use.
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
        // Tries the named object first and then its children. The search is made afresh on each
        // call and nothing is cached, so the result can differ between calls and callers must
        // allow for null.
        if (auto* flyOut = object->GetComponent<TrickTakingPointsAnimation>()) {
            return flyOut;
        }
        return object->GetComponentInChildren<TrickTakingPointsAnimation>(true);
    }
    return nullptr;
}

// ---- life cycle ----

void ScoreStateView::Initialize() {
    // Starting from an empty set keeps a repeated Initialize() from handling each event twice.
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
    // This event is static and outlives the view, while the lambda captures this. The subscription
    // has to be cleared in Uninitialize() before the view goes away.
    gameSubscriptions_ += LocalPlayerPassState::OnPassCardsSelected.Add(
        [this](int count) { UpdatePassSelection(count); });
    // These two events carry the answers to UseItem(): a negative change confirms a use and a
    // refusal takes it back. Without a backend the rest of the HUD is still set up.
    if (auto* backend = BackendManager::Instance()) {
        gameSubscriptions_ +=
            backend->Events().OnInventoryUpdated.Add(this, &ScoreStateView::OnInventoryUpdated);
        if (PlayFabInventory* inventory = backend->Inventory()) {
            gameSubscriptions_ +=
                inventory->OnUseItemRefused.Add(this, &ScoreStateView::OnUseItemRefused);
        }
    }
    // Reads the counts once now, since an inventory update raised before the subscription above
    // would not have been heard.
    UpdateGoldenHandButtonTexts(OwnedCount(GoldenHandItem));
    UpdateUndoButtonTexts(OwnedCount(UndoItem));
    ApplyDisplay();
}

// Also drops the two one-shot links, moonFinished_ and containerMove_. Their callbacks capture
// this, and a flight or card move may still be running.
void ScoreStateView::Uninitialize() {
    gameSubscriptions_.Clear();
    buttons_.Clear();
    flyOutSubscriptions_.Clear();
    moonFinished_.Reset();
    containerMove_.Reset();
}

void ScoreStateView::OnEnter() {
    // Entering again must not add a second set of handlers. Two on the undo button would open the
    // flyout and close it in the same press.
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
    if (goldenHandButton_ != nullptr) {
        buttons_ += goldenHandButton_->AddClickListener([this]() { OnGoldenHandClicked(); });
    }
    if (undoButton_ != nullptr) {
        buttons_ += undoButton_->AddClickListener([this]() { OnUndoClicked(); });
    }
    if (undoFlyout_ != nullptr) {
        buttons_ += undoFlyout_->AddClickListener([this]() { OnUndoFlyoutClicked(); });
    }
    if (undoBackground_ != nullptr) {
        // A press here only closes the flyout. ApplyDisplay() shows this object and the flyout
        // under the same condition.
        buttons_ += undoBackground_->AddClickListener(
            [this]() { SetAnimatorBool(showUndoFlyoutBool, false); });
    }
    flyOutSubscriptions_.Clear();
    if (auto* flyOut = FlyOut()) {
        // Paired with the Uninitialize() call in OnExit(), so the fly-out is set up for as long as
        // this view is entered.
        flyOut->Initialize();
        // Both fly-out handlers ignore the second argument and give the panel the running total.
        // The panels thus follow the fly-out's figures as the points arrive.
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
    // Entering during a passing round starts from no cards selected, which locks the pass button
    // and puts 0 in its text.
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
    // Looks the name up with find() so that asking about a bool nobody has set yet gives false and
    // adds no entry to the map.
    const auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// Sends the remembered bools to the animator again, so that its parameters agree with bools_ after
// the view has been disabled. Triggers are not remembered and so are not repeated.
void ScoreStateView::OnEnable() {
    if (animator_ != nullptr) {
        for (const auto& [name, value] : bools_) {
            animator_->SetBool(name, value);
        }
    }
    ApplyDisplay();
}

// The one place that writes bools_. The value is stored before the animator is consulted, so it
// holds even with no animator, and the display is brought up to date at once instead of on the
// next frame.
void ScoreStateView::SetAnimatorBool(const std::string& name, bool value) {
    bools_[name] = value;
    if (animator_ != nullptr) {
        animator_->SetBool(name, value);
    }
    ApplyDisplay();
}

void ScoreStateView::SetAnimatorTrigger(std::string name) {
    if (animator_ != nullptr) {
        // Clears a request that no transition has used yet, so that the new one starts from a
        // known state.
        animator_->ResetTrigger(name);
        animator_->SetTrigger(name);
    }
}

// Works out what is visible from bools_, the game and the waiting pause callbacks, and keeps
// nothing of its own. Calling it twice gives the same result, so any handler may call it after a
// change.
void ScoreStateView::ApplyDisplay() {
    SetActiveIfChanged(scoreBoards_, GetAnimatorBool(scoreBoardsAnimatorBool));
    SetActiveIfChanged(passPanel_, GetAnimatorBool(passAnimatorBool));
    HeartsGame* game = Game();
    // With no game the round counts as a passing one, so the pass button is active and the
    // continue button is not.
    const bool passing = game == nullptr || game->PassThisRound();
    if (passButton_ != nullptr) {
        SetActiveIfChanged(&passButton_->GetGameObject(), passing);
    }
    // A round without passing asks for its continue only where it offers
    // the Golden Hand instead.
    if (continueButton_ != nullptr) {
        SetActiveIfChanged(&continueButton_->GetGameObject(),
                           !passing && GetAnimatorBool(goldHandEnableUIAnimatorBool));
    }
    if (goldenHandButton_ != nullptr) {
        SetActiveIfChanged(&goldenHandButton_->GetGameObject(),
                           GetAnimatorBool(goldHandEnableUIAnimatorBool));
    }
    const bool undoShown = GetAnimatorBool(enableUndoUIBool);
    if (undoButton_ != nullptr) {
        SetActiveIfChanged(&undoButton_->GetGameObject(), undoShown);
    }
    // Needs both bools, so switching the undo controls off hides the flyout as well, whatever its
    // own bool says.
    const bool flyoutShown = undoShown && GetAnimatorBool(showUndoFlyoutBool);
    if (undoFlyout_ != nullptr) {
        SetActiveIfChanged(&undoFlyout_->GetGameObject(), flyoutShown);
    }
    if (undoBackground_ != nullptr) {
        SetActiveIfChanged(&undoBackground_->GetGameObject(), flyoutShown);
    }
    // A press leaves the button up until its move-out clip has played.
    if (pauseButton_ != nullptr) {
        // The second half keeps the button alive while callbacks wait. Deactivating it at once
        // would cut off the clip whose end cue runs them.
        SetActiveIfChanged(
            &pauseButton_->GetGameObject(),
            GetAnimatorBool(pauseButtonAnimatorBool) || !OnPauseButtonMoveOut.empty());
        if (OnPauseButtonMoveOut.empty()) {
            // Puts the scale back to full size whenever no move-out is waiting, so a scale left
            // over from a clip does not stay on the button.
            pauseButton_->GetTransform().SetLocalScale(glm::vec3(1.0f));
        }
    }
}

// Runs each frame because the answer also depends on the game: PassThisRound() can change without
// any call to SetAnimatorBool().
void ScoreStateView::Update(float) {
    ApplyDisplay();
}

// Does nothing if the button is already in the wanted state or there is no animator; a callback
// given in that case is neither stored nor run. Otherwise a callback is kept only when hiding, and
// runs from the move-out cue.
void ScoreStateView::AnimatePauseButtonMoveIn(bool show, std::function<void()> onMovedOut) {
    if (animator_ == nullptr || GetAnimatorBool(pauseButtonAnimatorBool) == show) {
        return;
    }
    if (!show && onMovedOut) {
        // Must be stored before the bool changes. SetAnimatorBool() calls ApplyDisplay(), which
        // would find an empty list and deactivate the button before its clip had played.
        OnPauseButtonMoveOut.push_back(std::move(onMovedOut));
    }
    SetAnimatorBool(pauseButtonAnimatorBool, show);
}

// Called with the number of cards now selected. It is also called with 0 to put the pass controls
// back to their starting state.
void ScoreStateView::UpdatePassSelection(int selectedCount) {
    Play(onPassCardSelectedAudio_);
    HeartsGame* game = Game();
    // Without a game or its rules the count falls back to 3, and further down the direction falls
    // back to left, so the text can still be built.
    const int passCount =
        game != nullptr && game->Rules() != nullptr ? game->Rules()->PassCardCount() : 3;
    // The match is exact. With a pass count of 3, two selected cards leave the button locked,
    // three unlock it, and four would lock it again.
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
        // One value fills all four components, alpha included, so the brightness constants set the
        // text's opacity along with its colour.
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
            // A finish request left from an earlier Golden Hand is dropped before the panel opens,
            // or the animator could act on it during this pass.
            animator_->ResetTrigger(finishGoldHandAnimatorTrigger);
        }
        SetAnimatorBool(passAnimatorBool, true);
    } else {
        SetAnimatorBool(passAnimatorBool, false);
    }
    // Set apart from the pass panel, because a round without passing can still offer the Golden
    // Hand. In that case ApplyDisplay() shows the continue button too.
    SetAnimatorBool(goldHandEnableUIAnimatorBool, showGoldenHand);
}

// Puts the total on the seat's panel and ignores the change, so a missed update is made good by
// the next one.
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
    // Kept for OnShootTheMoonAnimationComplete(), which runs later from a cue that carries no
    // seat.
    shootTheMoonWinner_ = winner;
    if (HeartsGame* game = Game()) {
        // Registers the moon shot with the game under a fixed id. The same id has to be removed
        // when the show ends, which OnShootTheMoonAnimationComplete() sees to with or without a
        // fly-out.
        game->AddAnimation(shootTheMoonAnimationID);
    }
    SetAnimatorTrigger(shootTheMoonAnimatorTrigger);
}

void ScoreStateView::OnGoldenHandWasUsed() {
    // OnGoldenHandClicked() turns presses away while this bool is true, so clearing it also lifts
    // that part of its guard.
    SetAnimatorBool(useGoldHandAnimatorBool, false);
    SetAnimatorTrigger(finishGoldHandAnimatorTrigger);
}

void ScoreStateView::OnPlayerSwitchToPlay() {
    HeartsGame* game = Game();
    auto* games = GameInstanceManager::Instance();
    if (game == nullptr || games == nullptr || !game->IsPlayersTurn()) {
        return;
    }
    auto* backend = BackendManager::Instance();
    // The unlock data may be absent, and it is tested before Contains() is called. Absent data
    // counts as not unlocked.
    const bool unlocked =
        backend != nullptr && backend->UserData().UnlockedPowerupsData &&
        backend->UserData().UnlockedPowerupsData->Contains(games->UndoPowerUpData().PowerupID);
    // Undo is offered on the player's turn once the first trick is over, and not in the tutorial.
    // The count is refreshed first so the button does not appear with an old number.
    if (unlocked && !game->IsFirstTrick() && !games->IsActiveGameTutorial()) {
        UpdateUndoButtonTexts(OwnedCount(UndoItem));
        SetAnimatorBool(enableUndoUIBool, true);
    } else {
        SetAnimatorBool(enableUndoUIBool, false);
    }
}

void ScoreStateView::OnCardPlayed(const PlayCardCommand&, bool) {
    // Closes the flyout once the turn has left the player. A card played while it is still the
    // player's turn leaves the flyout alone.
    if (HeartsGame* game = Game(); game != nullptr && !game->IsPlayersTurn()) {
        SetAnimatorBool(showUndoFlyoutBool, false);
    }
}

void ScoreStateView::OnRoundEnd(const void*, const RoundEndEventArgs&) {
    SetAnimatorBool(enableUndoUIBool, false);
    if (animator_ != nullptr) {
        // Drops triggers the animator has not used yet, so that a heart or moon show from this
        // round does not start in the next.
        animator_->ResetTrigger(heartsBrokenAnimatorTrigger);
        animator_->ResetTrigger(shootTheMoonAnimatorTrigger);
    }
}

void ScoreStateView::OnGameEnd(const void*, const GameEndEventArgs& args) {
    // A forfeit leaves the undo controls as they are; with other placements they are switched off.
    if (args.Placement != GameEndEventArgs::ForfeitPlacement) {
        SetAnimatorBool(enableUndoUIBool, false);
    }
}

// ---- buttons ----

void ScoreStateView::OnPauseClicked() {
    Play(pauseButtonClickedAudio_);
    // The menu is not opened here but from the callback, when the move-out cue arrives. A second
    // press during the clip finds the bool already false and returns early, so the menu is asked
    // for once. The score boards and undo controls below do not wait for the clip.
    AnimatePauseButtonMoveIn(false, [this]() {
        if (OnPauseMenuClicked.HasListeners()) {
            OnPauseMenuClicked.Invoke();
        }
    });
    SetAnimatorBool(scoreBoardsAnimatorBool, false);
    SetAnimatorBool(enableUndoUIBool, false);
}

bool ScoreStateView::GoldenHandMustBeUsedFirst() const {
    // Only while the button is there to be used: a pass that waited for a
    // power-up the HUD does not offer would never go.
    if (!GetAnimatorBool(goldHandEnableUIAnimatorBool)) {
        return false;
    }
    auto* games = GameInstanceManager::Instance();
    auto* backend = BackendManager::Instance();
    if (games == nullptr || backend == nullptr || games->IsActiveGameTutorial()) {
        return false;
    }
    const auto& unlocked = backend->UserData().UnlockedPowerupsData;
    const auto& flags = backend->UserData().UserFlagsData;
    // Missing unlock data or missing flags give false, so data that has not loaded cannot hold up
    // the pass. True needs the power-up unlocked and never yet used, which is the case of a
    // player's first Golden Hand.
    return unlocked && unlocked->Contains(games->GoldenHandPowerUpData().PowerupID) && flags &&
           !flags->HasUsedGoldenHand();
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

// Lets a round without passing go on. OnGoldenHandReturned() raises the same event after a Golden
// Hand, so the round continues whether the offer is taken or declined.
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

// ---- power-ups ----

int ScoreStateView::OwnedCount(const std::string& itemId) {
    auto* backend = BackendManager::Instance();
    PlayFabInventory* inventory = backend != nullptr ? backend->Inventory() : nullptr;
    // Without a backend or inventory the count is 0, and the buttons then show their get-more
    // form.
    return inventory != nullptr ? inventory->GetConsumableAmount(itemId) : 0;
}

// Switches the button between use and get more. With 3 owned it shows the use text and the number
// 3; with 0 the number is hidden and the plus sign appears in its place.
void ScoreStateView::UpdateGoldenHandButtonTexts(int amount) {
    if (goldenHandButtonText_ != nullptr) {
        goldenHandButtonText_->SetText(amount <= 0 ? getMoreGoldenHand : useGoldenHand);
    }
    if (goldenHandCountText_ != nullptr) {
        SetActiveIfChanged(&goldenHandCountText_->GetGameObject(), amount > 0);
        goldenHandCountText_->SetText(std::to_string(amount));
    }
    SetActiveIfChanged(goldenHandPlusText_, amount <= 0);
}

// Follows the same rule as UpdateGoldenHandButtonTexts(), with the main text on the flyout instead
// of the button.
void ScoreStateView::UpdateUndoButtonTexts(int amount) {
    if (undoFlyoutText_ != nullptr) {
        undoFlyoutText_->SetText(amount <= 0 ? getMoreUndo : useUndo);
    }
    if (undoCountText_ != nullptr) {
        SetActiveIfChanged(&undoCountText_->GetGameObject(), amount > 0);
        undoCountText_->SetText(std::to_string(amount));
    }
    SetActiveIfChanged(undoPlusText_, amount <= 0);
}

void ScoreStateView::OnInventoryUpdated(const std::string& itemId, int change, int count) {
    if (itemId == GoldenHandItem) {
        UpdateGoldenHandButtonTexts(count);
        // Only a drop in the count can be the answer to a use: going from 3 to 2 is a change of
        // -1, while buying 5 just refreshes the texts. Confirm() is tested second so that a gain
        // never touches the pending use. When it returns true the cue has already asked for the
        // action, which is then done here.
        if (change < 0 && goldenHandUse_.Confirm()) {
            SendHand();
        }
    } else if (itemId == UndoItem) {
        UpdateUndoButtonTexts(count);
        if (change < 0 && undoUse_.Confirm()) {
            DoUndo();
        }
    }
}

// The counterpart of OnInventoryUpdated(): it puts back what the click changed ahead of the
// answer. A refusal that matches no pending use has no effect.
void ScoreStateView::OnUseItemRefused(const std::string& itemId) {
    if (itemId == GoldenHandItem && goldenHandUse_.Refuse()) {
        CancelGoldenHand();
    } else if (itemId == UndoItem && undoUse_.Refuse()) {
        if (HeartsGame* game = Game()) {
            // Gives back the one that OnUndoFlyoutClicked() counted in advance, and stops at 0 if
            // the count is already there.
            game->SetUndoCountThisRound(std::max(0, game->UndoCountThisRound() - 1));
        }
        SetAnimatorBool(showUndoFlyoutBool, false);
    }
}

void ScoreStateView::OnGoldenHandClicked() {
    HeartsGame* game = Game();
    auto* backend = BackendManager::Instance();
    PlayFabInventory* inventory = backend != nullptr ? backend->Inventory() : nullptr;
    // Two tests cover one use: Waiting() while the answer is still due, and the bool while the
    // show is on. Without them a second press could spend a second item.
    if (game == nullptr || inventory == nullptr || goldenHandUse_.Waiting() ||
        GetAnimatorBool(useGoldHandAnimatorBool)) {
        return;
    }
    const int owned = inventory->GetConsumableAmount(GoldenHandItem);
    UpdateGoldenHandButtonTexts(owned);
    if (owned <= 0) {
        // With none owned, the press leads to the store with the item's id and starts no use.
        Play(goldenHandNotEnoughAudio_);
        if (OnStoreClicked.HasListeners()) {
            OnStoreClicked.Invoke(GoldenHandItem);
        }
        return;
    }
    if (!inventory->CanUseItem(GoldenHandItem)) {
        return;
    }
    // The new hands are drawn and checked before anything is spent or
    // moved: data that cannot make a Golden Hand leaves the table as it is.
    auto after = game->GetPlayerHandStringsAfterGoldenHand();
    if (const auto problem = CheckGoldenHandDeal(after, game->Deck())) {
        DebugLogger::LogError("ScoreStateView: no Golden Hand could be drawn: " + *problem);
        return;
    }
    // Held until the cards have reached the fan, where OnGoldenHandMoveInEnded() turns these hands
    // into a command.
    goldenHandsAfter_ = std::move(after);
    // Must come before UseItem(), as an answer raised inside that call would otherwise find no use
    // to confirm or refuse.
    goldenHandUse_.Start();
    inventory->UseItem(GoldenHandItem, 1);
    // Logs one less than the inventory reports at this moment, so a reported 3 is logged as 2.
    AnalyticsManager::LogPowerUpUsed(PowerUpType::GoldenHand,
                                     inventory->GetConsumableAmount(GoldenHandItem) - 1);
    AnalyticsManager::LogPowerUpGHUsed(game->CurrentRound());
    Play(goldenHandOnClickAudio_);
    AnimatePauseButtonMoveIn(false);
    SetAnimatorBool(useGoldHandAnimatorBool, true);
    SetAnimatorBool(goldenHandEndedAnimatorBool, false);
    SetAnimatorBool(scoreBoardsAnimatorBool, false);
    SetAnimatorBool(goldHandEnableUIAnimatorBool, false);
    // The hand is about to be replaced, so the cards chosen so far no longer count: the button
    // locks and the text goes back to 0.
    UpdatePassSelection(0);
}

// Reverses the display changes made in OnGoldenHandClicked(). It is reached from a refused use and
// from SendHand() when the table lacks a part it needs, in both cases before a card has left the
// hand.
void ScoreStateView::CancelGoldenHand() {
    // Nothing has moved: the table, the HUD and the offer are as before.
    goldenHandUse_.ForgetAction();
    // The drawn hands are thrown away; the next press draws and checks new ones.
    goldenHandsAfter_.clear();
    SetAnimatorBool(useGoldHandAnimatorBool, false);
    SetAnimatorBool(goldenHandEndedAnimatorBool, true);
    SetAnimatorBool(scoreBoardsAnimatorBool, true);
    SetAnimatorBool(goldHandEnableUIAnimatorBool, true);
    AnimatePauseButtonMoveIn(true);
}

void ScoreStateView::OnGoldenHandMoveIn() {
    UpdateGoldenHandButtonTexts(OwnedCount(GoldenHandItem));
}

void ScoreStateView::OnGoldenHandMoveInFinished() {
    // The first-use hint belongs to the tutorial finger, which is not on
    // this table yet.
}

void ScoreStateView::OnGoldenHandLogoFinishedMoveIn() {
    Play(goldenHandStartAnimationAudio_);
}

void ScoreStateView::SendHandToGoldenHandContainer() {
    // If the answer is still due, nothing moves at this cue and OnInventoryUpdated() sends the
    // hand later. A slow service delays the cards but does not lose the use.
    if (goldenHandUse_.ActNowOrWhenConfirmed()) {
        SendHand();
    }
}

// Moves the cards of seat 0 from the hand to the fan. It can be entered from the cue or from the
// inventory's answer, so it looks up the table anew and assumes nothing about which came last.
void ScoreStateView::SendHand() {
    HeartsGame* game = Game();
    LevelInfo* level = game != nullptr ? game->GetLevelInfo() : nullptr;
    GoldenHandContainer* fan = level != nullptr ? level->GetGoldenHandContainer() : nullptr;
    Hand* hand = game != nullptr && !game->PlayerInfos().empty() &&
                         game->PlayerInfos()[0]->GetPlayerController() != nullptr
                     ? game->PlayerInfos()[0]->GetPlayerController()->GetHand()
                     : nullptr;
    // The order of the tests matters: fan can be set only if game is, so game is not dereferenced
    // here when it is null.
    if (fan == nullptr || hand == nullptr || game->GetTransitionFactory() == nullptr) {
        DebugLogger::LogError("ScoreStateView: the table has no Golden Hand fan");
        CancelGoldenHand();
        return;
    }
    fan->PrepareToReceiveNormalHand();
    // Subscribed before the cards are added, so that a transition ending during AddCards() is
    // still noticed.
    containerMove_ = fan->OnTransitionEnded.Add([this]() { OnGoldenHandMoveInEnded(); });
    // A list of its own, because the move takes cards out of the hand while the list is being
    // used.
    std::vector<Card*> cards = hand->Cards();
    fan->AddCards(hand, std::move(cards),
                  game->GetTransitionFactory()->GetGoldenHandMoveInTransition());
}

void ScoreStateView::OnGoldenHandMoveInEnded() {
    // The link serves one move. Left in place, a later transition of the fan would run this step
    // again.
    containerMove_.Reset();
    HeartsGame* game = Game();
    LevelInfo* level = game != nullptr ? game->GetLevelInfo() : nullptr;
    GoldenHandContainer* fan = level != nullptr ? level->GetGoldenHandContainer() : nullptr;
    if (fan == nullptr) {
        return;
    }
    fan->PrepareToChangeHandToGold();
    std::vector<std::shared_ptr<Command<HeartsGame>>> commands;
    // The change of hands goes to the game as a command holding the hands before and after, not as
    // a direct edit of the cards.
    commands.push_back(std::make_shared<GoldenHandCommand>(game->GetExistingPlayerHandStrings(*fan),
                                                           std::move(goldenHandsAfter_), 0.0f));
    // A moved-from container is left in an unspecified state; clearing it makes it empty for the
    // next use.
    goldenHandsAfter_.clear();
    game->AddCommandGroup(std::move(commands));
}

void ScoreStateView::StartCardWave() {
    Play(goldenHandCardWaveAudio_);
    HeartsGame* game = Game();
    LevelInfo* level = game != nullptr ? game->GetLevelInfo() : nullptr;
    GoldenHandContainer* fan = level != nullptr ? level->GetGoldenHandContainer() : nullptr;
    // The wave runs from the last card to the first. With 13 cards the index starts at 12; with no
    // fan or an empty one it is -1, and the call below then returns at once. That call handles the
    // first card, and later ones wait for their cue.
    cardWaveIndex_ = fan != nullptr ? static_cast<int>(fan->Cards().size()) - 1 : -1;
    AnimateNextCardInWave();
}

void ScoreStateView::AnimateNextCardInWave() {
    HeartsGame* game = Game();
    LevelInfo* level = game != nullptr ? game->GetLevelInfo() : nullptr;
    GoldenHandContainer* fan = level != nullptr ? level->GetGoldenHandContainer() : nullptr;
    // The upper bound is tested as well, since the fan may hold fewer cards than when the wave
    // began. Cues that arrive after index 0 has been handled find -1 and do nothing.
    if (fan == nullptr || cardWaveIndex_ < 0 ||
        cardWaveIndex_ >= static_cast<int>(fan->Cards().size())) {
        return;
    }
    Card* card = fan->Cards()[static_cast<std::size_t>(cardWaveIndex_)];
    if (card->GetCardAnimation() != nullptr) {
        card->GetCardAnimation()->PlayBobbingAnimation();
    }
    // Outside the test above, so a card without an animation still turns gold and the wave moves
    // on past it.
    card->SetColourGold();
    --cardWaveIndex_;
}

// The way back from SendHand(): the fan's cards go to the hand of seat 0, and the rest of the
// round waits for that transition to end.
void ScoreStateView::ReturnGoldenHandToPlayerHandContainer() {
    Play(goldenHandReturnToHandAudio_);
    HeartsGame* game = Game();
    LevelInfo* level = game != nullptr ? game->GetLevelInfo() : nullptr;
    GoldenHandContainer* fan = level != nullptr ? level->GetGoldenHandContainer() : nullptr;
    Hand* hand = game != nullptr && !game->PlayerInfos().empty() &&
                         game->PlayerInfos()[0]->GetPlayerController() != nullptr
                     ? game->PlayerInfos()[0]->GetPlayerController()->GetHand()
                     : nullptr;
    if (fan == nullptr || hand == nullptr || game->GetTransitionFactory() == nullptr) {
        return;
    }
    // Reuses the link that OnGoldenHandMoveInEnded() has released, now listening to the hand
    // because that is where the cards arrive. As before, it is made ahead of AddCards().
    containerMove_ = hand->OnTransitionEnded.Add([this]() { OnGoldenHandReturned(); });
    std::vector<Card*> cards = fan->Cards();
    hand->AddCards(fan, std::move(cards),
                   game->GetTransitionFactory()->GetGoldenHandMoveOutTransition());
}

void ScoreStateView::OnGoldenHandReturned() {
    containerMove_.Reset();
    // Closes the use. From here on Waiting() no longer stands in the way of another press.
    goldenHandUse_.Finish();
    SetAnimatorBool(scoreBoardsAnimatorBool, true);
    AnimatePauseButtonMoveIn(true);
    HeartsGame* game = Game();
    if (game == nullptr) {
        return;
    }
    if (game->PassThisRound()) {
        if (PlayerController* human = game->PlayerInfos()[0]->GetPlayerController()) {
            // Going through idle makes the switch to passing a fresh entry, so the choice of cards
            // starts over with the new hand.
            human->SwitchToIdle();
            human->SwitchToPass();
        }
    } else if (auto* events = game->Events();
               events != nullptr && events->OnContinueNonPassingRound.HasListeners()) {
        // With nothing to pass, the returned hand takes the place of a press on the continue
        // button.
        events->OnContinueNonPassingRound.Invoke();
    }
}

// The cue for the end of the show. It sets the same ended bool that CancelGoldenHand() sets when a
// use is called off.
void ScoreStateView::OnGoldenHandEnd() {
    SetAnimatorBool(goldenHandEndedAnimatorBool, true);
    Play(goldenHandEndAudio_);
}

void ScoreStateView::OnUndoClicked() {
    // Each press on the player's turn flips the flyout; presses at other times are ignored.
    if (HeartsGame* game = Game(); game != nullptr && game->IsPlayersTurn()) {
        SetAnimatorBool(showUndoFlyoutBool, !GetAnimatorBool(showUndoFlyoutBool));
    }
}

// Spends one undo. The move itself is taken back later by DoUndo(), after both the cue and the
// inventory's answer, so a refused use leaves the table alone.
void ScoreStateView::OnUndoFlyoutClicked() {
    HeartsGame* game = Game();
    auto* backend = BackendManager::Instance();
    PlayFabInventory* inventory = backend != nullptr ? backend->Inventory() : nullptr;
    if (game == nullptr || inventory == nullptr || !game->IsPlayersTurn() || undoUse_.Waiting()) {
        return;
    }
    const int owned = inventory->GetConsumableAmount(UndoItem);
    UpdateUndoButtonTexts(owned);
    if (owned <= 0) {
        if (OnStoreClicked.HasListeners()) {
            OnStoreClicked.Invoke(UndoItem);
        }
        return;
    }
    // Nothing to go back to: the item is kept.
    if (!inventory->CanUseItem(UndoItem) || !game->CanUndoToLastUndoPoint()) {
        return;
    }
    undoUse_.Start();
    inventory->UseItem(UndoItem, 1);
    // Counted at the press, before the answer is known. OnUseItemRefused() takes it off again if
    // the item is not spent.
    game->SetUndoCountThisRound(game->UndoCountThisRound() + 1);
    AnalyticsManager::LogPowerUpUsed(PowerUpType::Undo,
                                     inventory->GetConsumableAmount(UndoItem) - 1);
    AnalyticsManager::LogPowerUpUndoUsed(game->CurrentRound());
    SetAnimatorTrigger(activateUndoTrigger);
}

void ScoreStateView::OnUndoMoveTrigger() {
    // Works like the Golden Hand cue: if the answer is still due, OnInventoryUpdated() calls
    // DoUndo() when it comes.
    if (undoUse_.ActNowOrWhenConfirmed()) {
        DoUndo();
    }
}

void ScoreStateView::DoUndo() {
    // Closed before the undo runs, so whatever the undo sets off finds no use in progress.
    undoUse_.Finish();
    if (HeartsGame* game = Game()) {
        game->UndoToLastUndoPoint();
    }
}

void ScoreStateView::OnUndoActivatedAnimationEnd() {
    SetAnimatorBool(showUndoFlyoutBool, false);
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
    // Run once, then cleared: a later move-out raises nothing by itself.
    std::vector<std::function<void()>> callbacks;
    // Empties the member before a callback runs. A callback that hides the button again can then
    // add to the list without disturbing the loop below.
    std::swap(callbacks, OnPauseButtonMoveOut);
    // With the list now empty, this call deactivates the button if its bool is false and restores
    // its scale, all before the callbacks open anything.
    ApplyDisplay();
    for (const auto& callback : callbacks) {
        callback();
    }
}

void ScoreStateView::OnAnimationPlayHeartsBrokenAudio() {
    Play(heartsBrokenAudio_);
}

void ScoreStateView::OnShootTheMoonAnimationComplete() {
    // The fly-out is looked up only now, when the HUD's own moon clip has ended. Both paths below
    // end by removing the id that OnShootTheMoon() added.
    TrickTakingPointsAnimation* flyOut = FlyOut();
    if (flyOut == nullptr) {
        // Nothing to fly: the game must not wait for a flight that never starts.
        if (HeartsGame* game = Game()) {
            game->RemoveAnimation(shootTheMoonAnimationID);
        }
        return;
    }
    // Connected before the flight starts, so a flight that ends at once is still heard. The link
    // drops itself on the first call, and Uninitialize() drops it if the view goes first.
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
    // Repeats each view event on the state, so listeners can stay attached to the state and need
    // not know when its view is loaded.
    LoadView<ScoreStateView>(scoreStateView_, [this](ScoreStateView& view) {
        // Old relays go first; otherwise a second load could raise the state's events twice for
        // one cue.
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
        // Passes on the item's id, which tells the listener whether the Golden Hand or the undo
        // led to the store.
        viewEvents_ += view.OnStoreClicked.Add([this](const std::string& item) {
            if (OnStoreClicked.HasListeners()) {
                OnStoreClicked.Invoke(item);
            }
        });
    });
}

}  // namespace hearts
