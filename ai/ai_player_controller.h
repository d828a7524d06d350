#pragma once
// A computer seat. The base computes the seat's pass or play when the game
// asks; this controller delivers it at once, through a one-step state that
// sends the command and returns the seat to idle inside the same check, so a
// computer seat never waits for a frame and all pacing stays with the game's
// command queue.
#include <memory>
#include <string>
#include <vector>

#include "foundation/state_machine.h"
#include "game/player_controller.h"

namespace hearts {

class AIPlayerController;

class AIPlayerState : public State {
public:
    explicit AIPlayerState(AIPlayerController& player) : player_(&player) {}

    AIPlayerController& Player() const { return *player_; }

private:
    AIPlayerController* player_;
};

class AIPlayerPassState : public AIPlayerState {
public:
    using AIPlayerState::AIPlayerState;
    void OnEnter() override;
};

class AIPlayerPlayState : public AIPlayerState {
public:
    using AIPlayerState::AIPlayerState;
    void OnEnter() override;
};

class AIPlayerController : public PlayerController {
public:
    static constexpr const char* TypeName = "AIPlayerController";
    static constexpr const char* TemplatePath = "Controllers/AIPlayerController";

    AIPlayerController() = default;
    ~AIPlayerController() override;

    void Initialize(HeartsGame& game, int playerID, PlayerPawn* pawn,
                    std::shared_ptr<KnowledgeRepresentationModel> krModel,
                    std::shared_ptr<AIReasoningSystem> reasoningSystem,
                    std::shared_ptr<AIRewardSystem> rewardSystem) override;
    void SwitchToIdle() override;
    void SwitchToPass() override;
    void SwitchToPlay() override;

    StateMachine& GetStateMachine() { return stateMachine_; }
    const StateMachine& GetStateMachine() const { return stateMachine_; }
    AIPlayerPassState* PassState() const { return passState_.get(); }
    AIPlayerPlayState* PlayState() const { return playState_.get(); }

    // The card the play state sends: the computed choice, or, when the
    // computation found none, a legal card so the game never stalls.
    std::string PlayChoiceToSend() const;
    // The computed pass, made up to the rules' count when it came out short.
    std::vector<std::string> PassChoiceToSend() const;

protected:
    void Update(float deltaTime) override;

private:
    StateMachine stateMachine_;
    std::unique_ptr<AIPlayerPassState> passState_;
    std::unique_ptr<AIPlayerPlayState> playState_;
};

}  // namespace hearts
