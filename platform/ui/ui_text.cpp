/*
 * Lays out a string, blends its coloured runs into one RGBA texture and draws that texture as a
 * single quad aligned in the rectangle. Setters and LoadFields only store values; rendering waits
 * until RenderedTexture, called by Draw, finds that a fresh CurrentKey differs from the last
 * rendered one. Layout works in device pixels, which are canvas units times PixelScale, and the
 * measuring methods divide by that scale before they return. PreferredHeight, Lines and Render
 * give LayoutPixels the same arguments, so measured and drawn lines break alike.
 */
#include "platform/ui/ui_text.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/io/log.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_fields.h"

namespace platform {

Text::Text() = default;
Text::~Text() = default;

void Text::SetText(std::string text) {
    text_ = std::move(text);
}

void Text::SetFont(std::shared_ptr<const Font> font) {
    font_ = std::move(font);
}

void Text::SetFontSize(int size) {
    // Zero and negative sizes become 1, so the pixel size derived from it stays usable.
    fontSize_ = std::max(1, size);
}

void Text::SetWrap(bool wrap) {
    wrap_ = wrap;
}

void Text::SetRichText(bool rich) {
    richText_ = rich;
}

void Text::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
}

const Font* Text::EffectiveFont() const {
    if (font_) {
        return font_.get();
    }
    // Loaded on first use and held until the program ends, which keeps the returned raw pointer
    // valid. A null result is kept too, so a failed load is not tried again here.
    static const std::shared_ptr<const Font> fallback = Font::Default();
    return fallback.get();
}

float Text::PixelScale() const {
    if (const Canvas* canvas = GetRectTransform().RootCanvas()) {
        // The floor keeps the later divisions by this scale finite when the canvas reports zero.
        // Without a root canvas one unit is one pixel.
        return std::max(canvas->ScaleFactor(), 1e-3f);
    }
    return 1.0f;
}

Text::RenderKey Text::CurrentKey() const {
    RenderKey key;
    key.text = text_;
    key.font = EffectiveFont();
    const float scale = PixelScale();
    // Whole pixels only: size 24 at scale 1.5 gives 36, while at 1.01 it gives 24.24 and stays 24.
    key.pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * scale)));
    // Zero stands for no wrapping, so a wrapped text in a rectangle without width passes 1 instead
    // of turning wrapping off.
    key.wrapWidth = wrap_ ? std::max(GetRectTransform().Rect().Width() * scale, 1.0f) : 0.0f;
    key.lineSpacing = lineSpacing_;
    key.richText = richText_;
    key.alignment = alignment_;
    key.rgb = glm::vec3(color_);
    return key;
}

