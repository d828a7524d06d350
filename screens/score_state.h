/*
 * Declares the HUD's view and the state object that presents it. Input reaches ScoreStateView by
 * three routes: handlers for game events, handlers for button clicks, and public methods that
 * animation cues call. Those routes meet in the named animator bools and triggers, and the bools
 * also decide which parts of the HUD are shown. Sequences span several cues, so their progress
 * lives in members such as the wave index, the queued move-out callbacks and the pending power-up
 * uses. ScoreState holds a pointer to the view and declares the same four outgoing events, so
 * outside code can listen at the state.
 */
#pragma once
// The HUD over the card table: the four score panels, the pass button with
// the direction and the count of selected cards, the continue button of a
// round without passing, the pause button, the hearts-broken and moon-shot
// animations, and the Golden Hand and Undo power-ups. Everything it shows
// follows the game's events, its buttons and the cues its animation calls.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"
#include "screens/confirmed_use.h"

namespace platform {
// Forward declarations are enough here because these types appear just as pointers; a source file
// that calls into them needs their full headers.
class Animator;
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace platform

namespace hearts {

class HeartsGame;
class PlayCardCommand;
class PlayerStatsView;
class TrickTakingPointsAnimation;
struct GameEndEventArgs;
struct RoundEndEventArgs;

class ScoreStateView : public UIView {
public:
    // The placeholders are filled by index: LEFT, 2 and 3 give "PASS LEFT 2/3". A translation may
    // reorder them but must keep the three numbers.
    static constexpr const char* passButtonText = "PASS {0} {1}/{2}";
    static constexpr const char* useGoldenHand = "GOLDEN HAND";
    static constexpr const char* getMoreGoldenHand = "GET MORE";
    static constexpr const char* useUndo = "UNDO";
    static constexpr const char* getMoreUndo = "GET MORE";
    // These names are matched as text against the animator's parameters, so the compiler can't
    // catch a mismatch. Change a name here and in the animator together.
    static constexpr const char* pauseButtonAnimatorBool = "showPauseButton";
    static constexpr const char* scoreBoardsAnimatorBool = "showScoreBoards";
    static constexpr const char* passAnimatorBool = "pass";
    // A trigger is a one-time signal, unlike the bools, which hold a value. It has no lasting
    // state to give back when the HUD is enabled again.
    static constexpr const char* heartsBrokenAnimatorTrigger = "heartsBroken";
    static constexpr const char* shootTheMoonAnimatorTrigger = "shootTheMoon";
    static constexpr const char* goldHandEnableUIAnimatorBool = "enableGoldenHandUI";
    static constexpr const char* useGoldHandAnimatorBool = "useGoldenHand";
    static constexpr const char* finishGoldHandAnimatorTrigger = "finishGoldenHand";
    static constexpr const char* goldenHandEndedAnimatorBool = "goldenHandEnded";
    static constexpr const char* enableUndoUIBool = "enableUndoUI";
    static constexpr const char* showUndoFlyoutBool = "showUndoFlyout";
    static constexpr const char* activateUndoTrigger = "activateUndo";
    static constexpr const char* shootTheMoonAnimationID = "shootTheMoonAnimation";
    static constexpr float passButtonEnabledBrightness = 1.0f;
    static constexpr float passButtonDisabledBrightness = 0.8f;
    static constexpr const char* GoldenHandItem = "Consumable.GoldenHand";
    static constexpr const char* UndoItem = "Consumable.Undo";

    platform::Event<> OnShowRoundEnd;
    platform::Event<> OnShowGameEnd;
    platform::Event<> OnPauseMenuClicked;
    // The argument arrives by reference, so a listener that needs the string after its call
    // returns must copy it.
    platform::Event<const std::string&> OnStoreClicked;
    // Class-wide: the pass button's press; the human's pass state listens.
    static platform::Event<>& OnPassClicked();

    void Initialize() override;
    void OnEnter() override;
    void OnExit() override;
    void Uninitialize() override;

