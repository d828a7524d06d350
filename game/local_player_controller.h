#pragma once
// The human's seat. Its own small machine is empty while idle and holds the
// pass or the play state otherwise; each state puts the human's hand into the
// matching mode and turns what the human selected there into the seat's
// PassCardCommand or PlayCardCommand.
#include <memory>
#include <vector>

#include "foundation/state_machine.h"
#include "game/player_controller.h"
#include "platform/core/event.h"

namespace hearts {

class Card;
class Hand;
class LocalPlayerController;

class LocalPlayerState : public State {
public:
    explicit LocalPlayerState(LocalPlayerController& player) : player_(&player) {}

    LocalPlayerController& Player() const { return *player_; }

protected:
    Hand* GetHand() const;

private:
    LocalPlayerController* player_;
};

class LocalPlayerPassState : public LocalPlayerState {
public:
    // Class-wide: the number of cards the human has selected to pass; the
    // HUD enables its pass button by it.
    static inline platform::Event<int> OnPassCardsSelected;
    // Class-wide: raised by the HUD's pass button. The screens sit above the
    // game, so the button reports here rather than the state reaching up.
    static inline platform::Event<> PassButtonClicked;

    using LocalPlayerState::LocalPlayerState;

    void Initialize() override;
    void Uninitialize() override;
    void OnEnter() override;
    void OnExit() override;

    void OnCardsSelected(const std::vector<Card*>& cards);
    // Sends the current selection; ignored unless the human is passing, so a
    // late or repeated click never sends a second pass.
    void OnPassClicked();
    // The new hand starts with nothing selected.
    void OnGoldenHandWasUsed();

    const std::vector<Card*>& PassChoice() const { return passChoice_; }

private:
    void SetPassChoice(std::vector<Card*> cards);

    std::vector<Card*> passChoice_;
    platform::Subscription passClicked_;
    platform::Subscription goldenHandUsed_;
    platform::Subscription cardsSelected_;
};

class LocalPlayerPlayState : public LocalPlayerState {
public:
    using LocalPlayerState::LocalPlayerState;

    void OnEnter() override;
    void OnExit() override;

    // Plays the first selected card when the rules allow it; an illegal card
    // is ignored and the hand stays in play mode.
    void OnCardsSelected(const std::vector<Card*>& cards);

private:
    platform::Subscription cardsSelected_;
};

class LocalPlayerController : public PlayerController {
public:
    static constexpr const char* TypeName = "LocalPlayerController";
    static constexpr const char* TemplatePath = "Controllers/LocalPlayerController";

    LocalPlayerController();
    ~LocalPlayerController() override;

    void Initialize(HeartsGame& game, int playerID, PlayerPawn* pawn,
                    std::shared_ptr<KnowledgeRepresentationModel> krModel,
                    std::shared_ptr<AIReasoningSystem> reasoningSystem,
                    std::shared_ptr<AIRewardSystem> rewardSystem) override;
    // Also leaves pass or play, so the hand goes idle with the game.
    void Uninitialize() override;
    // Leaves pass or play; idle stays idle.
    void SwitchToIdle() override;
    // The choice is computed for the human too, then the hand passes.
    void SwitchToPass() override;
    void SwitchToPlay() override;

    StateMachine& GetStateMachine() { return stateMachine_; }
    const StateMachine& GetStateMachine() const { return stateMachine_; }
    // Null until the first Initialize.
    LocalPlayerPassState* PassState() const { return passState_.get(); }
    LocalPlayerPlayState* PlayState() const { return playState_.get(); }
    bool IsPassing() const;
    bool IsPlaying() const;

protected:
    void Update(float deltaTime) override;

private:
    void Enter(State* state);
    void TearDownStates();

    StateMachine stateMachine_;
    std::unique_ptr<LocalPlayerPassState> passState_;
    std::unique_ptr<LocalPlayerPlayState> playState_;
};

}  // namespace hearts
