// Rect layout under anchors and pivots, canvas scaling, positions written by
// tweens and animators, re-parenting, and the draw order of canvases.
#include <cmath>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/engine/animator.h"
#include "platform/engine/transform.h"
#include "platform/io/log.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_mask.h"
#include "platform/ui/ui_text.h"
#include "tests/support/ui_fixture.h"

using namespace platform;
using testing_support::RecordingRenderDevice;

namespace {

// Each edge is compared by itself, so a failure names the edge that moved. The tolerance of 1e-3
// leaves room for float rounding in anchors such as 0.5 or a pivot of 0.25.
void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// TEST_F uses the fixture's class name as the suite name, so this empty subclass gives the layout
// tests a suite of their own on top of the shared fixture.
class UiLayoutTest : public testing_support::UiTest {};

// The expected factors fit a geometric blend of w/720 and h/1280, weighted by the match. For 1440
// × 1280 at 0.5 that is 2^0.5 × 1^0.5 = 1.414, where a plain average would give 1.5. For 1280 ×
// 720 it is the root of 1.778 × 0.5625, which is 1.
TEST_F(UiLayoutTest, ScaleFactorFollowsTheScreenAndTheMatch) {
    struct Case {
        int w, h;
        float match, scale;
    };
    const Case cases[] = {
        {720, 1280, 0.0f, 1.0f},
        {1440, 2560, 0.0f, 2.0f},
        {1440, 1280, 0.0f, 2.0f},
        {1440, 1280, 1.0f, 1.0f},
        {1440, 1280, 0.5f, std::sqrt(2.0f)},
        {1280, 720, 0.5f, 1.0f},  // twice as wide and half as tall blend to neutral
    };
    // One canvas serves all the cases, and no layout pass runs between setting and reading. The
    // factor and the size therefore have to follow the current screen and match by themselves.
    Canvas& canvas = MakeCanvas();
    for (const auto& c : cases) {
        SetScreen(c.w, c.h);
        canvas.SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " m" << c.match;
        // Size is in canvas units, so multiplied by the factor it gives screen pixels again: 1440
        // / 1.414 is about 1018 units, and 1018 × 1.414 is 1440.
        EXPECT_NEAR(canvas.Size().x * c.scale, static_cast<float>(c.w), 1e-2f);
    }
}

// A rect's size is the span between its anchors plus the size column, and its pivot lands on the
// anchor point plus the position. "stretched with margins" gives 720 - 20 = 700 by 1280 - 40 =
// 1240 around (360, 640), hence 10..710 and 20..1260. "pivot off centre" puts the quarter point of
// a 200 wide rect at x = 360, so it starts at 360 - 50 = 310.
TEST_F(UiLayoutTest, AnchorsAndPivotsPlaceRectsAtTwoScreenSizes) {
    struct Case {
        const char* name;
        // Where anchorMin equals anchorMax on an axis, size is the full extent there. Where they
        // differ, it is added to the stretched extent, which is why a negative size makes margins.
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        // Screen rect at 720 × 1280 (scale 1); at 1440 × 2560 every figure doubles.
        glm::vec2 min, max;
    };
    const Case cases[] = {
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {610, 1210},
         {710, 1260}},
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {260, 590},
         {460, 690}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {10, 20},
         {710, 1260}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {0, 1180}, {720, 1280}},
        {"pivot off centre",
         {0.5f, 0},
         {0.5f, 0},
         {0.25f, 0},
         {0, 30},
         {200, 60},
         {310, 30},
         {510, 90}},
    };
    Canvas& canvas = MakeCanvas();
    for (const auto& c : cases) {
        // The rects of earlier cases stay on the canvas as siblings. Each is laid out against the
        // canvas alone, so they do not disturb the case at hand.
        RectTransform& r = MakeRect(canvas.GetTransform(), c.name, c.anchorMin, c.anchorMax,
                                    c.pivot, c.position, c.size);
        // Both screens have the same proportions, so the canvas keeps its 720 × 1280 units and the
        // scale factor alone changes, from 1 to 2.
        for (float k : {1.0f, 2.0f}) {
            SetScreen(static_cast<int>(720 * k), static_cast<int>(1280 * k));
            canvas.UpdateLayout();
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(k));
            ExpectRect(r.ScreenRect(), c.min * k, c.max * k);
            // The anchored position is kept; only the screen placement scales.
            EXPECT_EQ(r.AnchoredPosition(), c.position);
        }
        // Going back to the first size lets the next case create its rect at scale 1, as the first
        // case did.
        SetScreen(720, 1280);
        canvas.UpdateLayout();
    }
}