    // Animation cues.
    void ShowRoundEnd();
    void ShowGameEnd();
    // Completes what AnimatePauseButtonMoveIn starts when hiding the button: the callbacks waiting
    // in OnPauseButtonMoveOut run here. Until this cue arrives they stay queued, so the move-out
    // animation must keep its cue.
    void OnPauseButtonMoveOutAnimationEnd();
    void OnAnimationPlayHeartsBrokenAudio();
    void OnShootTheMoonAnimationComplete();
    void OnGoldenHandMoveIn();
    void OnGoldenHandMoveInFinished();
    void OnGoldenHandLogoFinishedMoveIn();
    void SendHandToGoldenHandContainer();
    void StartCardWave();
    void AnimateNextCardInWave();
    void ReturnGoldenHandToPlayerHandContainer();
    void OnGoldenHandEnd();
    void OnUndoMoveTrigger();
    void OnUndoActivatedAnimationEnd();
    void SetAnimatorTrigger(std::string name);
    void SetAnimatorBool(const std::string& name, bool value);
    // Static because the table describes the class and not one view. A new cue method needs an
    // entry here before an animation can reach it by name.
    static void RegisterCues(platform::CueTable<ScoreStateView>& table);

    // The getters hand out the view's raw pointers without passing ownership. These start null, so
    // they are of no use before the fields are loaded.
    platform::Button* PassButton() const { return passButton_; }
    platform::Button* ContinueButton() const { return continueButton_; }
    platform::Button* PauseButton() const { return pauseButton_; }
    platform::Text* PassText() const { return passText_; }
    platform::RectTransform* PassButtonRectTransform() const { return passButtonRectTransform_; }
    platform::Button* GoldenHandButton() const { return goldenHandButton_; }
    platform::Text* GoldenHandButtonText() const { return goldenHandButtonText_; }
    platform::Text* GoldenHandCountText() const { return goldenHandCountText_; }
    platform::Button* UndoButton() const { return undoButton_; }
    platform::Button* UndoFlyout() const { return undoFlyout_; }
    platform::Button* UndoBackground() const { return undoBackground_; }
    platform::Text* UndoFlyoutText() const { return undoFlyoutText_; }
    platform::Text* UndoCountText() const { return undoCountText_; }
    bool IsAnimatorBool(const char* name) const { return GetAnimatorBool(name); }
    PlayerStatsView* PlayerStats(int seat) const;
    // A bool set directly on this animator bypasses SetAnimatorBool and the view's own record of
    // bools; use that method for values that must survive a disable and enable.
    platform::Animator* GetAnimator() const { return animator_; }
    int ShootTheMoonWinner() const { return shootTheMoonWinner_; }

    std::vector<std::string> MissingReferences() const override;
    std::vector<std::string> EndCues() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;
    // The animator starts from its defaults whenever the HUD is shown again;
    // the bools it held are given back to it.
    void OnEnable() override;

private:
    // Shows each part of the HUD as the animator's bools say.
    void ApplyDisplay();
    bool GetAnimatorBool(const char* name) const;
    // Leaving out onMovedOut gives an empty std::function. Calling an empty one throws
    // std::bad_function_call, so test it before queuing or running it.
    void AnimatePauseButtonMoveIn(bool show, std::function<void()> onMovedOut = nullptr);
    void UpdatePassSelection(int selectedCount);
    bool GoldenHandMustBeUsedFirst() const;

    void OnHUDCheck(bool showHUD, bool showPause);
    void OnPassStateCheck(bool showPass, bool showGoldenHand, bool showPause);
    void OnPlayerGameScoreUpdated(int seat, int added, int total);
    void OnPlayerRoundScoreReset(int seat, int points);
    void OnHeartsBroken(int seat);
    void OnShootTheMoon(int winner, int round);
    void OnGoldenHandWasUsed();
    void OnPlayerSwitchToPlay();
    void OnCardPlayed(const PlayCardCommand& play, bool heartsBroken);
    // The sender is untyped: it can be compared by address, but reading it needs a cast to the
    // type that raised the event.
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);
    void OnGameEnd(const void* sender, const GameEndEventArgs& args);

    void OnPauseClicked();
    void OnPassButtonClicked();
    void OnContinueClicked();
    void OnGoldenHandClicked();
    void OnUndoClicked();
    void OnUndoFlyoutClicked();
    void OnInventoryUpdated(const std::string& itemId, int change, int count);
    void OnUseItemRefused(const std::string& itemId);
    void UpdateGoldenHandButtonTexts(int amount);
    void UpdateUndoButtonTexts(int amount);
    static int OwnedCount(const std::string& itemId);
    void SendHand();
    void OnGoldenHandMoveInEnded();
    void OnGoldenHandReturned();
    void CancelGoldenHand();
    void DoUndo();

