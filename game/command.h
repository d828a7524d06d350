#pragma once
// Undoable, savable game commands, their groups and the game's undo and redo
// stacks.
//
// The game type T is what the commands act on. It must provide
//   void AddAction(std::function<void()> action, bool runImmediately, float delay);
//       run `action` now when runImmediately, else queue it to run later,
//       `delay` seconds after the game took it from its queue;
//   void SaveCommands();
//       write the save file from the game's command stack.
// A command that has not run yet becomes one queued action; a command that
// has run before repeats at once with `redo` set, reusing what it recorded.
// A game whose AddAction runs every action the moment it is added may also
// provide
//   bool RunsActionsAtOnce() const;   true while that holds;
//   bool StartActionAtOnce();         counts one such action, or answers
//                                     false when none may run any more;
// its groups then run their commands' first runs themselves, without
// building an action for each.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

template <class T>
concept CommandGame = requires(T& game, std::function<void()> action) {
    game.AddAction(std::move(action), false, 0.0f);
    game.SaveCommands();
};

template <class T>
concept ActionsAtOnceGame = CommandGame<T> && requires(T& game, const T& view) {
    { view.RunsActionsAtOnce() } -> std::convertible_to<bool>;
    { game.StartActionAtOnce() } -> std::convertible_to<bool>;
};

template <class T>
class Command {
public:
    virtual ~Command() = default;

    bool HasExecuted() const { return hasExecuted_; }
    float Delay() const { return delay_; }
    void SetHasExecuted(bool hasExecuted) { hasExecuted_ = hasExecuted; }

    // `redo` true: the command ran before and repeats what it recorded then.
    virtual void Do(T& game, bool redo) = 0;
    virtual void Undo(T& game) = 0;

    // Overrides call this first, then add what their Do recorded.
    virtual void Serialize(platform::json::Archive& ar) {
        ar("HasExecuted", hasExecuted_);
        ar("Delay", delay_);
    }

    // A command read from a save file is outside input, and its Do and Undo
    // index seats, states and the deck with what it recorded. After a whole
    // group has been read, each command is asked here whether its values are
    // ones the game could have written: seat ids 0 to 3 (IsValidSeatID), state
    // values 0 to 5 (IsValidGameState), card ids of the deck
    // (IsStandardCardID), inner commands valid in turn. False, with `error`
    // saying why, makes the whole file unreadable, as if it did not parse.
    // Every command that records such values must override this; the
    // record's Delay is checked by the group.
    virtual bool IsValidRecord(std::string& error) const {
        (void)error;
        return true;
    }

    // Whether the game must write its save file once this command's group
    // has run, though the group carries no "save" tag: a command whose
    // outcome a resume must not lose (a spent power-up, the game's end).
    // Asked after the command has run.
    virtual bool SavesGameWhenDone() const { return false; }

protected:
    explicit Command(float delay = 0.0f) : delay_(delay) {}
    Command(const Command&) = default;
    Command& operator=(const Command&) = default;
    Command(Command&&) noexcept = default;
    Command& operator=(Command&&) noexcept = default;

private:
    bool hasExecuted_ = false;
    float delay_ = 0.0f;
};

// Commands done and undone as one unit. Always owned by a shared_ptr: a queued
// action keeps its group alive until it has run.
template <class T>
class CommandGroupT : public std::enable_shared_from_this<CommandGroupT<T>> {
public:
    static constexpr std::string_view TypeName = "CommandGroup";
    // When the group's last command has run, the game writes its save file.
    static constexpr std::string_view SaveTag = "save";
    // The start of a human turn, where the undo power-up returns to.
    static constexpr std::string_view UndoPointTag = "undo_point";

    using CommandPtr = std::shared_ptr<Command<T>>;