TEST_F(UiLayoutTest, NestedRectsFollowTheirParentWhenTheScreenChanges) {
    // With the height matched, widening the screen to 1000 leaves the scale at 1280 / 1280 = 1.
    // Matching the width would scale by 1000 / 720 and change the badge's size as well as its
    // place.
    Canvas& canvas = MakeCanvas(0, 1.0f);  // match the height
    RectTransform& panel =
        MakeRect(canvas.GetTransform(), "panel", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200});
    RectTransform& badge =
        MakeRect(panel.GetTransform(), "badge", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50});
    // The panel is 720 × 200, so the badge's anchor is at (720, 200). Its top-right pivot sits 5
    // units inside that, at (715, 195), and the 50 unit size reaches back to (665, 145).
    ExpectRect(badge.ScreenRect(), {665, 145}, {715, 195});
    // A wider screen of the same height: the panel stretches, the badge stays
    // at the panel's right edge.
    SetScreen(1000, 1280);
    canvas.UpdateLayout();
    // The badge depends on the panel's new width, so a single layout pass has to place the parent
    // before the child: 1000 - 5 = 995 is the badge's right edge.
    ExpectRect(panel.ScreenRect(), {0, 0}, {1000, 200});
    ExpectRect(badge.ScreenRect(), {945, 145}, {995, 195});
}

TEST_F(UiLayoutTest, PositionsWrittenByTweensAndAnimatorsBecomeTheAnchoredPosition) {
    Canvas& canvas = MakeCanvas();
    RectTransform& r = MakeRect(canvas.GetTransform(), "text", {1, 0}, {1, 0}, {0.5f, 0.5f},
                                {-100, 100}, {80, 40});
    // The anchor is the bottom-right corner, so the pivot is at 720 - 100 = 620. The transform's
    // position is the pivot's place on the screen, not a corner of the rect.
    EXPECT_NEAR(r.GetTransform().Position().x, 620.0f, 1e-3f);

    // A tween moves the object by world (screen) position.
    r.GetTransform().SetPosition({300.0f, 400.0f, 0.0f});
    // A written world position is turned into an offset from the anchor at (720, 0): 300 - 720 =
    // -420, and y stays at 400. If it were not stored that way, the layout pass below would move
    // the object back to its old place.
    EXPECT_NEAR(r.AnchoredPosition().x, -420.0f, 1e-3f);
    EXPECT_NEAR(r.AnchoredPosition().y, 400.0f, 1e-3f);
    // It stays there through a layout pass, and keeps its distance to the
    // anchor when the screen changes.
    canvas.UpdateLayout();
    EXPECT_NEAR(r.GetTransform().Position().x, 300.0f, 1e-3f);
    SetScreen(1440, 2560);
    canvas.UpdateLayout();
    // The anchor is now at x = 1440 and the offset of -420 units counts double, which gives 600.
    EXPECT_NEAR(r.GetTransform().Position().x, 1440.0f - 420.0f * 2.0f, 1e-2f);

    // An animator clip drives anchoredPosition.x and localScale.
    std::string error;
    // The position track names x alone, so y must keep the value the tween left. The scale curves
    // have a single key at time 0, whose value has to hold when the clip is sampled later, at time
    // 1.
    auto clip = AnimationClip::FromJson(json::Json::parse(R"({"length": 1, "tracks": [
            {"property": "anchoredPosition.x", "curve": {"keys": [{"time": 0, "value": 0},
                                                                  {"time": 1, "value": -50}]}},
            {"property": "localScale", "curves": [
                {"keys": [{"time": 0, "value": 2}]}, {"keys": [{"time": 0, "value": 2}]},
                {"keys": [{"time": 0, "value": 1}]}]}]})"),
                                        "move", error);
    // A clip that cannot be parsed comes back empty with the reason in error. Stopping here keeps
    // the next line from using a null pointer.
    ASSERT_TRUE(clip) << error;
    clip->Sample(r.GetGameObject(), 1.0f);
    EXPECT_NEAR(r.AnchoredPosition().x, -50.0f, 1e-3f);
    EXPECT_NEAR(r.AnchoredPosition().y, 400.0f, 1e-3f);
    canvas.UpdateLayout();
    // 80 × 40 at scale 2 on a canvas of scale 2.
    EXPECT_NEAR(r.ScreenRect().Width(), 320.0f, 1e-2f);
}

