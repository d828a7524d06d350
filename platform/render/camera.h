#pragma once
// A perspective camera on its object's transform. It looks along the
// transform's forward (+Z), with its up (+Y) and right (+X) on screen, as the
// common game engines do; screen points are in pixels from the bottom-left
// corner, and a screen point's z is its depth in front of the camera.
#include <glm/glm.hpp>

#include "platform/engine/component.h"
#include "platform/engine/physics.h"

namespace platform {

class Camera : public Component {
public:
    float FieldOfView() const { return fieldOfView_; }  // vertical, degrees
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float NearClipPlane() const { return near_; }
    float FarClipPlane() const { return far_; }
    void SetClipPlanes(float nearPlane, float farPlane);
    // Width over height of the screen, taken from the application.
    float Aspect() const;

    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    // The first enabled camera, for callers without a scene's reference.
    static Camera* Main();

    void LoadFields(FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
};

}  // namespace platform
