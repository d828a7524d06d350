#pragma once
// What the scene renderer draws. A mesh renderer shows a mesh (its object's
// MeshFilter's, else its own) with one material per sub-mesh slot; a sprite
// renderer shows a textured, tinted quad lying in its object's XZ plane (flat
// on the table), sized by its size times the transform's scale. Shown or
// hidden is the component's enabled flag and its object's active state.
// Lower sorting orders draw first (the felt under the cards); within one
// order, farther objects draw first.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace platform {

class Texture;

// The mesh of one object. Its shared mesh is never edited; Mesh() gives this
// object a copy of its own on first use and from then on draws that copy.
class MeshFilter : public Component {
public:
    const std::shared_ptr<const platform::Mesh>& SharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(std::shared_ptr<const platform::Mesh> mesh);
    // Null when there is no mesh at all.
    platform::Mesh* Mesh();
    // What is drawn: the own copy when one was made, else the shared mesh.
    const platform::Mesh* RenderMesh() const;

    // "mesh": resource path.
    void LoadFields(FieldReader& reader) override;

private:
    std::shared_ptr<const platform::Mesh> sharedMesh_;
    std::shared_ptr<platform::Mesh> instance_;
};

class Renderer : public Component {
public:
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

protected:
    void ReadSortingOrder(FieldReader& reader);

private:
    int sortingOrder_ = 0;
};

class MeshRenderer : public Renderer {
public:
    // One material per sub-mesh slot, in sub-mesh order.
    const std::vector<std::shared_ptr<const Material>>& Materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<const Material>> materials) {
        materials_ = std::move(materials);
    }
    // Fills one slot in place (the list grows to reach it).
    void SetMaterial(std::size_t slot, const std::shared_ptr<const Material>& material) {
        if (slot >= materials_.size()) {
            materials_.resize(slot + 1);
        }
        materials_[slot] = material;
    }
    // Null for an empty or missing slot.
    const Material* GetMaterial(std::size_t slot) const {
        return slot < materials_.size() ? materials_[slot].get() : nullptr;
    }

    // The renderer's own mesh, used when its object has no MeshFilter (the
    // animated card mesh keeps its mesh here).
    const std::shared_ptr<const Mesh>& SharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh) { sharedMesh_ = std::move(mesh); }
    // The mesh drawn: the MeshFilter's, else the renderer's own; may be null.
    const Mesh* RenderMesh() const;

    // Every enabled renderer on an active object, in enabling order.
    static const std::vector<MeshRenderer*>& All();

    // "materials": [resource paths], "mesh": resource path, "sortingOrder": int.
    void LoadFields(FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<const Material>> materials_;
    std::shared_ptr<const Mesh> sharedMesh_;
};

class SpriteRenderer : public Renderer, public AnimatedColor {
public:
    const glm::vec4& Color() const { return color_; }
    void SetColor(const glm::vec4& color) { color_ = color; }
    const std::string& Sprite() const { return sprite_; }
    void SetSprite(std::string sprite);
    // Width (local x) and length (local z) of the quad before scaling.
    const glm::vec2& Size() const { return size_; }
    void SetSize(const glm::vec2& size) { size_ = size; }
    // The sprite's texture; null when none is set or it could not be read.
    const std::shared_ptr<const Texture>& SpriteTexture() const;

    glm::vec4 GetAnimatedColor() const override { return color_; }
    void SetAnimatedColor(const glm::vec4& color) override { color_ = color; }

    static const std::vector<SpriteRenderer*>& All();

    // "color": [r, g, b, a], "sprite": texture path, "size": [w, l], "sortingOrder": int.
    void LoadFields(FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec4 color_{1.0f};
    std::string sprite_;
    glm::vec2 size_{1.0f};
    mutable std::shared_ptr<const Texture> texture_;
    mutable bool textureLoaded_ = false;
};

}  // namespace platform
