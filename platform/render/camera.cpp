/*
 * Tracks the enabled cameras and converts points between world space and screen pixels. The view
 * matrix comes from the transform, the projection from the field of view, clip planes and screen
 * size. Both are rebuilt on every call, so nothing needs refreshing after a move or resize.
 * ScreenToWorldPoint undoes WorldToScreenPoint for points in front of the camera.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/application.h"

namespace platform {
namespace {

// Built on first use, so static initialisation order does not matter. The pointers are not owned:
// OnDisable must run before a camera is destroyed.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

void Camera::LoadFields(FieldReader& reader) {
    reader.Field("fieldOfView", fieldOfView_);
    reader.Field("nearClipPlane", near_);
    reader.Field("farClipPlane", far_);
}

void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Cameras(), this);
}

// Cameras stand in the order they were enabled, so one that is disabled and enabled again moves to
// the back.
Camera* Camera::Main() {
    return Cameras().empty() ? nullptr : Cameras().front();
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    near_ = nearPlane;
    far_ = farPlane;
}

float Camera::Aspect() const {
    // A height of 0 counts as 1, which avoids a division by zero.
    const int h = std::max(1, Application::ScreenHeight());
    return static_cast<float>(Application::ScreenWidth()) / static_cast<float>(h);
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    // Rows right, up and -forward: camera space looks down -z, as the
    // projection expects, while +x stays the transform's right.
    const Transform& t = GetTransform();
    const glm::vec3 r = glm::normalize(t.Right());
    const glm::vec3 u = glm::normalize(t.Up());
    const glm::vec3 f = glm::normalize(t.Forward());
    const glm::vec3 eye = t.Position();
    // glm indexes the column first, so m[3][0] to m[3][2] hold the translation that brings the eye
    // to the origin. The last is positive because its row is the negated forward.
    glm::mat4 m(1.0f);
    m[0][0] = r.x;
    m[1][0] = r.y;
    m[2][0] = r.z;
    m[0][1] = u.x;
    m[1][1] = u.y;
    m[2][1] = u.z;
    m[0][2] = -f.x;
    m[1][2] = -f.y;
    m[2][2] = -f.z;
    m[3][0] = -glm::dot(r, eye);
    m[3][1] = -glm::dot(u, eye);
    m[3][2] = glm::dot(f, eye);
    return m;
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView_), Aspect(), near_, far_);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // clip.w equals the depth and is 0 on the camera's own plane. Behind the camera it is negative
    // and the point comes out mirrored, so callers should check that the returned z is positive.
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Application::ScreenWidth()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(Application::ScreenHeight()), -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const float ndcX =
        screen.x / static_cast<float>(std::max(1, Application::ScreenWidth())) * 2.0f - 1.0f;
    const float ndcY =
        screen.y / static_cast<float>(std::max(1, Application::ScreenHeight())) * 2.0f - 1.0f;
    // Half the visible height at a given depth is tanHalf times that depth: 60 degrees at depth 10
    // gives about 5.77 units.
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    const float depth = screen.z;
    const glm::vec3 viewPoint(ndcX * tanHalf * Aspect() * depth, ndcY * tanHalf * depth, -depth);
    return glm::vec3(glm::inverse(WorldToCameraMatrix()) * glm::vec4(viewPoint, 1.0f));
}

// The ray starts on the near plane, not at the eye. The near distance must not be 0, or the
// direction would have no length to normalise.
Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, near_});
    const glm::vec3 origin = GetTransform().Position();
    return Ray{nearPoint, glm::normalize(nearPoint - origin)};
}

}  // namespace platform