    CommandGroupT() = default;
    // Null entries are dropped.
    explicit CommandGroupT(std::vector<CommandPtr> commands,
                           std::optional<std::vector<std::string>> tags = std::nullopt)
        : commands_(std::move(commands)), tags_(std::move(tags)) {
        std::erase(commands_, nullptr);
    }
    // A group has one identity: the stacks and the queued actions point at it.
    CommandGroupT(const CommandGroupT&) = delete;
    CommandGroupT& operator=(const CommandGroupT&) = delete;

    const std::vector<CommandPtr>& Commands() const { return commands_; }
    const std::optional<std::vector<std::string>>& Tags() const { return tags_; }

    // Repeats the commands that ran before, at once, and queues the others.
    void Do(T& game) {
        static_assert(CommandGame<T>);
        // A command that runs at once may add groups, never commands to this
        // one, so the list walked here stays as it is. The caller holds the
        // group.
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            Command<T>& command = *commands_[i];
            if (command.HasExecuted()) {
                command.Do(game, true);
            } else if (RunsActionsAtOnce(game)) {
                if constexpr (ActionsAtOnceGame<T>) {
                    // What AddAction would have done with the queued action.
                    if (game.StartActionAtOnce()) {
                        RunFirstTime(game, command, generation_);
                    }
                }
            } else {
                game.AddAction(MakeQueuedAction(game, commands_[i]), false, command.Delay());
            }
        }
    }

    // Undoes the commands that ran, last first. They stay executed, so a redo
    // repeats them instead of deciding anew.
    void Undo(T& game) {
        // Actions still queued for this group belong to the run being taken
        // back; a redo queues fresh ones.
        ++generation_;
        const auto commands = commands_;
        for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
            if ((*it)->HasExecuted()) {
                (*it)->Undo(game);
            }
        }
    }

    // Changes whenever the group is undone; a group whose commands have all
    // run and whose generation is unchanged still records what it did then.
    std::uint64_t Generation() const { return generation_; }

    bool HaveAllCommandsExecuted() const {
        for (const auto& command : commands_) {
            if (!command->HasExecuted()) {
                return false;
            }
        }
        return true;
    }

    bool HasTag(std::string_view tag) const {
        if (!tags_) {
            return false;
        }
        for (const auto& candidate : *tags_) {
            if (candidate == tag) {
                return true;
            }
        }
        return false;
    }

    // The queued action of one of this group's commands: runs it as a first
    // run, marks it executed and, when that completed a group tagged "save",
    // has the game save. It does nothing once the group has been undone since
    // the action was made, or when the command has already run, so a command
    // left in the queue by an undo neither runs after it nor twice on redo.
    std::function<void()> MakeQueuedAction(T& game, CommandPtr command) {
        static_assert(CommandGame<T>);
        return [group = this->shared_from_this(), command = std::move(command),
                generation = generation_,
                target = &game]() { group->RunFirstTime(*target, *command, generation); };
    }

    // Tagged "save", or holding a command that asks for a save once done.
    bool SavesGameWhenDone() const {
        if (HasTag(SaveTag)) {
            return true;
        }
        for (const auto& command : commands_) {
            if (command->SavesGameWhenDone()) {
                return true;
            }
        }
        return false;
    }

    // Whether a group read from a save holds only commands the game could
    // have written; `error` says why not.
    bool IsValidRecord(std::string& error) const {
        bool executedSoFar = true;
        for (std::size_t i = 0; i < commands_.size(); ++i) {
            const auto& command = commands_[i];
            const auto where = "command " + std::to_string(i) + ": ";
            if (!command) {
                error = where + "null";
                return false;
            }
            // A negative or non-finite delay would hold the action queue forever.
            if (!std::isfinite(command->Delay()) || command->Delay() < 0.0f) {
                error = where + "invalid Delay";
                return false;
            }
            // Commands run in order, so only a leading run of them has executed;
            // anything else would be redone ahead of the commands before it.
            if (command->HasExecuted() && !executedSoFar) {
                error = where + "executed after a command that has not";
                return false;
            }
            executedSoFar = command->HasExecuted();
            std::string reason;
            if (!command->IsValidRecord(reason)) {
                error = where + reason;
                return false;
            }
        }
        return true;
    }

    void Serialize(platform::json::Archive& ar) {
        ar("Tags", tags_);
        ar("Commands", commands_);
        if (ar.IsReading()) {
            CheckReadRecord(ar.Node());
        }
    }

