#pragma once
// The commands through which the flow states move the game between states
// and rounds. Being commands, their steps wait behind the card moves, are
// saved, replayed on resume and undone by the undo power-up. Six change the
// state stack; the others keep the round counters and per-round flags and
// raise the UI checks by which screens and seats learn what to show and do.
#include <memory>
#include <string>
#include <string_view>

#include "game/command.h"
#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

class HeartsGame;

// Registers the flow commands for reading saved games; safe to call again.
void RegisterFlowCommands();

class PushStateCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PushStateCommand";

    PushStateCommand() = default;
    explicit PushStateCommand(eHeartsGameStates state, float delay = 0.0f)
        : Command(delay), pushState_(state) {}

    eHeartsGameStates PushState() const { return pushState_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    eHeartsGameStates pushState_ = eHeartsGameStates::Game;
};

class PopStateCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PopStateCommand";

    PopStateCommand() = default;
    // The popped state is kept so that the undo can put it back.
    explicit PopStateCommand(eHeartsGameStates state, float delay = 0.0f)
        : Command(delay), popState_(state) {}

    eHeartsGameStates PopState() const { return popState_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    eHeartsGameStates popState_ = eHeartsGameStates::Game;
};

class AdvanceStateCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "AdvanceStateCommand";

    AdvanceStateCommand() = default;
    AdvanceStateCommand(eHeartsGameStates previousState, eHeartsGameStates nextState,
                        float delay = 0.0f)
        : Command(delay), previousState_(previousState), nextState_(nextState) {}

    eHeartsGameStates PreviousState() const { return previousState_; }
    eHeartsGameStates NextState() const { return nextState_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    eHeartsGameStates previousState_ = eHeartsGameStates::Game;
    eHeartsGameStates nextState_ = eHeartsGameStates::Game;
};

// Deal state to pass state, then the HUD and pass checks.
class AdvanceToPassCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "AdvanceToPassCommand";

    explicit AdvanceToPassCommand(float delay = 0.0f);

    const std::shared_ptr<AdvanceStateCommand>& GetAdvanceStateCommand() const { return advance_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::shared_ptr<AdvanceStateCommand> advance_;
};

// Pass state to a trick state, then the pass check (which sends the seats idle).
class AdvanceToTrickCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "AdvanceToTrickCommand";

    explicit AdvanceToTrickCommand(float delay = 0.0f);

    const std::shared_ptr<AdvanceStateCommand>& GetAdvanceStateCommand() const { return advance_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::shared_ptr<AdvanceStateCommand> advance_;
};

// Pushes the play state, then the HUD and play checks naming the seat to play.
class PushPlayCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PushPlayCommand";

    explicit PushPlayCommand(float delay = 0.0f);
    // The inner command may live inside this one.
    PushPlayCommand(const PushPlayCommand&) = delete;
    PushPlayCommand& operator=(const PushPlayCommand&) = delete;

    const std::shared_ptr<PushStateCommand>& GetPushStateCommand() const { return push_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    // A play is pushed at every turn: the inner command is made with this
    // one, and push_ points at it without owning it until a save read back
    // puts one of its own there.
    PushStateCommand ownPush_{eHeartsGameStates::Play};
    std::shared_ptr<PushStateCommand> push_;
};

// Counts the round up and clears the per-round values.
class AdvanceToRoundCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "AdvanceToRoundCommand";

    explicit AdvanceToRoundCommand(float delay = 0.0f) : Command(delay) {}

    bool WasMoonShot() const { return wasMoonShot_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;

private:
    bool wasMoonShot_ = false;
};

// Raises the round-start check; the banner (or the AI-only game) answers.
class RoundStartCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "RoundStartCommand";
    static constexpr int FirstRound = 1;

    explicit RoundStartCommand(float delay = 0.0f) : Command(delay) {}

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
};

class DealStartCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "DealStartCommand";

    explicit DealStartCommand(float delay = 0.0f) : Command(delay) {}

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
};

// Raises the tutorial-start check; the intro popup starts the first round.
class TutorialStartCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "TutorialStartCommand";

    explicit TutorialStartCommand(float delay = 0.0f) : Command(delay) {}

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
};

}  // namespace hearts
