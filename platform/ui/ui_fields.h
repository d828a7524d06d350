/*
 * Reads one named template field into a typed value and returns whether a usable value was stored.
 * A field the reader does not supply returns false with no message from here, so callers can keep
 * their defaults. Color and Enum log a value they cannot interpret, with the reader's context, and
 * leave the output as it was.
 */
#pragma once
// Template field readers shared by the UI components (colours in any of their
// written forms, names of enumerations, sprite paths).
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/object_template.h"
#include "platform/io/log.h"
#include "platform/ui/ui_rich_text.h"
#include "platform/ui/ui_sprite.h"

namespace platform::ui_fields {

// "color": [r, g, b, a] (0..1), [r, g, b], "#RRGGBB[AA]" or a colour name.
inline bool Color(FieldReader& reader, std::string_view name, glm::vec4& out) {
    json::Json node;
    if (!reader.Field(name, node)) {
        return false;
    }
    if (node.is_string()) {
        if (auto c = ParseHtmlColor(node.get<std::string>())) {
            out = *c;
            return true;
        }
    } else if (node.is_array() && (node.size() == 3 || node.size() == 4)) {
        bool numbers = true;
        for (const auto& v : node) {
            numbers = numbers && v.is_number();
        }
        if (numbers) {
            for (std::size_t i = 0; i < node.size(); ++i) {
                out[static_cast<int>(i)] = node[i].get<float>();
            }
            if (node.size() == 3) {
                out.a = 1.0f;
            }
            return true;
        }
    }
    Log::Error(reader.Context() + ": field \"" + std::string(name) + "\" is not a colour");
    return false;
}

// An enumeration written by name.
template <class E, std::size_t N>
bool Enum(FieldReader& reader, std::string_view name,
          const std::array<std::pair<E, std::string_view>, N>& names, E& out) {
    std::string text;
    if (!reader.Field(name, text)) {
        return false;
    }
    for (const auto& [value, valueName] : names) {
        // The match is exact, including case; the first equal name wins.
        if (valueName == text) {
            out = value;
            return true;
        }
    }
    Log::Error(reader.Context() + ": field \"" + std::string(name) + "\" has no value \"" + text +
               "\"");
    return false;
}

inline bool SpritePath(FieldReader& reader, std::string_view name,
                       std::shared_ptr<const Sprite>& out) {
    std::string path;
    if (!reader.Field(name, path)) {
        return false;
    }
    // Unlike the readers above, this replaces out even on failure: a path that does not load
    // leaves it null.
    out = Sprite::Load(path);
    return out != nullptr;
}

}  // namespace platform::ui_fields