// The flag of SetParent decides what survives a move: true keeps the place on the screen and
// recomputes the anchored position, false keeps the anchored position and lets the rect jump. The
// right panel spans x 420..720, so its left edge, where the item's anchor goes, is 420 away from
// the left panel's.
TEST_F(UiLayoutTest, ReparentingKeepsTheWorldPositionOrTheAnchoredOne) {
    Canvas& canvas = MakeCanvas();
    RectTransform& left =
        MakeRect(canvas.GetTransform(), "left", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
    RectTransform& right =
        MakeRect(canvas.GetTransform(), "right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {300, 300});
    RectTransform& item =
        MakeRect(left.GetTransform(), "item", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    ExpectRect(item.ScreenRect(), {10, 10}, {60, 60});

    // The item keeps its place at x = 10 while its anchor moves to x = 420, so the anchored x
    // becomes -410.
    item.SetParent(&right, true);
    ExpectRect(item.ScreenRect(), {10, 10}, {60, 60});
    EXPECT_NEAR(item.AnchoredPosition().x, 10.0f - 420.0f, 1e-3f);

    // The anchored x of -410 is now read against the left panel, whose edge is at 0, so the rect
    // lands 410 pixels left of the screen.
    item.SetParent(&left, false);
    EXPECT_NEAR(item.AnchoredPosition().x, 10.0f - 420.0f, 1e-3f);
    ExpectRect(item.ScreenRect(), {-410, 10}, {-360, 60});

    // Re-parented through the plain transform, the world position stays too.
    item.SetAnchoredPosition({10, 10});
    // This goes past RectTransform's own SetParent, so the rect has to notice the change of parent
    // by itself. The layout pass would otherwise place it from the old offset of (10, 10), at x =
    // 430.
    item.GetTransform().SetParent(&right.GetTransform(), true);
    canvas.UpdateLayout();
    ExpectRect(item.ScreenRect(), {10, 10}, {60, 60});
}

// Moving between two rects with the flag set to true keeps the place on the screen, but a rect
// that comes from outside a canvas had no anchor frame to measure from. Here the anchored position
// wins, and the view fills the canvas although the call asks for the world position to stay.
TEST_F(UiLayoutTest, AViewMadeOutsideTheCanvasKeepsItsAnchorsWhenPutUnderIt) {
    Canvas& canvas = MakeCanvas();
    // As a view template arrives: made at the scene root, at the origin.
    auto& view = GameObject::Create("view");
    RectTransform& r = RectTransform::Of(view);
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({1, 1});
    r.SetSizeDelta({0, 0});
    r.SetAnchoredPosition({0, 0});
    // A position written while there is no canvas must not come back as an anchored offset once
    // the view has one.
    view.GetTransform().SetPosition({0, 0, 0});
    view.GetTransform().SetParent(&canvas.GetTransform(), true);
    EXPECT_EQ(r.AnchoredPosition(), glm::vec2(0, 0));
    ExpectRect(r.ScreenRect(), {0, 0}, {720, 1280});
}

// The alpha track names no component, so it has to reach both the image and the text on the
// object. Its one key at time 0 still holds at time 1, while fillAmount has run from 0 to 0.75.
TEST_F(UiLayoutTest, AnimatorDrivesColourAlphaAndFill) {
    Canvas& canvas = MakeCanvas();
    RectTransform& r =
        MakeRect(canvas.GetTransform(), "bar", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 10});
    auto& image = r.GetGameObject().AddComponent<Image>();
    image.SetType(Image::Type::Filled);
    auto& label = r.GetGameObject().AddComponent<Text>();
    std::string error;
    auto clip = AnimationClip::FromJson(json::Json::parse(R"({"length": 1, "tracks": [
            {"property": "fillAmount", "curve": {"keys": [{"time": 0, "value": 0},
                                                          {"time": 1, "value": 0.75}]}},
            {"property": "alpha", "curve": {"keys": [{"time": 0, "value": 0.5}]}}]})"),
                                        "fill", error);
    ASSERT_TRUE(clip) << error;
    clip->Sample(r.GetGameObject(), 1.0f);
    EXPECT_NEAR(image.FillAmount(), 0.75f, 1e-4f);
    EXPECT_NEAR(image.Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(label.Alpha(), 0.5f, 1e-4f);
}

TEST_F(UiLayoutTest, CanvasesDrawBySortOrderThenHierarchyWithMaskClips) {
    RecordingRenderDevice device({720, 1280});
    // The canvas with the higher sort order is made first, so drawing in order of creation would
    // put red first and fail the test.
    Canvas& top = MakeCanvas(5, 0.0f, "top");
    Canvas& bottom = MakeCanvas(1, 0.0f, "bottom");
    // Each image gets its own colour, and the recorded vertex colours then tell which image a draw
    // belongs to.
    auto colored = [](RectTransform& r, glm::vec4 c) {
        r.GetGameObject().AddComponent<Image>().SetColor(c);
    };
    colored(MakeRect(top.GetTransform(), "t", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}),
            {1, 0, 0, 1});
    RectTransform& masked =
        MakeRect(bottom.GetTransform(), "m", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 50});
    // The mask's object carries no image, so it adds no draw of its own and three draws are
    // expected in all. Its child is 500 units wide, far larger than the mask, so the clip has
    // something to cut.
    masked.GetGameObject().AddComponent<UiMask>();
    colored(MakeRect(masked.GetTransform(), "a", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 500}),
            {0, 1, 0, 1});
    colored(MakeRect(bottom.GetTransform(), "b", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}),
            {0, 0, 1, 1});

    device.BeginFrame(glm::vec4(0.0f));
    RenderLayers::DrawAll(device);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].vertices[0].color, glm::vec4(0, 1, 0, 1));  // bottom canvas, a
    EXPECT_EQ(device.draws[1].vertices[0].color, glm::vec4(0, 0, 1, 1));  // then b
    EXPECT_EQ(device.draws[2].vertices[0].color, glm::vec4(1, 0, 0, 1));  // top canvas
    // The mask clips to its rect, in frame pixels from the top-left.
    ASSERT_TRUE(device.draws[0].clip.has_value());
    EXPECT_EQ(device.draws[0].clip->x, 100);
    // The mask's top edge is at screen y 150. Frame y counts down from the top, so the clip starts
    // at 1280 - 150 = 1130.
    EXPECT_EQ(device.draws[0].clip->y, 1280 - 150);
    EXPECT_EQ(device.draws[0].clip->width, 50);
    // The clip must end with the mask's children: "b" is a sibling of the mask, not a child.
    EXPECT_FALSE(device.draws[1].clip.has_value());
    // Screen y is up, frame y is down: the quad at the bottom of the screen
    // lies at the bottom of the frame.
    EXPECT_NEAR(device.draws[1].vertices[0].position.y, 1280.0f, 1e-3f);

    // A later sibling draws over an earlier one.
    masked.SetAsLastSibling();
    // The second frame is recorded afresh, so draws[0] is again the first draw. Blue "b" now comes
    // before the mask and its child.
    device.BeginFrame(glm::vec4(0.0f));
    RenderLayers::DrawAll(device);
    EXPECT_EQ(device.draws[0].vertices[0].color, glm::vec4(0, 0, 1, 1));
}

