// The small effects: colour-tagged labels and the billboard.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_text.h"
#include "table/alpha_interpolator.h"
#include "table/billboard_rotator.h"
#include "table/colored_text.h"
#include "tests/support/engine_fixture.h"

namespace {

using hearts::ColoredText;

// Each channel is scaled to 255 and rounded. 0.2, 0.4 and 0.6 give 51, 102 and 153, or 33, 66 and
// 99 in hexadecimal; 0.999 gives 254.745, which rounds up to FF.
TEST(ColoredTextTest, WritesTheColourAsSixUppercaseDigits) {
    struct Case {
        glm::vec4 color;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0, 1}, "FF0000"},
        {{0.2f, 0.4f, 0.6f, 0.0f}, "336699"},  // alpha is left out
        {{0, 0.5f, 1, 1}, "0080FF"},           // 127.5 rounds to even
        {{2, -1, 0.999f, 1}, "FF00FF"},        // clamped first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hearts::HtmlColorStringRGB(c.color), c.hex);
    }
    const ColoredText red("Golden Hand", {1, 0, 0, 1});
    const std::string& first = red.Text();
    EXPECT_EQ(first, "<color=#FF0000>Golden Hand</color>");
    // The second call hands back the cached string itself.
    EXPECT_EQ(&red.Text(), &first);
}

class BillboardTest : public testing_support::EngineTest {};

// The label keeps its place at (1, 2, 3) throughout; only the camera moves and only the label's
// rotation changes.
TEST_F(BillboardTest, TurnsItsObjectTowardsTheCamera) {
    auto& cameraObject = platform::GameObject::Create("Camera");
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    auto& label = platform::GameObject::Create("Label");
    label.GetTransform().SetPosition({1, 2, 3});
    auto& rotator = label.AddComponent<hearts::BillboardRotator>();

    // No camera: the rotation is left alone.
    label.GetTransform().SetLocalRotation(platform::Euler(10, 20, 30));
    engine().Step();
    EXPECT_LT(platform::Angle(label.GetTransform().LocalRotation(), platform::Euler(10, 20, 30)),
              0.01f);

    rotator.SetMainCamera(&camera);
    // Seen from the label the camera lies straight along -z, along +x, and 45 degrees up along +z.
    // The last one makes the label pitch as well as turn.
    for (const glm::vec3& at : {glm::vec3(1, 2, -7), glm::vec3(11, 2, 3), glm::vec3(1, 12, 13)}) {
        cameraObject.GetTransform().SetPosition(at);
        engine().Step();
        const glm::vec3 forward = label.GetTransform().Forward();
        const glm::vec3 towards = glm::normalize(at - glm::vec3(1, 2, 3));
        // Both vectors have length 1, so a dot product of 1 means the same direction; a label
        // facing away would give -1.
        EXPECT_NEAR(glm::dot(forward, towards), 1.0f, 1e-5f);
        // Upright: the right-hand axis stays level.
        EXPECT_NEAR(label.GetTransform().Right().y, 0.0f, 1e-5f);
    }

    // A camera that is gone leaves the last rotation.
    const glm::quat last = label.GetTransform().LocalRotation();
    // The rotator still has its camera set when that object is destroyed, so the following frames
    // check that it stops turning and does not follow a dead object.
    platform::GameObject::Destroy(&cameraObject);
    engine().RunFrames(2);
    EXPECT_LT(platform::Angle(label.GetTransform().LocalRotation(), last), 0.01f);
}

class AlphaTweenTest : public testing_support::EngineTest {};

TEST_F(AlphaTweenTest, FadesByItsCurveKeepingTheColourAndRestartsAtEachActivation) {
    auto& object = platform::GameObject::Create("Label");
    // Inactive while it is set up, so the fade starts with its text, duration and curve in place.
    object.SetActive(false);
    auto& text = object.AddComponent<platform::Text>();
    text.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    auto& fade = object.AddComponent<hearts::AlphaInterpolator>();
    fade.SetText(&text);
    fade.SetDuration(1.0f);
    // In for the first fifth, held, then out.
    fade.SetOpacityCurve(platform::AnimationCurve(
        {{0, 0, 5, 5}, {0.2f, 1, 5, 0}, {0.6f, 1, 0, -2.5f}, {1, 0, -2.5f, -2.5f}}));

    // The second pass starts from a faded-out label and must give the same values, so activation
    // has to reset the elapsed time.
    for (int play = 0; play < 2; ++play) {
        object.SetActive(true);
        EXPECT_FLOAT_EQ(fade.Elapsed(), 0.0f);
        // Frames of 0.1 s.
        const std::vector<float> alphas = {0.5f, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0};
        for (std::size_t i = 0; i < alphas.size(); ++i) {
            engine().Step();
            EXPECT_NEAR(text.Color().a, alphas[i], 1e-3f) << "play " << play << ", frame " << i;
            EXPECT_FLOAT_EQ(text.Color().r, 0.2f);
            EXPECT_FLOAT_EQ(text.Color().b, 0.6f);
        }
        // At exactly 1 s the label is transparent but still active; hiding takes one further step.
        EXPECT_TRUE(object.ActiveSelf());
        engine().Step();
        EXPECT_FALSE(object.ActiveSelf());
    }

    // No duration: hidden at the first frame, the colour untouched.
    text.SetColor({1, 1, 1, 1});
    fade.SetDuration(0.0f);
    object.SetActive(true);
    engine().Step();
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FLOAT_EQ(text.Color().a, 1.0f);
}

}  // namespace
