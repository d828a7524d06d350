#pragma once
// A UI text: UTF-8 with optional rich-text colour tags, a font and size,
// alignment within its rectangle and word wrapping. The text is rendered into
// a texture of its own, again only when the text, font, size, wrapping width,
// canvas scale or colour (red, green, blue) change; the alpha is applied when
// drawing, so fades cost nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/texture.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_rich_text.h"

namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);

    const std::shared_ptr<const Font>& GetFont() const { return font_; }
    // Null uses the default font.
    void SetFont(std::shared_ptr<const Font> font);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    // Wrap words at the rectangle's width (else lines overflow it).
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    bool RichText() const { return richText_; }
    void SetRichText(bool rich);
    // Multiplies the font's line height.
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);

    // The text's natural size in canvas units: the widest line without
    // wrapping, and the height of all lines wrapped at the current width.
    float PreferredWidth() const;
    float PreferredHeight() const;
    // The lines as laid out at the current width (canvas units).
    std::vector<TextLine> Lines() const;

    // The rendered texture (null while the text is empty); renders first when
    // something changed.
    const Texture* RenderedTexture();
    // How many times the text was rendered (to check that nothing re-renders
    // without need).
    int RenderCount() const { return renderCount_; }

    void Draw(UiDrawContext& context) override;

    // Graphic's fields, and "text", "font": font path, "fontSize",
    // "alignment": "UpperLeft" .. "LowerRight", "wrap", "richText",
    // "lineSpacing".
    void LoadFields(FieldReader& reader) override;

private:
    struct RenderKey {
        std::string text;
        const Font* font = nullptr;
        int pixelSize = 0;
        float wrapWidth = 0;
        float lineSpacing = 1;
        bool richText = true;
        TextAnchor alignment = TextAnchor::UpperLeft;
        glm::vec3 rgb{1.0f};
        bool operator==(const RenderKey&) const = default;
    };
    // Null only when no font can be read at all (logged by Font).
    const Font* EffectiveFont() const;
    float PixelScale() const;
    RenderKey CurrentKey() const;
    void Render(const RenderKey& key);

    std::string text_;
    std::shared_ptr<const Font> font_;
    int fontSize_ = 24;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool richText_ = true;
    float lineSpacing_ = 1.0f;

    std::shared_ptr<Texture> texture_;
    RenderKey rendered_;
    bool hasRendered_ = false;
    int renderCount_ = 0;
    float renderedScale_ = 1.0f;
};

}  // namespace platform
