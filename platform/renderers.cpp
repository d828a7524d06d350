/*
 * Fills renderer state from template fields, resolving each material path to a shared material as
 * it reads.
 */
#include "platform/renderers.h"

#include "platform/object_template.h"
#include "platform/resources.h"

namespace platform {

void MeshRenderer::LoadFields(FieldReader& reader) {
    std::vector<std::string> paths;
    if (!reader.Field("materials", paths)) {
        return;
    }
    materials_.clear();
    for (const auto& path : paths) {
        auto material = Resources::Load<Material>(path);
        if (!material) {
            Log::Error(reader.Context() + ": material \"" + path + "\" could not be loaded");
        }
        // A failed load still pushes its null, so the materials after it keep their sub-mesh
        // slots.
        materials_.push_back(std::move(material));
    }
}

void SpriteRenderer::LoadFields(FieldReader& reader) {
    reader.Field("color", color_);
    reader.Field("sprite", sprite_);
}

}  // namespace platform
