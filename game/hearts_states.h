#pragma once
// The six flow states of a game: game, round, deal, pass, trick and play. A
// state never changes the game itself: when it becomes the top state, or when
// its update finds what it waited for, it hands the game a command group, so
// each decision takes effect on a later frame, behind the card moves. The
// states also carry the tutorial's scripted deals and messages.
//
// Every subscription a state makes is a Subscription member released on the
// matching exit or disable, and at the latest with the state itself, so a
// game that ends mid-round leaves nothing on the long-lived hub.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/state_machine.h"
#include "game/game_types.h"
#include "platform/core/event.h"

namespace hearts {

class HeartsGame;

class HeartsState : public State {
public:
    explicit HeartsState(HeartsGame& game) : game_(game) {}

    HeartsGame& Game() const { return game_; }

protected:
    HeartsGame& game_;
};

class GameHeartsState : public HeartsState {
public:
    static constexpr int TutorialStartRound = 0;

    using HeartsState::HeartsState;

    // Raised by the tutorial intro popup when its closing animation has ended;
    // the first tutorial game's rounds start only then.
    static platform::Event<>& OnTutorialIntroAnimationEnd();

    void OnEnter() override;
    void OnEnabled() override;
    void OnExit() override;

    void StartNewRound();

private:
    // Set once this enable has queued a round, so a repeated intro event
    // cannot queue a second one.
    bool roundQueued_ = false;
    platform::Subscription tutorialIntroEnd_;
};

class RoundHeartsState : public HeartsState {
public:
    using HeartsState::HeartsState;

    void OnEnter() override;
    void OnEnabled() override;
    void OnExit() override;

    void OnContinueToDeal();
    void OnRoundEndContinue();

private:
    platform::Subscription roundStartContinue_;
    platform::Subscription roundEndContinue_;
};

class DealHeartsState : public HeartsState {
public:
    static constexpr int TutorialStartRound = 1;
    static constexpr int TutorialFinalExampleRound = 2;

    using HeartsState::HeartsState;

    void OnEnabled() override;

    // The deck's cards in container order, dealt one at a time to seats 0, 1,
    // 2, 3, 0, ...
    SeatCardIDs GetPlayerHands() const;

    // The scripted deals of the tutorial games, sets 1 to 3.
    static const SeatCardIDs& TutorialHandSet(int set);

private:
    SeatCardIDs ChooseHands() const;
};

class PassHeartsState : public HeartsState {
public:
    static constexpr int StartRound = 1;
    static constexpr int MaxPassAnalyticsRound = 3;

    explicit PassHeartsState(HeartsGame& game);

    void OnEnabled() override;
    void OnUpdate(float deltaTime) override;
    void OnDisabled() override;

    void SendPassCommand();

    bool SentPassCommand() const { return sentPassCommand_; }
    // A hold round that goes on without the player's confirmation.
    bool IsHoldRoundWithoutConfirmation() const;

private:
    bool sentPassCommand_ = false;
    TutorialMessageData gameOneData_;
    TutorialMessageData gameTwoData_;
    platform::Subscription continueNonPassingRound_;
};

class TrickHeartsState : public HeartsState {
public:
    static constexpr int MaxHandSize = 13;
    static constexpr int MaxRoundNumber = 2;
    static constexpr const char* UndoTag = "undo_point";

    using HeartsState::HeartsState;

    void OnEnabled() override;

    bool IsTrickOver() const;
    int TrickWinner() const { return trickWinner_; }

private:
    int trickWinner_ = -1;
};

class PlayHeartsState : public HeartsState {
public:
    static constexpr const char* SaveTag = "save";
    static constexpr int HumanPlayerIndex = 0;

    using MessageTable = std::map<int, TutorialMessageData>;

    // Reads whether the game is a tutorial game, so the game must already be
    // the manager's current game.
    explicit PlayHeartsState(HeartsGame& game);

    void OnEnabled() override;
    void OnUpdate(float deltaTime) override;

    bool Played() const { return played_; }
    const std::optional<MessageTable>& TutorialMessages() const { return tutorialMessages_; }
    const std::optional<MessageTable>& TutorialCongratsMessages() const {
        return tutorialCongratsMessages_;
    }

    static MessageTable GameOneMessages();
    static MessageTable GameOneCongratsMessages();
    static MessageTable GameTwoMessages();
    static MessageTable GameTwoCongratsMessages();

private:
    bool played_ = false;
    std::optional<MessageTable> tutorialMessages_;
    std::optional<MessageTable> tutorialCongratsMessages_;
};

}  // namespace hearts
