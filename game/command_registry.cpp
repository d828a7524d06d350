/*
 * Registers the command classes with the JSON layer by type name, so saved commands can be read
 * back as their own classes, and checks values that came from a save. Registration has to precede
 * reading, since a group with a command of unknown type fails the read. The checks that take
 * `error` return false and set it at the first fault, and leave it alone on success;
 * RequireIntactList throws instead.
 */
#include "game/command_registry.h"

#include <set>

#include "game/card_commands.h"
#include "game/command.h"
#include "game/powerup_commands.h"
#include "game/scoring_commands.h"

namespace hearts {
namespace {

template <class Cmd>
void Register() {
    platform::json::RegisterType<Cmd, Command<HeartsGame>>(Cmd::TypeName);
}

}  // namespace

// A new command class needs its line here: otherwise reading drops it from the list, and
// CommandGroupT then rejects the group because the counts differ.
void RegisterGameCommands() {
    Register<DealCommand>();
    Register<PassCardCommand>();
    Register<PassCommand>();
    Register<PassToTrickCommand>();
    Register<PlayCardCommand>();
    Register<PlayEndCommand>();
    Register<TrickEndCommand>();
    Register<TrickCollectCommand>();
    Register<RoundEndCommand>();
    Register<ResetDeckCommand>();
    Register<GoldenHandCommand>();
    Register<BlockPointsCommand>();
}

namespace record_checks {

// The set holds views into `ids`, which stays unchanged while they are in use. An empty list
// passes, and length is not limited here.
bool CardIDList(const std::vector<std::string>& ids, std::string_view what, std::string& error) {
    std::set<std::string_view> seen;
    for (const auto& id : ids) {
        if (!IsStandardCardID(id)) {
            error = std::string(what) + ": \"" + id + "\" is not a card id";
            return false;
        }
        if (!seen.insert(id).second) {
            error = std::string(what) + ": card \"" + id + "\" twice";
            return false;
        }
    }
    return true;
}

// One set spans all seats, so a card is refused when two seats hold it as well as when one seat
// holds it twice. Seats left out of the map and empty hands pass.
bool SeatCardIDMap(const SeatCardIDs& hands, std::size_t maxPerSeat, std::string_view what,
                   std::string& error) {
    std::set<std::string_view> seen;
    for (const auto& [seat, ids] : hands) {
        const auto where = std::string(what) + " of seat " + std::to_string(seat);
        if (!IsValidSeatID(seat)) {
            error = where + ": no such seat";
            return false;
        }
        if (ids.size() > maxPerSeat) {
            error = where + ": " + std::to_string(ids.size()) + " cards";
            return false;
        }
        for (const auto& id : ids) {
            if (!IsStandardCardID(id)) {
                error = where + ": \"" + id + "\" is not a card id";
                return false;
            }
            if (!seen.insert(id).second) {
                error = where + ": card \"" + id + "\" twice";
                return false;
            }
        }
    }
    return true;
}

// -1 stands for an unset seat and passes only when the caller allows it.
bool Seat(int seat, bool allowUnset, std::string_view what, std::string& error) {
    if (IsValidSeatID(seat) || (allowUnset && seat == -1)) {
        return true;
    }
    error = std::string(what) + ": no seat " + std::to_string(seat);
    return false;
}

// Needs exactly one value for each seat, and both bounds are inclusive: with min 0 and max 26, 26
// passes and 27 fails.
bool PerSeatInts(const std::vector<int>& values, int min, int max, std::string_view what,
                 std::string& error) {
    if (values.size() != static_cast<std::size_t>(SeatCount)) {
        error = std::string(what) + ": " + std::to_string(values.size()) + " entries, not " +
                std::to_string(SeatCount);
        return false;
    }
    for (const int value : values) {
        if (value < min || value > max) {
            error = std::string(what) + ": " + std::to_string(value) + " is out of range";
            return false;
        }
    }
    return true;
}

// Call this after the list has been read, with the number of elements that arrived: three in the
// file but two read means one was dropped. An absent or null list is accepted, whatever the count.
void RequireIntactList(platform::json::Archive& ar, std::string_view key, std::size_t readCount) {
    const auto& node = ar.Node();
    const auto list = node.find(std::string(key));
    if (list == node.end() || list->is_null()) {
        return;
    }
    if (!list->is_array() || list->size() != readCount) {
        throw platform::json::Error("\"" + std::string(key) + "\": an element of an unknown type");
    }
    // A null element counts towards the list's size, so matching counts do not rule one out.
    for (const auto& element : *list) {
        if (element.is_null()) {
            throw platform::json::Error("\"" + std::string(key) + "\": a null element");
        }
    }
}

}  // namespace record_checks

}  // namespace hearts
