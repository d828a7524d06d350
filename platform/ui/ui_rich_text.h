#pragma once
// Rich-text colour tags and line breaking, apart from any font so that they
// can be reasoned about (and tested) on their own.
//
// Tags: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (red, green, blue,
// yellow, white, black, grey/gray, orange, purple, cyan, magenta, lightblue,
// brown, lime, ...) up to </color>; tags nest. A tag that is not one of
// these, or is not well formed, stays in the text as written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// "#RRGGBB", "#RRGGBBAA" or a colour name (case-insensitive), as 0..1 RGBA.
std::optional<glm::vec4> ParseHtmlColor(std::string_view text);
// Six uppercase hexadecimal digits RRGGBB of a colour (alpha left out).
std::string ColorToHtmlStringRGB(const glm::vec4& color);
// Eight digits RRGGBBAA.
std::string ColorToHtmlStringRGBA(const glm::vec4& color);

// A piece of text in one colour; color is nullopt in the text's own colour.
struct TextRun {
    std::string text;
    std::optional<glm::vec4> color;
    bool operator==(const TextRun&) const = default;
};

// Splits marked-up text into runs of one colour, dropping the tags; with
// richText false, one run of the text as it is.
std::vector<TextRun> ParseRichText(std::string_view text, bool richText = true);
// The text without its tags.
std::string StripRichText(std::string_view text);

// One laid-out line: its runs and its width.
struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
};

// Width of a UTF-8 string in the caller's units.
using TextMeasure = std::function<float(std::string_view)>;

// Breaks runs into lines at '\n' and, when maxWidth > 0, at spaces so that no
// line is wider than maxWidth; a word wider than a whole line is broken
// between characters. Spaces at a wrap are dropped; a line always keeps at
// least one character, so nothing is lost however narrow the width.
std::vector<TextLine> BreakLines(const std::vector<TextRun>& runs, const TextMeasure& measure,
                                 float maxWidth);

// The byte length of the UTF-8 sequence starting with this byte (1 for a
// stray continuation byte, so that bad input still advances).
int Utf8SequenceLength(unsigned char lead);

}  // namespace platform
