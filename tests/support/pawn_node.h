#pragma once
// The template node of one seat's pawn with its hand, tricks, play and
// collect containers, as the table scene lays a seat out, for tests that
// build a table of their own.
#include <string>

#include "platform/io/json.h"

namespace hearts::test_support {

inline platform::json::Json PawnNode(int seat, const std::string& handType = "Hand") {
    using platform::json::Json;
    const std::string s = std::to_string(seat);
    auto container = [&](const std::string& name, const std::string& type) {
        return Json{{"name", name + s}, {"components", {{{"type", type}, {"id", name + s}}}}};
    };
    return Json{{"name", "Pawn" + s},
                {"components",
                 {{{"type", "PlayerPawn"},
                   {"id", "pawn" + s},
                   {"fields",
                    {{"handContainer", {{"$ref", "hand" + s}}},
                     {"tricksContainer", {{"$ref", "tricks" + s}}},
                     {"playContainer", {{"$ref", "play" + s}}},
                     {"collectContainer", {{"$ref", "collect" + s}}}}}}}},
                {"children",
                 {container("hand", handType), container("tricks", "Trick"),
                  container("play", "Trick"), container("collect", "Trick")}}};
}

}  // namespace hearts::test_support
