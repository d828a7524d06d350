#pragma once
// Keeps its object turned towards a camera, so a label over the table reads
// face on from wherever the camera stands. Authored field: "mainCamera".
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace platform {
class Camera;
}

namespace hearts {

class BillboardRotator : public platform::Component {
public:
    platform::Camera* MainCamera() const { return mainCamera_.Get(); }
    void SetMainCamera(platform::Camera* camera) { mainCamera_ = camera; }

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;
    void Update(float deltaTime) override;

private:
    // Without a camera (unset, or gone with its scene) the object keeps its
    // rotation.
    platform::WeakRef<platform::Camera> mainCamera_;
    // The template's reference, resolved before Awake takes it over.
    platform::Camera* authoredCamera_ = nullptr;
};

}  // namespace hearts
