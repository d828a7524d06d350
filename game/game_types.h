#pragma once
// Small value types of the card game that many files share, and the range
// checks that loaded records use before any of their values index a seat, a
// state or the deck.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/json.h"

namespace hearts {

// The game's six flow states; saved inside commands as their numbers.
enum class eHeartsGameStates {
    Game = 0,
    Round = 1,
    Deal = 2,
    Pass = 3,
    Play = 4,
    Trick = 5,
    qty = 6
};

// Saved inside commands as numbers; only the set-up record spells it as a name.
enum class PassDirection { Left = 0, Right = 1, Across = 2, None = 3 };

enum class GameType { Local = 0, Auto = 1 };

inline constexpr int SeatCount = 4;

// Card ids dealt to each seat, by seat id.
using SeatCardIDs = std::map<int, std::vector<std::string>>;

// One guide message of the tutorial games.
struct TutorialMessageData {
    // Empty hides the message box.
    std::string TutorialMessage;
    float Delay = 0.0f;
    int PlayerIndexTrigger = 0;
    bool ShowTutorialFinger = false;

    void Serialize(platform::json::Archive& ar) {
        ar("TutorialMessage", TutorialMessage);
        ar("Delay", Delay);
        ar("PlayerIndexTrigger", PlayerIndexTrigger);
        ar("ShowTutorialFinger", ShowTutorialFinger);
    }
};

inline constexpr bool IsValidSeatID(int seat) {
    return seat >= 0 && seat < SeatCount;
}

inline constexpr bool IsValidGameState(int state) {
    return state >= static_cast<int>(eHeartsGameStates::Game) &&
           state < static_cast<int>(eHeartsGameStates::qty);
}

inline constexpr bool IsValidPassDirection(int direction) {
    return direction >= static_cast<int>(PassDirection::Left) &&
           direction <= static_cast<int>(PassDirection::None);
}

// Whether `id` names one of the 52 cards of the authored deck (rank id then
// suit id, "10H", "QS"). A save is read at start-up, before any card asset is
// loaded, so loaded commands check their ids against this fixed set.
inline bool IsStandardCardID(std::string_view id) {
    static constexpr std::array<std::string_view, 13> ranks = {"2", "3",  "4", "5", "6", "7", "8",
                                                               "9", "10", "J", "Q", "K", "A"};
    static constexpr std::string_view suits = "CDHS";
    if (id.size() < 2 || suits.find(id.back()) == std::string_view::npos) {
        return false;
    }
    const auto rank = id.substr(0, id.size() - 1);
    for (const auto candidate : ranks) {
        if (candidate == rank) {
            return true;
        }
    }
    return false;
}

// The set-up record spells these two as member names, exactly and
// case-sensitively.
inline constexpr std::array<std::pair<GameType, std::string_view>, 2> GameTypeNames = {
    {{GameType::Local, "Local"}, {GameType::Auto, "Auto"}}};

inline constexpr std::array<std::pair<PassDirection, std::string_view>, 4> PassDirectionNames = {
    {{PassDirection::Left, "Left"},
     {PassDirection::Right, "Right"},
     {PassDirection::Across, "Across"},
     {PassDirection::None, "None"}}};

template <class E, std::size_t N>
std::optional<E> ParseMemberName(const std::array<std::pair<E, std::string_view>, N>& names,
                                 std::string_view text) {
    for (const auto& [value, name] : names) {
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

template <class E, std::size_t N>
std::string_view MemberName(const std::array<std::pair<E, std::string_view>, N>& names, E value) {
    for (const auto& [candidate, name] : names) {
        if (candidate == value) {
            return name;
        }
    }
    return {};
}

}  // namespace hearts
