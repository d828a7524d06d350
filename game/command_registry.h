#pragma once
// The closed list of command classes a save file may name, and the checks
// their IsValidRecord share. A "$type" that is not registered here fails the
// read of the whole save.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

// Registers every concrete game command under its "$type" name; safe to call
// more than once. Call before any save file is read.
void RegisterGameCommands();

namespace record_checks {

// Each fills `error` and answers false on the first fault found.

// Card ids of the deck, none twice.
bool CardIDList(const std::vector<std::string>& ids, std::string_view what, std::string& error);
// Seats 0 to 3, card ids of the deck, no card id twice over all seats, and at
// most `maxPerSeat` cards a seat.
bool SeatCardIDMap(const SeatCardIDs& hands, std::size_t maxPerSeat, std::string_view what,
                   std::string& error);
// Seat id, or -1 when `allowUnset`.
bool Seat(int seat, bool allowUnset, std::string_view what, std::string& error);
// One entry per seat, each within min..max.
bool PerSeatInts(const std::vector<int>& values, int min, int max, std::string_view what,
                 std::string& error);

// Reading drops list elements of unknown classes and reads null elements as
// empty ones; a command whose list lost or blanked an entry would replay a
// different game, so it fails the read. Throws platform::json::Error.
void RequireIntactList(platform::json::Archive& ar, std::string_view key, std::size_t readCount);

}  // namespace record_checks

}  // namespace hearts
