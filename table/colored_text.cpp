/*
 * Formats a label and its colour as a rich-text tag, cached on first use.
 */
#include "table/colored_text.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/mathf.h"

namespace hearts {

namespace {

// Halves round to even, as the engines' colour-to-byte conversion does.
unsigned ToByte(float channel) {
    // 0.5 gives 127.5, which rounds to the even 128.
    return static_cast<unsigned>(std::nearbyint(platform::Clamp01(channel) * 255.0f));
}

}  // namespace

std::string HtmlColorStringRGB(const glm::vec4& color) {
    return fmt::format("{:02X}{:02X}{:02X}", ToByte(color.r), ToByte(color.g), ToByte(color.b));
}

const std::string& ColoredText::Text() const {
    // The tag text is never empty, so an empty cache means not yet built, even for an empty label.
    if (coloredText_.empty()) {
        coloredText_ =
            fmt::format("<color=#{0}>{1}</color>", HtmlColorStringRGB(color_), plainText_);
    }
    return coloredText_;
}

}  // namespace hearts
