#pragma once
// Gives a card mesh its face: each of the mesh's five sub-meshes (front
// background, back, small suit sign, large suit sign, rank sign) samples its
// own rectangle of the shared card atlas, chosen by the card's rank and suit
// and by the back (normal or gold). The texture coordinates are always
// computed from the ones captured before any remapping, so switching backs
// back and forth is exact. The static and the animated card mesh each carry a
// setter; they differ only in how they reach their mesh.
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "game/card_data.h"
#include "platform/engine/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderers.h"

namespace hearts {

class CardAtlasSetter : public platform::Component {
public:
    enum class Back { Normal, Gold };

    static constexpr int CardFrontSubmeshIndex = 0;
    static constexpr int CardBackSubmeshIndex = 1;
    static constexpr int CardSuitSmallSubmeshIndex = 2;
    static constexpr int CardSuitLargeSubmeshIndex = 3;
    static constexpr int CardRankSubmeshIndex = 4;
    static constexpr int CardSubmeshCount = 5;

    void Initialize(std::shared_ptr<const CardData> cardData);
    void SetUVOffsetNormal();
    void SetUVOffsetGold();
    // Remaps every sub-mesh, the back into the given rectangle.
    void SetUVOffset(float backScaleX, float backScaleY, float backOffsetX, float backOffsetY);
    // Front and back keep the plain card material; the suit and rank signs
    // take the colour material.
    void SetColourMaterial(const std::shared_ptr<const platform::Material>& normalMaterial,
                           const std::shared_ptr<const platform::Material>& suitMaterial);

    const CardData* GetCardData() const { return cardData_.get(); }
    Back CurrentBack() const { return back_; }
    const platform::Material* NormalMaterial() const { return normalMaterial_; }
    const platform::Material* SuitMaterial() const { return suitMaterial_; }
    virtual platform::MeshRenderer* Renderer() const = 0;
    // Whether the renderer's slots are the ones the colour materials give.
    bool SlotsHold(const platform::MeshRenderer& renderer) const;
    // The mesh this setter edits; null before it has one.
    virtual platform::Mesh* EditedMesh() = 0;
    const std::vector<glm::vec2>& OriginalUVs() const { return originalUVs_; }

    // Tuning aid: a set flag makes its sub-mesh use the tuning rectangle.
    struct DebugFlags {
        bool cardFront = false;
        bool cardBack = false;
        bool cardSuitSmall = false;
        bool cardSuitLarge = false;
        bool cardRank = false;
        bool Any() const {
            return cardFront || cardBack || cardSuitSmall || cardSuitLarge || cardRank;
        }
    };
    void SetDebug(const DebugFlags& flags, const UVData& tuning) {
        debug_ = flags;
        tuning_ = tuning;
    }

    // "debugCardFront".."debugCardRank", "offsetScaleX", "offsetScaleY",
    // "offsetX", "offsetY".
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;
    void Update(float deltaTime) override;
    // Makes the mesh this setter may edit (the animated one copies its
    // renderer's shared mesh); called by Initialize and the tuning aid.
    virtual void PrepareMesh() {}

private:
    void CaptureOriginalUVs();
    UVData RectangleFor(int submesh, const UVData& back) const;

    std::shared_ptr<const CardData> cardData_;
    Back back_ = Back::Normal;
    // The colour materials last asked for. A renderer's slots keep them
    // alive (darkening flips a whole hand at every turn, so they are not
    // shared a second time here); a setter without one holds them itself.
    const platform::Material* normalMaterial_ = nullptr;
    const platform::Material* suitMaterial_ = nullptr;
    std::shared_ptr<const platform::Material> heldNormalMaterial_;
    std::shared_ptr<const platform::Material> heldSuitMaterial_;
    DebugFlags debug_;
    UVData tuning_;
    std::vector<glm::vec2> originalUVs_;
    // The mesh whose coordinates were captured, so that a second
    // initialisation does not capture already remapped ones.
    const platform::Mesh* capturedMesh_ = nullptr;
    // Each submesh's vertices, each once, in order, for the mesh named: a
    // card's look is set again at every game, and its triangles stay.
    std::vector<std::vector<int>> submeshVertices_;
    std::vector<std::size_t> submeshIndexCounts_;
    const platform::Mesh* verticesMesh_ = nullptr;
    // What the last remap wrote, and into which state of which mesh.
    const platform::Mesh* appliedMesh_ = nullptr;
    unsigned appliedVersion_ = 0;
    unsigned captureCount_ = 0;
    unsigned appliedCapture_ = 0;
    int appliedSubmeshes_ = -1;
    std::array<UVData, CardSubmeshCount> appliedRectangles_{};
    float prevOffsetScaleX_ = 0.0f;
    float prevOffsetScaleY_ = 0.0f;
    float prevOffsetX_ = 0.0f;
    float prevOffsetY_ = 0.0f;
};

// The card's static mesh: the copy its MeshFilter gives this object alone.
class MeshRendererAtlasSetter final : public CardAtlasSetter {
public:
    platform::MeshRenderer* Renderer() const override { return meshRenderer_; }
    platform::Mesh* EditedMesh() override;
    void SetTargets(platform::MeshFilter* meshFilter, platform::MeshRenderer* meshRenderer) {
        meshFilter_ = meshFilter;
        meshRenderer_ = meshRenderer;
    }
    // "meshFilter" and "meshRenderer": {"$ref": ...}, plus the tuning fields.
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::MeshFilter* meshFilter_ = nullptr;
    platform::MeshRenderer* meshRenderer_ = nullptr;
};

// The card's animated mesh, shown while a flip plays: its renderer's shared
// mesh is replaced by a copy of its own before editing.
class SkinnedMeshRendererAtlasSetter final : public CardAtlasSetter {
public:
    platform::MeshRenderer* Renderer() const override { return skinnedMeshRenderer_; }
    platform::Mesh* EditedMesh() override { return ownMesh_.get(); }
    void SetTarget(platform::MeshRenderer* renderer) { skinnedMeshRenderer_ = renderer; }
    // "skinnedMeshRenderer": {"$ref": ...}, plus the tuning fields.
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void PrepareMesh() override;

private:
    platform::MeshRenderer* skinnedMeshRenderer_ = nullptr;
    std::shared_ptr<platform::Mesh> ownMesh_;
};

}  // namespace hearts
