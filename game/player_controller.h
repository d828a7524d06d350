#pragma once
// What decides a seat's passes and plays. The base answers the game's pass
// and play checks by switching the seat between idle, pass and play; on the
// way into pass or play it computes the AI's choice for the seat (the forced
// tutorial cards, or strategy, simulation and pick), which the computer
// seats deliver and the human's seat keeps for hints and the decision-tree
// screen. Commands leave through OnPassCards and OnPlayCard, to which the
// game binds its pass and play intakes.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace hearts {

class AIReasoningSystem;
class AIRewardSystem;
class Card;
class GameEvents;
class Hand;
class HeartsGame;
class KnowledgeRepresentationModel;
class PassCardCommand;
class PlayCardCommand;
class PlayerPawn;

class PlayerController : public platform::Component {
public:
    using PassCardsEvent = platform::Event<std::shared_ptr<PassCardCommand>>;
    using PlayCardEvent = platform::Event<std::shared_ptr<PlayCardCommand>>;

    static constexpr const char* AIChoiceBadMessage = "AI choice bad";

    // The game's intakes (HeartsGame::OnPassReceived / OnPlayReceived).
    PassCardsEvent OnPassCards;
    PlayCardEvent OnPlayCard;

    PlayerController() = default;
    ~PlayerController() override;

    // Binds the seat to the running game: keeps the seat's AI objects, tells
    // the hand its seat and starts answering the game hub's pass and play
    // checks. The AI objects may be null; the seat then computes no choice.
    virtual void Initialize(HeartsGame& game, int playerID, PlayerPawn* pawn,
                            std::shared_ptr<KnowledgeRepresentationModel> krModel,
                            std::shared_ptr<AIReasoningSystem> reasoningSystem,
                            std::shared_ptr<AIRewardSystem> rewardSystem);
    // Forgets the AI objects and stops answering the hub.
    virtual void Uninitialize();
    virtual void SwitchToIdle() {}
    // Computes LastCardPassChoices.
    virtual void SwitchToPass();
    // Computes LastCardPlayChoice, then raises the hub's OnPlayerSwitchToPlay.
    virtual void SwitchToPlay();
    // Idle, and the seat's hand, play and won-tricks moves cut short; for
    // when the game's queued actions are thrown away.
    virtual void Disable();

    // All four seats enter passing on the same check.
    void OnPassStateCheck(bool shouldEnterPass, bool showGoldenHand, bool showPause);
    // Only the named seat plays; every other seat goes idle.
    void OnPlayStateCheck(bool shouldEnterPlay, int playerID);

    int PlayerID() const { return playerID_; }
    PlayerPawn* Pawn() const { return pawn_.Get(); }
    // The pawn's hand, or null without a pawn.
    Hand* GetHand() const;
    // Null while the seat is not bound to a game.
    HeartsGame* Game() const { return game_; }
    const std::shared_ptr<KnowledgeRepresentationModel>& KRModel() const { return krModel_; }
    const std::shared_ptr<AIReasoningSystem>& ReasoningSystem() const { return reasoningSystem_; }
    const std::shared_ptr<AIRewardSystem>& RewardSystem() const { return rewardSystem_; }
    const std::string& LastCardPlayChoice() const { return lastCardPlayChoice_; }
    const std::vector<std::string>& LastCardPassChoices() const { return lastCardPassChoices_; }

private:
    std::vector<std::string> ComputePassChoices(HeartsGame& game,
                                                const std::vector<Card*>& handCards) const;
    std::string ComputePlayChoice(HeartsGame& game, const std::vector<Card*>& handCards) const;
    const std::vector<Card*>& HandCards() const;

    int playerID_ = -1;
    platform::WeakRef<PlayerPawn> pawn_;
    HeartsGame* game_ = nullptr;
    std::shared_ptr<KnowledgeRepresentationModel> krModel_;
    std::shared_ptr<AIReasoningSystem> reasoningSystem_;
    std::shared_ptr<AIRewardSystem> rewardSystem_;
    std::string lastCardPlayChoice_;
    std::vector<std::string> lastCardPassChoices_;
    platform::Subscription passStateCheck_;
    platform::Subscription playStateCheck_;
};

}  // namespace hearts
