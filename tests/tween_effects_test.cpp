// The small effects: colour-tagged labels and the billboard.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/mathf.h"
#include "table/billboard_rotator.h"
#include "table/colored_text.h"

namespace {

using hearts::ColoredText;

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
    for (const glm::vec3& at : {glm::vec3(1, 2, -7), glm::vec3(11, 2, 3), glm::vec3(1, 12, 13)}) {
        cameraObject.GetTransform().SetPosition(at);
        engine().Step();
        const glm::vec3 forward = label.GetTransform().Forward();
        const glm::vec3 towards = glm::normalize(at - glm::vec3(1, 2, 3));
        EXPECT_NEAR(glm::dot(forward, towards), 1.0f, 1e-5f);
        // Upright: the right-hand axis stays level.
        EXPECT_NEAR(label.GetTransform().Right().y, 0.0f, 1e-5f);
    }

    // A camera that is gone leaves the last rotation.
    const glm::quat last = label.GetTransform().LocalRotation();
    platform::GameObject::Destroy(&cameraObject);
    engine().RunFrames(2);
    EXPECT_LT(platform::Angle(label.GetTransform().LocalRotation(), last), 0.01f);
}

}  // namespace
