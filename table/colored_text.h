#pragma once
// A label wrapped in a rich-text colour tag, "<color=#RRGGBB>text</color>",
// built on first use and kept.
#include <string>

#include <glm/glm.hpp>

namespace hearts {

class ColoredText {
public:
    ColoredText(std::string plainText, const glm::vec4& color)
        : plainText_(std::move(plainText)), color_(color) {}

    const std::string& PlainText() const { return plainText_; }
    const glm::vec4& Color() const { return color_; }
    // Built once; later calls return the same string.
    const std::string& Text() const;

private:
    std::string plainText_;
    glm::vec4 color_;
    mutable std::string coloredText_;
};

// Six uppercase hexadecimal digits RRGGBB; alpha is left out.
std::string HtmlColorStringRGB(const glm::vec4& color);

}  // namespace hearts
