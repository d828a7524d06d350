// Rich-text colour tags, line breaking, and texts measured and rendered with
// the packaged font.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ui_font.h"
#include "platform/ui/ui_rich_text.h"
#include "platform/ui/ui_text.h"
#include "tests/support/ui_fixture.h"

using namespace platform;
using testing_support::RecordingRenderDevice;

namespace platform {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in TextRun's own
// namespace. In the unnamed namespace below it would be missed, and failures would print raw
// bytes.
void PrintTo(const TextRun& run, std::ostream* os) {
    *os << "\"" << run.text << "\"";
    // A run without a colour prints no hash, which tells it apart from a run that a tag coloured.
    if (run.color) {
        *os << " #" << ColorToHtmlStringRGBA(*run.color);
    }
}
}  // namespace platform

namespace {

const glm::vec4 kRed{1, 0, 0, 1};
const glm::vec4 kYellow{1, 1, 0, 1};

TEST(UiRichText, ParsesColourTags) {
    struct Case {
        const char* input;
        // A run whose colour is empty was not inside a tag. That differs from a run with an
        // explicit colour, even one that would look the same on screen.
        std::vector<TextRun> runs;
    };
    // Rejected tags join the text around them in a single run instead of splitting it. Names and
    // hex digits match in either case, and the eight digit form carries alpha: 80 in hex is 128,
    // so 128 / 255. An empty text gives no runs at all, not one empty run.
    const Case cases[] = {
        {"plain", {{"plain", std::nullopt}}},
        {"a<color=#FF0000>b</color>c", {{"a", {}}, {"b", kRed}, {"c", {}}}},
        {"<color=#ff000080>x</color>", {{"x", glm::vec4(1, 0, 0, 128 / 255.0f)}}},
        {"BLOCK <color=yellow>12</color> PTS", {{"BLOCK ", {}}, {"12", kYellow}, {" PTS", {}}}},
        {"<color=YELLOW>x</color>", {{"x", kYellow}}},
        // Nested tags return to the outer colour.
        {"<color=red>a<color=yellow>b</color>c</color>",
         {{"a", kRed}, {"b", kYellow}, {"c", kRed}}},
        // An unclosed tag colours to the end.
        {"<color=red>open", {{"open", kRed}}},
        // What is not a known, well-formed tag stays as text.
        {"1 < 2 <b>x</b>", {{"1 < 2 <b>x</b>", {}}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", {}}}},
        {"<color=notacolour>x", {{"<color=notacolour>x", {}}}},
        {"stray</color>", {{"stray</color>", {}}}},
        {"<color=red", {{"<color=red", {}}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseRichText(c.input), c.runs) << c.input;
    }
    // With the second argument false the tags are plain characters and stay in one uncoloured run.
    EXPECT_EQ(ParseRichText("<color=red>x</color>", false),
              (std::vector<TextRun>{{"<color=red>x</color>", {}}}));
    EXPECT_EQ(StripRichText("<color=#00FF00>+</color>3"), "+3");
}

// Channels are rounded, not cut off: 0.5 × 255 = 127.5 becomes 128, which is 80 in hex. The RGB
// form drops alpha, and reading six digits back gives an alpha of 1, so yellow survives the round
// trip.
TEST(UiRichText, WritesHtmlColours) {
    EXPECT_EQ(ColorToHtmlStringRGB(kRed), "FF0000");
    EXPECT_EQ(ColorToHtmlStringRGB(glm::vec4(0.5f, 1.0f, 0.0f, 0.2f)), "80FF00");
    EXPECT_EQ(ColorToHtmlStringRGBA(glm::vec4(0, 0, 1, 0.5f)), "0000FF80");
    EXPECT_EQ(*ParseHtmlColor("#" + ColorToHtmlStringRGB(kYellow)), kYellow);
}

// One unit per character (code point), so widths are easy to reason about.
float CountCodePoints(std::string_view s) {
    // The index jumps by the length that each lead byte announces, so "Ä", two bytes long, counts
    // as 1. This needs well-formed UTF-8 that starts on a lead byte.
    float n = 0;
    for (std::size_t i = 0; i < s.size();
         i += static_cast<std::size_t>(Utf8SequenceLength(static_cast<unsigned char>(s[i])))) {
        ++n;
    }
    return n;
}

// Joins the runs of a line so that the break tests compare text alone, however colours split it. A
// line without runs becomes an empty string, which keeps blank lines visible.
std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string s;
        for (const auto& run : line.runs) {
            s += run.text;
        }
        out.push_back(s);
    }
    return out;
}

// A width of 0 turns wrapping off, while newlines still break. The space at a break is dropped and
// does not count: "the quick" is 9 wide and fits in 9, but not in 8. A word longer than the line
// starts on a new one and is then cut, so "ab abcdefgh" at 4 gives "ab", "abcd", "efgh".
TEST(UiRichText, BreaksLinesAtSpacesNewlinesAndInsideLongWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the quick brown fox", 0, {"the quick brown fox"}},
        {"the quick brown fox", 10, {"the quick", "brown fox"}},
        {"the quick brown fox", 9, {"the quick", "brown fox"}},
        {"the quick brown fox", 8, {"the", "quick", "brown", "fox"}},
        {"one\ntwo three", 0, {"one", "two three"}},
        {"one\n\ntwo", 20, {"one", "", "two"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
        // UTF-8 counts characters, never splits one.
        {"ÄÖÜ äöü", 3, {"ÄÖÜ", "äöü"}},
        {"♥♥♥♥", 2, {"♥♥", "♥♥"}},
        // Narrower than any character: one per line, nothing lost.
        {"abc", 0.5f, {"a", "b", "c"}},
        // A colour change inside a word does not make a break point.
        {"aa <color=red>bb</color>cc", 5, {"aa", "bbcc"}},
    };
    for (const auto& c : cases) {
        const auto lines = BreakLines(ParseRichText(c.text), CountCodePoints, c.width);
        EXPECT_EQ(LineTexts(lines), c.lines) << c.text << " at " << c.width;
        for (const auto& line : lines) {
            // Two widths are left out: 0 sets no limit, and at 0.5 each line still holds one
            // character of width 1.
            if (c.width >= 1) {
                EXPECT_LE(line.width, c.width) << c.text;
            }
        }
    }
    // Runs keep their colours across a wrap.
    const auto lines = BreakLines(ParseRichText("<color=red>aaa bbb</color>"), CountCodePoints, 4);
    // The text is 7 wide against a limit of 4, so it breaks once. The count is asserted first
    // because the next line indexes the second line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].runs[0].color, kRed);
}

class UiTextTest : public testing_support::UiTest {
protected:
    // Builds a canvas with one label pinned to the bottom-left corner, so with a scale of 1 the
    // rect's size is also its top-right corner on the screen. Each call makes another canvas, and
    // a test that counts draws should call it once.
    Text& MakeText(const std::string& s, glm::vec2 size = {400, 200}) {
        Canvas& canvas = MakeCanvas();
        RectTransform& r =
            MakeRect(canvas.GetTransform(), "label", {0, 0}, {0, 0}, {0, 0}, {0, 0}, size);
        auto& text = r.GetGameObject().AddComponent<Text>();
        text.SetText(s);
        return text;
    }
};

TEST_F(UiTextTest, MeasuresWithThePackagedFont) {
    ASSERT_NE(Font::Default(), nullptr);
    ASSERT_NE(Font::Load("Fonts/DejaVuSans-Bold"), nullptr);
    Text& text = MakeText("Hearts");
    text.SetFontSize(20);
    // The range is loose because the exact width belongs to the font. The checks after it compare
    // widths with each other, again with some slack, since width need not grow exactly with font
    // size.
    const float w20 = text.PreferredWidth();
    EXPECT_GT(w20, 40.0f);
    EXPECT_LT(w20, 100.0f);
    text.SetFontSize(40);
    EXPECT_NEAR(text.PreferredWidth(), 2.0f * w20, 0.1f * w20);
    // Tags take no room.
    const float plain = text.PreferredWidth();
    text.SetText("<color=red>Hearts</color>");
    EXPECT_NEAR(text.PreferredWidth(), plain, 0.5f);
    // Twice the canvas scale renders twice the pixels but measures the same.
    SetScreen(1440, 2560);
    // The preferred width is in canvas units, so the doubled scale has to be divided out again. A
    // result near twice the plain width would mean that pixels were returned.
    EXPECT_NEAR(text.PreferredWidth(), plain, 0.05f * plain);
}

TEST_F(UiTextTest, WrapsToItsRectAndGrowsInHeight) {
    Text& text = MakeText("the quick brown fox jumps over the lazy dog", {120, 50});
    text.SetFontSize(20);
    const auto lines = text.Lines();
    ASSERT_GT(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_LE(line.width, 120.0f);
    }
    // Read while wrapping is still on. Afterwards the text is a single line, and its height times
    // the former line count has to come back to this value.
    const float wrapped = text.PreferredHeight();
    text.SetWrap(false);
    EXPECT_EQ(text.Lines().size(), 1u);
    EXPECT_NEAR(text.PreferredHeight() * static_cast<float>(lines.size()), wrapped,
                0.05f * wrapped);
    EXPECT_GT(text.PreferredWidth(), 120.0f);
}

// The texture is made on demand in RenderedTexture, so the test asks for it after each change.
// Three changes in a row with one request could not show that each of them causes a render.
TEST_F(UiTextTest, RendersAgainOnlyWhenTextSizeOrColourChange) {
    Text& text = MakeText("+3");
    EXPECT_NE(text.RenderedTexture(), nullptr);
    EXPECT_EQ(text.RenderCount(), 1);
    text.RenderedTexture();
    text.SetAlpha(0.3f);  // fades are applied when drawing
    text.RenderedTexture();
    EXPECT_EQ(text.RenderCount(), 1);
    text.SetText("+4");
    text.RenderedTexture();
    // The alpha is already 0.3, so it is the change to green that makes this a new render.
    text.SetColor({0, 1, 0, 0.3f});
    text.RenderedTexture();
    text.SetFontSize(30);
    text.RenderedTexture();
    EXPECT_EQ(text.RenderCount(), 4);

    // Drawn with the alpha in the vertices, the colour in the texture.
    RecordingRenderDevice device({720, 1280});
    RenderLayers::DrawAll(device);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_NEAR(device.draws[0].vertices[0].color.a, 0.3f, 1e-5f);
    // The vertex colour multiplies the texture, which already holds the green. It has to be white,
    // or the colour would be applied twice.
    EXPECT_EQ(glm::vec3(device.draws[0].vertices[0].color), glm::vec3(1.0f));
}

TEST_F(UiTextTest, ColourTagsColourTheirGlyphs) {
    Text& text = MakeText("<color=red>AAA</color><color=#0000FF>BBB</color>");
    text.SetFontSize(40);
    const Texture* texture = text.RenderedTexture();
    ASSERT_NE(texture, nullptr);
    int red = 0;
    int blue = 0;
    int other = 0;
    const auto& px = texture->Pixels();
    // Pixels are four bytes each, in the order red, green, blue, alpha.
    for (std::size_t i = 0; i < px.size(); i += 4) {
        if (px[i + 3] < 250) {
            continue;  // edges blend; judge solid pixels
        }
        if (px[i] > 250 && px[i + 1] < 5 && px[i + 2] < 5) {
            ++red;
        } else if (px[i] < 5 && px[i + 1] < 5 && px[i + 2] > 250) {
            ++blue;
        } else {
            ++other;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    // Any solid pixel in another colour would mean that a glyph took the label's own colour or
    // mixed the two tags.
    EXPECT_EQ(other, 0);
    // The red run comes first, on the left half.
    int redLeft = 0;
    // The total is compared with the count from the left half, so no red glyph may reach into the
    // right one. 0.98 as a float is about 250 as a byte, close to the limits used above.
    for (int y = 0; y < texture->Height(); ++y) {
        for (int x = 0; x < texture->Width() / 2; ++x) {
            const glm::vec4 t = texture->Texel(x, y);
            redLeft += (t.a > 0.98f && t.r > 0.98f) ? 1 : 0;
        }
    }
    EXPECT_EQ(redLeft, red);
}

TEST_F(UiTextTest, AlignsItsBlockInTheRect) {
    Text& text = MakeText("x", {400, 200});
    text.SetFontSize(20);
    RecordingRenderDevice device({720, 1280});
    // Measures the quad that carries the text, not the ink of the glyph, so the edges can be
    // compared with the rect directly. The at() call throws if nothing was drawn, where [] would
    // be undefined.
    auto bounds = [&]() {
        device.BeginFrame(glm::vec4(0.0f));
        RenderLayers::DrawAll(device);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const auto& v : device.draws.at(0).vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return std::pair{lo, hi};
    };
    // Frame pixels from the top-left; the rect spans x 0..400, y 1080..1280.
    text.SetAlignment(TextAnchor::UpperLeft);
    auto [lo, hi] = bounds();
    EXPECT_NEAR(lo.x, 0.0f, 0.5f);
    EXPECT_NEAR(lo.y, 1080.0f, 0.5f);
    text.SetAlignment(TextAnchor::LowerRight);
    std::tie(lo, hi) = bounds();
    EXPECT_NEAR(hi.x, 400.0f, 0.5f);
    EXPECT_NEAR(hi.y, 1280.0f, 0.5f);
    text.SetAlignment(TextAnchor::MiddleCenter);
    std::tie(lo, hi) = bounds();
    // Centring is judged by the middle of the quad, so the text's size does not matter: 400 / 2 =
    // 200 and 1080 + 200 / 2 = 1180.
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 200.0f, 0.5f);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 1180.0f, 0.5f);
}

// The upper limit shows that the texture stays within 8192 rows, and the lower one that it is
// filled almost to the end, not cut down to the 200 unit rect or given up.
TEST_F(UiTextTest, AVeryLongTextKeepsItsFirstLinesWithinTheLargestTexture) {
    std::string log;
    for (int i = 0; i < 2000; ++i) {
        log += "line " + std::to_string(i) + "\n";
    }
    Text& text = MakeText(log);
    // The warning comes while the texture is rendered, so the capture has to exist before the call
    // below.
    LogCapture capture;
    const Texture* texture = text.RenderedTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_LE(texture->Height(), 8192);
    EXPECT_GT(texture->Height(), 8000);
    EXPECT_TRUE(capture.ContainsText("lines beyond the largest texture"));
}

TEST_F(UiTextTest, AMissingFontIsReported) {
    LogCapture capture;
    EXPECT_EQ(Font::Load("Fonts/NoSuchFont"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Font \"Fonts/NoSuchFont\" not found"));
    // A path that climbs out with ".." gives null as an unknown name does.
    EXPECT_EQ(Font::Load("../etc/passwd"), nullptr);
}

}  // namespace
