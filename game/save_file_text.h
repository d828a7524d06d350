#pragma once
// The text of the save file, rebuilt after every human play without
// serialising the whole history again.
//
// The file is one compact JSON record whose "commands" list holds the groups
// newest first. A group whose commands had all run when its text was made,
// and that has not been undone since (its generation is the same), still
// records exactly what it did then: its text is kept and reused. Only the
// groups done since, and any that were still running, are serialised again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/command.h"

namespace hearts {

class SaveFileText {
public:
    using GroupList = std::vector<std::shared_ptr<CommandGroup>>;

    // `header` is the record's compact text with an empty "commands" list
    // as its last member; `groups` newest first. Nothing when a group cannot
    // be written or the header has another shape (the caller falls back).
    std::optional<std::string> Build(const std::string& header, const GroupList& groups);

    // How many groups the last Build serialised anew.
    std::size_t LastSerialisedCount() const { return lastSerialised_; }

private:
    struct Entry {
        std::shared_ptr<const CommandGroup> group;
        std::uint64_t generation = 0;
        bool complete = false;
        std::string text;
    };
    // Oldest first, as the stack grows.
    std::vector<Entry> entries_;
    std::size_t lastSerialised_ = 0;
};

}  // namespace hearts
