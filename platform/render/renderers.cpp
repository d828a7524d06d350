/*
 * Settles which mesh or texture a renderer component shows, loads the components' fields, and
 * keeps one list of enabled mesh renderers and one of sprite renderers. OnEnable adds a component
 * to its list, OnDisable takes it out, and All() exposes the list for drawing.
 */
#include "platform/render/renderers.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/resources.h"
#include "platform/render/texture.h"

namespace platform {
namespace {

// Built on first call, so it exists however early a renderer is enabled. The pointers do not own
// their components.
std::vector<MeshRenderer*>& MeshRenderers() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

std::vector<SpriteRenderer*>& SpriteRenderers() {
    static std::vector<SpriteRenderer*> renderers;
    return renderers;
}

}  // namespace

void MeshFilter::SetSharedMesh(std::shared_ptr<const platform::Mesh> mesh) {
    sharedMesh_ = std::move(mesh);
    // Without this the old copy would still be drawn. Pointers obtained earlier from Mesh() end
    // here.
    instance_.reset();
}

platform::Mesh* MeshFilter::Mesh() {
    if (!instance_ && sharedMesh_) {
        instance_ = std::make_shared<platform::Mesh>(*sharedMesh_);
    }
    return instance_.get();
}

const platform::Mesh* MeshFilter::RenderMesh() const {
    return instance_ ? instance_.get() : sharedMesh_.get();
}

void MeshFilter::LoadFields(FieldReader& reader) {
    std::shared_ptr<const platform::Mesh> mesh;
    reader.Asset("mesh", mesh);
    if (mesh) {
        SetSharedMesh(std::move(mesh));
    }
}

void Renderer::ReadSortingOrder(FieldReader& reader) {
    reader.Field("sortingOrder", sortingOrder_);
}

const Mesh* MeshRenderer::RenderMesh() const {
    // A filter wins even when it has no mesh: the result is then null, not the renderer's own
    // mesh.
    if (const auto* filter = GetGameObject().GetComponent<MeshFilter>()) {
        return filter->RenderMesh();
    }
    return sharedMesh_.get();
}

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return MeshRenderers();
}

void MeshRenderer::OnEnable() {
    MeshRenderers().push_back(this);
}

void MeshRenderer::OnDisable() {
    // The rest keep their order. Erasing shifts the list, so a loop over All() must not disable
    // renderers.
    std::erase(MeshRenderers(), this);
}

void MeshRenderer::LoadFields(FieldReader& reader) {
    ReadSortingOrder(reader);
    reader.Asset("mesh", sharedMesh_);
    std::vector<std::string> paths;
    if (!reader.Field("materials", paths)) {
        // Without the field, the materials already set stay.
        return;
    }
    materials_.clear();
    for (const auto& path : paths) {
        auto material = Resources::Load<Material>(path);
        if (!material) {
            Log::Error(reader.Context() + ": material \"" + path + "\" could not be loaded");
        }
        // A failed load still takes its slot as null: if the second of three paths fails, the
        // third material stays with sub-mesh 2, counted from 0.
        materials_.push_back(std::move(material));
    }
}

void SpriteRenderer::SetSprite(std::string sprite) {
    sprite_ = std::move(sprite);
    texture_.reset();
    // Lets SpriteTexture() load again, even when the same path is set.
    textureLoaded_ = false;
}

const std::shared_ptr<const Texture>& SpriteRenderer::SpriteTexture() const {
    if (!textureLoaded_) {
        // Tried once per sprite path, so a missing file is logged once.
        textureLoaded_ = true;
        texture_ = sprite_.empty() ? nullptr : Texture::Load(sprite_);
    }
    return texture_;
}

const std::vector<SpriteRenderer*>& SpriteRenderer::All() {
    return SpriteRenderers();
}

void SpriteRenderer::OnEnable() {
    SpriteRenderers().push_back(this);
}

void SpriteRenderer::OnDisable() {
    std::erase(SpriteRenderers(), this);
}

void SpriteRenderer::LoadFields(FieldReader& reader) {
    ReadSortingOrder(reader);
    reader.Field("color", color_);
    // Read into a local so that SetSprite also drops the old texture; without the field, sprite
    // and texture stay.
    std::string sprite;
    if (reader.Field("sprite", sprite)) {
        SetSprite(std::move(sprite));
    }
    reader.Field("size", size_);
}

}  // namespace platform