private:
    static bool RunsActionsAtOnce(const T& game) {
        if constexpr (ActionsAtOnceGame<T>) {
            return game.RunsActionsAtOnce();
        } else {
            (void)game;
            return false;
        }
    }

    // The body of a queued action: see MakeQueuedAction.
    void RunFirstTime(T& game, Command<T>& command, std::uint64_t generation) {
        if (generation_ != generation || command.HasExecuted()) {
            return;
        }
        command.Do(game, false);
        command.SetHasExecuted(true);
        // The test follows every command, so it passes once: after the last.
        if (HaveAllCommandsExecuted() && SavesGameWhenDone()) {
            game.SaveCommands();
        }
    }

    // Reading drops list elements of unknown classes with a warning; a group
    // with a command missing would replay a different game, so it fails the
    // whole read instead.
    void CheckReadRecord(const platform::json::Json& node) const {
        const auto list = node.find("Commands");
        if (list == node.end() || !list->is_array()) {
            throw platform::json::Error("CommandGroup: \"Commands\" is not a list");
        }
        if (list->size() != commands_.size()) {
            throw platform::json::Error("CommandGroup: a command of unknown type");
        }
        std::string error;
        if (!IsValidRecord(error)) {
            throw platform::json::Error("CommandGroup: " + error);
        }
    }

    std::vector<CommandPtr> commands_;
    std::optional<std::vector<std::string>> tags_;
    std::uint64_t generation_ = 0;
};

// The groups that were done (undo stack) and undone (redo stack); back() is
// the top of each.
template <class T>
class CommandStackT {
public:
    using GroupPtr = std::shared_ptr<CommandGroupT<T>>;

    CommandStackT() = default;
    CommandStackT(const CommandStackT&) = delete;
    CommandStackT& operator=(const CommandStackT&) = delete;

    const std::vector<GroupPtr>& UndoStack() const { return undoStack_; }
    const std::vector<GroupPtr>& RedoStack() const { return redoStack_; }

    // The only way a group enters the game. It is pushed before its commands
    // run, and nothing can be redone after it.
    void Do(GroupPtr group, T& game) {
        if (!group) {
            return;
        }
        undoStack_.push_back(group);
        redoStack_.clear();
        group->Do(game);
    }

    void Undo(T& game) {
        if (undoStack_.empty()) {
            return;
        }
        auto group = undoStack_.back();
        undoStack_.pop_back();
        redoStack_.push_back(group);
        group->Undo(game);
    }

    // Commands that had run repeat at once; the others are queued anew.
    void Redo(T& game) {
        if (redoStack_.empty()) {
            return;
        }
        auto group = redoStack_.back();
        redoStack_.pop_back();
        undoStack_.push_back(group);
        group->Do(game);
    }

    // The save file's order: the undo stack from its top, then the redo stack
    // from its top.
    std::vector<GroupPtr> GroupsForSave() const {
        std::vector<GroupPtr> groups(undoStack_.rbegin(), undoStack_.rend());
        groups.insert(groups.end(), redoStack_.rbegin(), redoStack_.rend());
        return groups;
    }

    // Rebuilds a saved history: from the last entry of the list (the oldest)
    // to the first, each group is done again.
    void Replay(const std::vector<GroupPtr>& saved, T& game) {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            Do(*it, game);
        }
    }

private:
    std::vector<GroupPtr> undoStack_;
    std::vector<GroupPtr> redoStack_;
};

class HeartsGame;
using CommandGroup = CommandGroupT<HeartsGame>;
using CommandStack = CommandStackT<HeartsGame>;

}  // namespace hearts
