#pragma once
// A TrueType font file of the packaged data (SDL2_ttf), opened once per pixel
// size. "Fonts/DejaVuSans" reads <data>/Fonts/DejaVuSans.ttf.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class Font {
public:
    // Cached by path for the process; null (logged) when the file is
    // missing or unreadable.
    static std::shared_ptr<const Font> Load(std::string_view path);
    // DejaVuSans, the font of texts that name none.
    static std::shared_ptr<const Font> Default();
    static std::shared_ptr<const Font> DefaultBold();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return path_; }

    // In pixels at the given size.
    float Measure(std::string_view utf8, int pixelSize) const;
    float LineHeight(int pixelSize) const;
    float Ascent(int pixelSize) const;

    // Renders a UTF-8 string as white coverage: one byte per pixel (alpha),
    // rows from the top, width × LineHeight. False when the font cannot draw.
    bool RenderAlpha(std::string_view utf8, int pixelSize, int& width, int& height,
                     std::vector<std::uint8_t>& alpha) const;

private:
    struct Handle;
    explicit Font(std::string path, std::vector<std::uint8_t> bytes);
    Handle* SizeHandle(int pixelSize) const;

    std::string path_;
    std::vector<std::uint8_t> bytes_;
    mutable std::map<int, std::unique_ptr<Handle>> sizes_;
};

}  // namespace platform
