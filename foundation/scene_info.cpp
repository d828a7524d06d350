/*
 * Raises one shared static event from Awake, passing the SceneInfo itself so that listeners can
 * read its camera.
 */
#include "foundation/scene_info.h"

#include "platform/engine/object_template.h"

namespace hearts {

platform::Event<SceneInfo&>& SceneInfo::OnSceneInfoLoaded() {
    static platform::Event<SceneInfo&> event;
    return event;
}

void SceneInfo::LoadFields(platform::FieldReader& reader) {
    reader.Ref("mainCamera", mainCamera_);
}

void SceneInfo::Awake() {
    OnSceneInfoLoaded().Invoke(*this);
}

}  // namespace hearts