// The layout still works in the 720 × 1280 screen and the canvas scale stays 1. The factor of 2
// comes in at drawing, from the frame's size over the screen's. The box spans y 20..70 from the
// bottom, which is 40..140 frame pixels, hence 2560 - 140 to 2560 - 40 from the top.
TEST_F(UiLayoutTest, AFrameWithMorePixelsThanTheScreenIsDrawnToScale) {
    // A high-DPI window: twice the pixels of the screen that touches use.
    RecordingRenderDevice device({1440, 2560});
    Canvas& canvas = MakeCanvas();
    MakeRect(canvas.GetTransform(), "box", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50})
        .GetGameObject()
        .AddComponent<Image>();
    RenderLayers::DrawAll(device);
    ASSERT_EQ(device.draws.size(), 1u);
    // The bounds start inside out, so the first vertex replaces both. Comparing the bounds avoids
    // relying on the order of the vertices.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : device.draws[0].vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_EQ(lo, glm::vec2(20, 2560 - 140));
    EXPECT_EQ(hi, glm::vec2(220, 2560 - 40));
}

TEST_F(UiLayoutTest, FilledImagesCoverTheirShareOfTheRect) {
    RecordingRenderDevice device({720, 1280});
    Canvas& canvas = MakeCanvas();
    RectTransform& r =
        MakeRect(canvas.GetTransform(), "fill", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 100});
    auto& image = r.GetGameObject().AddComponent<Image>();
    image.SetType(Image::Type::Filled);
    // Adds up the areas of the drawn triangles. Parts drawn twice would count twice, so the sum
    // also shows overlaps.
    auto area = [&]() {
        device.BeginFrame(glm::vec4(0.0f));
        RenderLayers::DrawAll(device);
        float sum = 0;
        for (const auto& d : device.draws) {
            for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
                const glm::vec2 a = d.vertices[d.indices[i]].position;
                const glm::vec2 b = d.vertices[d.indices[i + 1]].position;
                const glm::vec2 c = d.vertices[d.indices[i + 2]].position;
                // Half the cross product of two edges is a triangle's area. The absolute value
                // makes the winding irrelevant, as flipping y for the frame reverses it.
                sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
            }
        }
        return sum;
    };
    struct Case {
        Image::FillMethod method;
        float amount;
    };
    // The radial sweep has to be measured in the rect's proportions, not in true degrees. An
    // eighth of 200 × 100 is 2500, the triangle from the centre to an edge's middle and the
    // corner: 100 × 50 / 2. A true 45° wedge from the vertical axis would cover just 1250.
    for (const Case& c :
         {Case{Image::FillMethod::Horizontal, 0.3f}, Case{Image::FillMethod::Vertical, 0.6f},
          Case{Image::FillMethod::Radial360, 0.125f}, Case{Image::FillMethod::Radial360, 0.5f},
          Case{Image::FillMethod::Radial360, 0.75f}}) {
        image.SetFillMethod(c.method);
        image.SetFillAmount(c.amount);
        EXPECT_NEAR(area(), 20000.0f * c.amount, 1.0f)
            << static_cast<int>(c.method) << " " << c.amount;
    }
    // The fill method is still radial here. Nothing may be left over at zero, not even a sliver,
    // so the comparison is exact.
    image.SetFillAmount(0.0f);
    EXPECT_EQ(area(), 0.0f);
}

