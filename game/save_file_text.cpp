/*
 * Assembles the save text from the header and one cached string per command group. Build walks the
 * groups from the oldest, moves over each cached entry that still holds or serialises the group
 * again, then joins the strings newest first inside the header's empty list. The entries stay for
 * the next call and are matched by their place from the bottom of the stack.
 */
#include "game/save_file_text.h"

#include <string_view>

#include "platform/io/json.h"

namespace hearts {
namespace {

constexpr std::string_view kEmptyCommandsEnd = "\"commands\":[]}";

std::string GroupText(const std::shared_ptr<CommandGroup>& group) {
    // The same text the whole record's dump gives this element.
    return platform::json::Dump(platform::json::ToJson(group, platform::json::Options{true, false}),
                                false);
}

}  // namespace

std::optional<std::string> SaveFileText::Build(const std::string& header, const GroupList& groups) {
    lastSerialised_ = 0;
    if (header.size() < kEmptyCommandsEnd.size() ||
        std::string_view(header).substr(header.size() - kEmptyCommandsEnd.size()) !=
            kEmptyCommandsEnd) {
        return std::nullopt;
    }
    const std::size_t count = groups.size();
    std::vector<Entry> next;
    next.reserve(count);
    std::size_t total = header.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Oldest first: entry i is the group i places from the bottom.
        const auto& group = groups[count - 1 - i];
        if (!group) {
            // Entries already moved into next are lost here, but their slots keep a null group, so
            // the next Build matches none of them and serialises those groups afresh.
            return std::nullopt;
        }
        // The pointer test catches another group standing in the same place, as after an undo
        // followed by a new play.
        if (i < entries_.size() && entries_[i].group == group && entries_[i].complete &&
            entries_[i].generation == group->Generation()) {
            next.push_back(std::move(entries_[i]));
        } else {
            Entry entry;
            entry.group = group;
            entry.generation = group->Generation();
            entry.complete = group->HaveAllCommandsExecuted();
            entry.text = GroupText(group);
            ++lastSerialised_;
            next.push_back(std::move(entry));
        }
        // One more for a comma; with 3 groups only 2 are written, so the reserve is 1 too large.
        total += next.back().text.size() + 1;
    }
    entries_ = std::move(next);

    std::string text;
    text.reserve(total);
    text.append(header, 0, header.size() - 2);  // up to and with the list's '['
    for (std::size_t i = count; i-- > 0;) {
        text += entries_[i].text;
        if (i != 0) {
            text += ',';
        }
    }
    text += "]}";
    return text;
}

}  // namespace hearts
