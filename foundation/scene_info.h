#pragma once
// Each scene's announcement of itself: when its objects are created the
// scene's SceneInfo tells whoever listens which camera the scene looks
// through. Scene anchors derive from it and add their own announcement.
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/render/camera.h"

namespace hearts {

class SceneInfo : public platform::Component {
public:
    platform::Camera* MainCamera() const { return mainCamera_; }

    static platform::Event<SceneInfo&>& OnSceneInfoLoaded();

    // "mainCamera": {"$ref": camera}.
    void LoadFields(platform::FieldReader& reader) override;

protected:
    // Subclasses run this first, then raise their own announcement.
    void Awake() override;

private:
    platform::Camera* mainCamera_ = nullptr;
};

}  // namespace hearts