namespace {

constexpr float kMaxTextureSize = 8192.0f;

std::vector<TextLine> LayoutPixels(const std::string& text, const Font& font, int pixelSize,
                                   bool rich, float wrapWidth) {
    const auto runs = ParseRichText(text, rich);
    return BreakLines(
        runs, [&](std::string_view s) { return font.Measure(s, pixelSize); }, wrapWidth);
}

// The first line takes its full height and each further one adds a spaced step: 3 lines of 20
// pixels at spacing 1.5 give 20 + 2 * 30 = 80. Zero lines return early because lines - 1 would
// wrap around on the unsigned count.
float BlockHeight(std::size_t lines, float lineHeight, float spacing) {
    if (lines == 0) {
        return 0.0f;
    }
    return lineHeight + lineHeight * spacing * static_cast<float>(lines - 1);
}

// Clamped before scaling, so a channel above 1 becomes 255 and does not wrap; 0.5 gives 127.5,
// rounded to 128.
std::uint8_t ChannelToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

float Text::PreferredWidth() const {
    const RenderKey key = CurrentKey();
    if (text_.empty() || key.font == nullptr) {
        return 0.0f;
    }
    float widest = 0;
    // A wrap width of 0 keeps the result independent of the rectangle's current width.
    for (const auto& line : LayoutPixels(text_, *key.font, key.pixelSize, richText_, 0.0f)) {
        widest = std::max(widest, line.width);
    }
    return widest / PixelScale();
}

float Text::PreferredHeight() const {
    const RenderKey key = CurrentKey();
    if (text_.empty() || key.font == nullptr) {
        return 0.0f;
    }
    const auto lines = LayoutPixels(text_, *key.font, key.pixelSize, richText_, key.wrapWidth);
    return BlockHeight(lines.size(), key.font->LineHeight(key.pixelSize), lineSpacing_) /
           PixelScale();
}

std::vector<TextLine> Text::Lines() const {
    const RenderKey key = CurrentKey();
    if (key.font == nullptr) {
        return {};
    }
    auto lines = LayoutPixels(text_, *key.font, key.pixelSize, richText_, key.wrapWidth);
    const float scale = PixelScale();
    for (auto& line : lines) {
        line.width /= scale;
    }
    return lines;
}

// Works from the key for text and style, so the pixels match the key that RenderedTexture stores
// afterwards. With no font or no visible area it drops the old texture and leaves texture_ null.
void Text::Render(const RenderKey& key) {
    ++renderCount_;
    if (key.font == nullptr) {
        texture_.reset();
        return;
    }
    const Font& font = *key.font;
    auto lines = LayoutPixels(key.text, font, key.pixelSize, key.richText, key.wrapWidth);
    const float lineHeight = font.LineHeight(key.pixelSize);
    // Devices refuse larger textures; a long log shown in a debug label
    // keeps its first lines rather than showing nothing.
    const float lineStep = lineHeight * key.lineSpacing;
    // Lines whose block stays within the limit: for a height and step of 20, (8192 - 20) / 20 is
    // cut to 408, plus the first line makes 409, or 8180 pixels. A step of zero or less keeps one
    // line and avoids the division.
    const std::size_t fit =
        lineStep > 0 ? static_cast<std::size_t>((kMaxTextureSize - lineHeight) / lineStep) + 1 : 1;
    if (lines.size() > fit) {
        Log::Warning("Text \"" + GetGameObject().Name() + "\": " +
                     std::to_string(lines.size() - fit) + " lines beyond the largest texture");
        lines.resize(fit);
    }
    float widest = 0;
    for (auto& line : lines) {
        if (line.width > kMaxTextureSize) {
            line.width = kMaxTextureSize;  // the pixels past the edge are cut when blitting
        }
        widest = std::max(widest, line.width);
    }
    const int width = static_cast<int>(std::ceil(widest));
    const int height =
        static_cast<int>(std::ceil(BlockHeight(lines.size(), lineHeight, key.lineSpacing)));
    if (width <= 0 || height <= 0) {
        texture_.reset();
        return;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    // The anchors run left, centre, right within each row, so the remainder is the column:
    // MiddleRight is 5, and 5 % 3 = 2.
    const int column = static_cast<int>(key.alignment) % 3;  // 0 left, 1 centre, 2 right
    std::vector<std::uint8_t> coverage;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        // Lines align against the widest line, not the rectangle; Draw places the whole block.
        // With a widest line of 100, a line of 60 starts at 20 when centred and at 40 when
        // right-aligned.
        float x = column == 0   ? 0.0f
                  : column == 1 ? (widest - line.width) * 0.5f
                                : widest - line.width;
        // Computed from the line index each time, so rounding errors do not add up down the block.
        const int top = static_cast<int>(std::lround(lineStep * static_cast<float>(li)));
        for (const TextRun& run : line.runs) {
            // A tagged run brings its own alpha. Other runs are opaque here because Draw applies
            // the text's alpha.
            const glm::vec4 c = run.color ? *run.color : glm::vec4(key.rgb, 1.0f);
            int rw = 0;
            int rh = 0;
            if (font.RenderAlpha(run.text, key.pixelSize, rw, rh, coverage)) {
                const int left = static_cast<int>(std::lround(x));
                for (int y = 0; y < rh; ++y) {
                    const int ty = top + y;
                    // A run's bitmap can reach past a block with cut or tightly spaced lines;
                    // unclipped it would write outside the buffer.
                    if (ty < 0 || ty >= height) {
                        continue;
                    }
                    for (int px = 0; px < rw; ++px) {
                        const int tx = left + px;
                        if (tx < 0 || tx >= width) {
                            continue;
                        }
                        const float srcA =
                            coverage[static_cast<std::size_t>(y * rw + px)] / 255.0f * c.a;
                        if (srcA <= 0.0f) {
                            continue;
                        }
                        std::uint8_t* d = &rgba[(static_cast<std::size_t>(ty) * width + tx) * 4];
                        const float dstA = d[3] / 255.0f;
                        // Source-over blending with colours not multiplied by alpha: 0.5 over 0.5
                        // gives 0.75, the colours weigh 0.5 and 0.25, and the sum is divided by
                        // 0.75. The skip above keeps outA above zero.
                        const float outA = srcA + dstA * (1.0f - srcA);
                        for (int k = 0; k < 3; ++k) {
                            const float dst = d[k] / 255.0f;
                            d[k] = ChannelToByte((c[k] * srcA + dst * dstA * (1.0f - srcA)) / outA);
                        }
                        d[3] = ChannelToByte(outA);
                    }
                }
            }
            // Moves on even when RenderAlpha returned false, so the following runs keep their
            // places.
            x += font.Measure(run.text, key.pixelSize);
        }
    }
    if (texture_) {
        texture_->SetPixels(width, height, std::move(rgba));
    } else {
        texture_ = std::make_shared<Texture>(width, height, std::move(rgba), "text");
    }
}

const Texture* Text::RenderedTexture() {
    RenderKey key = CurrentKey();
    // hasRendered_ forces the first render even if the key equals a default one. The key is stored
    // even when no texture results, so an unchanged failure is not repeated every frame.
    if (!hasRendered_ || !(key == rendered_)) {
        Render(key);
        rendered_ = std::move(key);
        renderedScale_ = PixelScale();
        hasRendered_ = true;
    }
    return texture_.get();
}

void Text::Draw(UiDrawContext& context) {
    const glm::vec4 tint = Tint();
    const float alpha = color_.a * tint.a;
    // Tested before RenderedTexture, so invisible text costs no layout; changes made meanwhile are
    // rendered at the next visible draw.
    if (alpha <= 0.0f || text_.empty()) {
        return;
    }
    const Texture* texture = RenderedTexture();
    if (texture == nullptr) {
        return;
    }
    // Uses the scale the pixels were made at, since a small scale change may leave the key, and so
    // the texture, unchanged.
    const glm::vec2 size = glm::vec2(texture->Width(), texture->Height()) / renderedScale_;
    const UiRect r = GetRectTransform().Rect();
    const int column = static_cast<int>(alignment_) % 3;
    const int row = static_cast<int>(alignment_) / 3;  // 0 upper, 1 middle, 2 lower
    const float left = column == 0   ? r.min.x
                       : column == 1 ? r.Center().x - size.x * 0.5f
                                     : r.max.x - size.x;
    // The rectangle's y grows upwards, so the block hangs down from this edge, while v grows down
    // the texture and is 0 at the upper corners.
    const float top = row == 0   ? r.max.y
                      : row == 1 ? r.Center().y + size.y * 0.5f
                                 : r.min.y + size.y;
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    auto world = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const std::array<glm::vec3, 4> corners{world(left, top - size.y), world(left, top),
                                           world(left + size.x, top),
                                           world(left + size.x, top - size.y)};
    const std::array<glm::vec2, 4> uvs{glm::vec2(0, 1), glm::vec2(0, 0), glm::vec2(1, 0),
                                       glm::vec2(1, 1)};
    // The text's own red, green and blue are already in the pixels, so only the tint's are passed.
    context.Quad(texture, corners, uvs, glm::vec4(glm::vec3(tint), alpha));
}

void Text::LoadFields(FieldReader& reader) {
    Graphic::LoadFields(reader);
    reader.Field("text", text_);
    std::string fontPath;
    if (reader.Field("font", fontPath)) {
        font_ = Font::Load(fontPath);
    }
    // Read straight into the field, then passed through the setter to apply its minimum of 1.
    if (reader.Field("fontSize", fontSize_)) {
        SetFontSize(fontSize_);
    }
    static constexpr std::array<std::pair<TextAnchor, std::string_view>, 9> kAnchors{{
        {TextAnchor::UpperLeft, "UpperLeft"},
        {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"},
        {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"},
        {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},
        {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"},
    }};
    ui_fields::Enum(reader, "alignment", kAnchors, alignment_);
    reader.Field("wrap", wrap_);
    reader.Field("richText", richText_);
    reader.Field("lineSpacing", lineSpacing_);
}

}  // namespace platform
