/*
 * Takes over the authored camera at Awake and then, on each update, turns the object along the
 * line to that camera.
 */
#include "table/billboard_rotator.h"

#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"

namespace hearts {

void BillboardRotator::LoadFields(platform::FieldReader& reader) {
    reader.Ref("mainCamera", authoredCamera_);
}

void BillboardRotator::Awake() {
    // With no authored camera, one given earlier through SetMainCamera is kept.
    if (authoredCamera_ != nullptr) {
        mainCamera_ = authoredCamera_;
        authoredCamera_ = nullptr;
    }
}

void BillboardRotator::Update(float) {
    platform::Camera* camera = mainCamera_.Get();
    if (camera == nullptr) {
        return;
    }
    platform::Transform& self = GetTransform();
    // The direction is camera minus object, recomputed each time so that either may move, with
    // world Y as up.
    self.SetLocalRotation(platform::LookRotation(
        camera->GetTransform().Position() - self.Position(), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace hearts
