/*
 * Exercises ray casts against box colliders and the camera's mapping between world and screen, on
 * real objects created under the engine fixture. A helper places a named box on a layer, and the
 * tests fire rays whose hits can be worked out by hand from its position and size. The last test
 * joins both halves: a world point is projected to the screen, mapped back, and then turned into a
 * ray that must strike a box put at that point.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/physics.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "tests/support/engine_fixture.h"

using platform::BoxCollider;
using platform::GameObject;
using platform::Physics;
using platform::Ray;
using testing_support::EngineTest;

namespace {

BoxCollider& Box(const char* name, glm::vec3 position, glm::vec3 size, int layer = 0) {
    GameObject& g = GameObject::Create(name);
    g.GetTransform().SetPosition(position);
    g.SetLayer(layer);
    auto& box = g.AddComponent<BoxCollider>();
    box.SetSize(size);
    return box;
}

TEST_F(EngineTest, RaycastFindsTheNearestColliderInTheMaskAndRange) {
    auto& near = Box("near", {0, 0, 5}, {1, 1, 1}, 3);
    auto& far = Box("far", {0, 0, 10}, {2, 2, 2});
    Box("aside", {5, 0, 5}, {1, 1, 1});
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    auto hit = Physics::Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &near);
    // The size is a full edge length: the near box is centred at z = 5 with depth 1, so its front
    // face lies at 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(hit->point, glm::vec3(0, 0, 4.5f), 1e-4f)));

    hit = Physics::Raycast(ray, 100.0f, ~(1 << 3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &far) << "the mask leaves layer 3 out";
    EXPECT_FALSE(Physics::Raycast(ray, 4.0f)) << "out of range";

    near.GetGameObject().SetActive(false);
    hit = Physics::Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &far) << "inactive objects are not hit";
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 1, 0}}));
}

TEST_F(EngineTest, CollidersFollowTheirObjectsRotationAndScale) {
    auto& card = Box("card", {0, 0, 0}, {1, 2, 0.1f});
    // The centre is an offset in the object's own space, so the scale applies to it too: 0.5 * 2
    // puts the middle at y = 1, and the height becomes 2 * 2 = 4.
    card.SetCenter({0, 0.5f, 0});
    card.GetTransform().SetLocalScale({2, 2, 2});
    // The box now spans y from -1 to 3: a ray along x at y = 2.5 hits it.
    EXPECT_TRUE(card.Intersect(Ray{{-10, 2.5f, 0}, {1, 0, 0}}));
    EXPECT_FALSE(card.Intersect(Ray{{-10, 3.5f, 0}, {1, 0, 0}}));
    // The offset centre turns with the object, from y = 1 to x = -1, so the box now spans x from
    // -3 to 1. A ray at x = -2.5 would miss if only the shape turned.
    card.GetTransform().SetLocalEulerAngles({0, 0, 90});
    // Turned a quarter about z, its long side lies along x.
    EXPECT_TRUE(card.Intersect(Ray{{-2.5f, -10, 0}, {0, 1, 0}}));
}

TEST_F(EngineTest, CameraMapsWorldAndScreenBothWays) {
    platform::Application::SetScreenSize(800, 600);
    GameObject& g = GameObject::Create("camera");
    auto& camera = g.AddComponent<platform::Camera>();
    g.GetTransform().SetPosition({0, 0, -10});
    EXPECT_EQ(platform::Camera::Main(), &camera);

    const glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    // The z of a screen point is its distance ahead of the camera in world units.
    // ScreenToWorldPoint below needs it to pick one point along the line of sight.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    const glm::vec3 right = camera.WorldToScreenPoint({1, 1, 0});
    EXPECT_GT(right.x, 400.0f) << "the transform's right is the screen's right";
    EXPECT_GT(right.y, 300.0f) << "screen y grows upwards";

    const glm::vec3 back = camera.ScreenToWorldPoint(right);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(back, glm::vec3(1, 1, 0), 1e-3f)));

    Box("target", {1, 1, 0}, {0.2f, 0.2f, 0.2f});
    auto hit = Physics::Raycast(camera.ScreenPointToRay({right.x, right.y}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->Name(), "target");
}

}  // namespace