    // The view stores no game pointer of its own; code that needs the game asks here at the time
    // of use.
    static HeartsGame* Game();
    TrickTakingPointsAnimation* FlyOut() const;

    platform::Button* pauseButton_ = nullptr;
    platform::Text* passText_ = nullptr;
    platform::Button* passButton_ = nullptr;
    platform::Button* continueButton_ = nullptr;
    platform::RectTransform* passButtonRectTransform_ = nullptr;
    // Empty until loaded, so a seat number is a valid index just when it is at least 0 and below
    // size().
    std::vector<PlayerStatsView*> playerStats_;
    platform::Animator* animator_ = nullptr;
    platform::GameObject* scoreBoards_ = nullptr;
    platform::GameObject* passPanel_ = nullptr;
    platform::GameObject* heartsBrokenObject_ = nullptr;
    platform::GameObject* moonObject_ = nullptr;
    platform::Button* goldenHandButton_ = nullptr;
    platform::Text* goldenHandButtonText_ = nullptr;
    platform::Text* goldenHandCountText_ = nullptr;
    platform::GameObject* goldenHandPlusText_ = nullptr;
    platform::Button* undoButton_ = nullptr;
    platform::Button* undoFlyout_ = nullptr;
    platform::Button* undoBackground_ = nullptr;
    platform::Text* undoFlyoutText_ = nullptr;
    platform::Text* undoCountText_ = nullptr;
    platform::GameObject* undoPlusText_ = nullptr;
    AudioClipData pauseButtonClickedAudio_;
    AudioClipData passButtonClickedAudio_;
    AudioClipData heartsBrokenAudio_;
    AudioClipData onPassCardSelectedAudio_;
    AudioClipData goldenHandNotEnoughAudio_;
    AudioClipData goldenHandOnClickAudio_;
    AudioClipData goldenHandStartAnimationAudio_;
    AudioClipData goldenHandCardWaveAudio_;
    AudioClipData goldenHandReturnToHandAudio_;
    AudioClipData goldenHandEndAudio_;

    // Run once when the pause button's move-out ends, then cleared.
    std::vector<std::function<void()>> OnPauseButtonMoveOut;
    // std::less<> lets find() take the const char* names above without building a std::string.
    // Note that operator[] would insert a missing name as false.
    std::map<std::string, bool, std::less<>> bools_;
    // Cues carry no card number, so the wave's position is kept here between calls. It must return
    // to 0 before another wave starts.
    int cardWaveIndex_ = 0;
    // -1 stands for no winner, since 0 can be a real seat.
    int shootTheMoonWinner_ = -1;

    // Separate sets let the game, button and fly-out connections be dropped independently. Members
    // are destroyed in reverse order, so these go before bools_ and the other state declared above
    // them.
    platform::SubscriptionSet gameSubscriptions_;
    platform::SubscriptionSet buttons_;
    platform::SubscriptionSet flyOutSubscriptions_;
    platform::Subscription moonFinished_;

    // Each sequence moves no card until the service confirms its use.
    ConfirmedUse goldenHandUse_;
    // Kept apart from goldenHandUse_ so that waiting for one item's confirmation doesn't disturb
    // the other's.
    ConfirmedUse undoUse_;
    std::map<int, std::vector<std::string>> goldenHandsAfter_;
    platform::Subscription containerMove_;
};

// Gives outside code a stable place to subscribe: listeners attach to the state's events and
// needn't hold the view. An event added to the view for outsiders needs a counterpart here and a
// connection between the two.
class ScoreState : public UIGameObjectState {
public:
    platform::Event<> OnShowRoundEnd;
    platform::Event<> OnShowGameEnd;
    platform::Event<> OnPauseMenuClicked;
    platform::Event<const std::string&> OnStoreClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::HUDStateView; }
    void LoadCanvasView(bool loadChildren) override;
    // Null until a view has been loaded, so callers that may run earlier must check it.
    ScoreStateView* View() const { return scoreStateView_; }

private:
    ScoreStateView* scoreStateView_ = nullptr;
    // Holds the connections to the current view's events; they belong to that view and must be
    // renewed if another one takes its place.
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