TEST_F(UiLayoutTest, SpritesComeFromTexturesOrAtlasRegionsAndKeepTheirAspect) {
    // The part after "#" names a region of the atlas. The region is 4 pixels wide and covers the
    // right half of its texture, so the texture is 8 wide, and 0.5 × 8 = 4 is the first blue
    // column.
    auto blue = Sprite::Load("ui/Icons#blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->Size(), glm::vec2(4, 4));
    EXPECT_EQ(blue->UvMin(), glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(blue->UvMax(), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(blue->GetTexture()->Texel(blue->UvMin().x * 8, 0), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(Sprite::Load("ui/Icons#blue"), blue);  // cached
    auto whole = Sprite::Load("ui/IconsAtlas");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Size(), glm::vec2(8, 4));
    {
        // The capture lives in its own block, so it covers the failed load and nothing after it.
        LogCapture log;
        EXPECT_EQ(Sprite::Load("ui/Icons#green"), nullptr);
        EXPECT_TRUE(log.ContainsText("no such region"));
    }

    Canvas& canvas = MakeCanvas();
    RectTransform& r =
        MakeRect(canvas.GetTransform(), "icon", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 20});
    auto& image = r.GetGameObject().AddComponent<Image>();
    image.SetSprite(whole);
    image.SetPreserveAspect(true);
    // DrawRect is relative to the pivot, here the centre. The sprite is 8 × 4, so the height of 20
    // is the limit and the width becomes 40, giving -20..20. Without the aspect it fills the whole
    // -50..50.
    ExpectRect(image.DrawRect(), {-20, -10}, {20, 10});  // 2:1 inside 100 × 20
    image.SetPreserveAspect(false);
    ExpectRect(image.DrawRect(), {-50, -10}, {50, 10});
    image.SetNativeSize();
    EXPECT_EQ(r.Size(), glm::vec2(8, 4));
}

// A sliced image is a grid of up to 3 × 3 quads. At 100 wide the columns break at 10, 12, 108 and
// 110, and nine quads make 18 triangles. At 3 wide the borders of 2 + 2 shrink by 3/4 to 1.5 each,
// the middle column vanishes, and 2 × 3 quads make 12.
TEST_F(UiLayoutTest, ABorderedSpriteKeepsItsBorderAtPixelSizeAndStretchesTheMiddle) {
    auto panel = Sprite::Load("ui/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Border(), glm::vec4(2, 1, 2, 1));
    EXPECT_FALSE(Sprite::Load("ui/IconsAtlas")->HasBorder()) << "not listed beside it";

    RecordingRenderDevice device({720, 1280});
    Canvas& canvas = MakeCanvas();
    RectTransform& r =
        MakeRect(canvas.GetTransform(), "panel", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 20});
    auto& image = r.GetGameObject().AddComponent<Image>();
    image.SetSprite(panel);
    EXPECT_EQ(image.GetType(), Image::Type::Sliced) << "what a bordered sprite draws by default";
    // The distinct x and y of the drawn vertices, and the triangle count.
    auto drawn = [&]() {
        device.draws.clear();
        device.BeginFrame(glm::vec4(0.0f));
        RenderLayers::DrawAll(device);
        std::set<float> xs, ys;
        std::size_t triangles = 0;
        for (const auto& d : device.draws) {
            triangles += d.indices.size() / 3;
            for (const auto& v : d.vertices) {
                // Neighbouring quads share edges that may differ by float noise. Rounding to a
                // hundredth lets the set merge them into one value.
                xs.insert(std::round(v.position.x * 100.0f) / 100.0f);
                ys.insert(std::round(v.position.y * 100.0f) / 100.0f);
            }
        }
        return std::make_tuple(std::vector<float>(xs.begin(), xs.end()),
                               std::vector<float>(ys.begin(), ys.end()), triangles);
    };
    struct Case {
        const char* name;
        glm::vec2 size;
        std::vector<float> xs;
        std::size_t triangles;
    };
    const std::vector<Case> cases = {
        {"wide", {100, 20}, {10, 12, 108, 110}, 18},
        // Narrower than both borders: they shrink alike and the middle goes.
        {"narrow", {3, 20}, {10, 11.5f, 13}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.SetSizeDelta(c.size);
        auto [xs, ys, triangles] = drawn();
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys.size(), 4u) << "one-pixel top and bottom rows";
        EXPECT_EQ(triangles, c.triangles);
    }
    image.SetType(Image::Type::Simple);
    // One quad is two triangles, whatever border the sprite has.
    EXPECT_EQ(std::get<2>(drawn()), 2u) << "an image set to simple stretches the whole sprite";
}

// A point on the camera's axis projects to the middle of the screen whatever the field of view, so
// the test needs no lens settings. The 10 units of depth must not leak into z, as a UI position is
// flat.
TEST_F(UiLayoutTest, WorldPointsOfTheSceneMapToUiPositions) {
    auto& cam = GameObject::Create("cam").AddComponent<Camera>();
    const glm::vec3 ahead = cam.GetTransform().Position() + cam.GetTransform().Forward() * 10.0f;
    const glm::vec3 ui = WorldToUiPosition(cam, ahead);
    EXPECT_NEAR(ui.x, 360.0f, 1e-2f);
    EXPECT_NEAR(ui.y, 640.0f, 1e-2f);
    EXPECT_EQ(ui.z, 0.0f);
}

}  // namespace
