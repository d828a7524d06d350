/*
 * Shows a card's face and back by remapping the texture coordinates of one mesh, submesh by
 * submesh, and by assigning materials to its five slots. Initialize stores the card data, lets the
 * subclass prepare its mesh, captures the untouched coordinates and then applies the normal back;
 * that order matters, because each remap starts from the captured originals. The subclasses supply
 * the mesh and renderer, while the base class computes the rectangles and skips work whose result
 * is already in place. Debug flags replace chosen rectangles with hand-tuned values that Update
 * watches.
 */
#include "table/card_atlas_setter.h"

#include <algorithm>
#include <array>

#include "platform/core/mathf.h"
#include "platform/engine/object_template.h"

namespace hearts {

void CardAtlasSetter::Initialize(std::shared_ptr<const CardData> cardData) {
    cardData_ = std::move(cardData);
    PrepareMesh();
    CaptureOriginalUVs();
    SetUVOffsetNormal();
}

void CardAtlasSetter::CaptureOriginalUVs() {
    platform::Mesh* mesh = EditedMesh();
    // A mesh already captured may hold remapped coordinates by now, so it is not read a second
    // time.
    if (mesh == nullptr || mesh == capturedMesh_) {
        return;
    }
    mesh->GetUVs(0, originalUVs_);
    capturedMesh_ = mesh;
    // Part of the check in SetUVOffset: new originals force a rewrite even if the rectangles are
    // unchanged.
    ++captureCount_;
}

void CardAtlasSetter::SetUVOffsetNormal() {
    back_ = Back::Normal;
    SetUVOffset(CardData::CardBackOffsetScaleX, CardData::CardBackOffsetScaleY,
                CardData::CardBackOffsetX, CardData::CardBackOffsetY);
}

void CardAtlasSetter::SetUVOffsetGold() {
    back_ = Back::Gold;
    SetUVOffset(CardData::CardBackGoldOffsetScaleX, CardData::CardBackGoldOffsetScaleY,
                CardData::CardBackGoldOffsetX, CardData::CardBackGoldOffsetY);
}

// Picks the rectangle for one submesh. A debug flag puts the tuning values in its place, the back
// comes from the caller, and suit and rank come from the card data, with a default UVData when
// there is none. The default case serves the rank.
UVData CardAtlasSetter::RectangleFor(int submesh, const UVData& back) const {
    const SuitData* suit = cardData_ ? cardData_->Suit() : nullptr;
    const RankData* rank = cardData_ ? cardData_->Rank() : nullptr;
    switch (submesh) {
        case CardFrontSubmeshIndex:
            if (debug_.cardFront) {
                return tuning_;
            }
            return UVData{CardData::CardFrontOffsetScaleX, CardData::CardFrontOffsetScaleY,
                          CardData::CardFrontOffsetX, CardData::CardFrontOffsetY};
        case CardBackSubmeshIndex:
            return debug_.cardBack ? tuning_ : back;
        case CardSuitSmallSubmeshIndex:
            if (debug_.cardSuitSmall) {
                return tuning_;
            }
            return suit != nullptr ? suit->UVDataSmall() : UVData{};
        case CardSuitLargeSubmeshIndex:
            if (debug_.cardSuitLarge) {
                return tuning_;
            }
            return suit != nullptr ? suit->UVDataLarge() : UVData{};
        default:
            if (debug_.cardRank) {
                return tuning_;
            }
            return rank != nullptr ? rank->UVData() : UVData{};
    }
}

void CardAtlasSetter::SetUVOffset(float backScaleX, float backScaleY, float backOffsetX,
                                  float backOffsetY) {
    platform::Mesh* mesh = EditedMesh();
    // The originals are indexed by vertex number further down, so there must be exactly one per
    // vertex.
    if (mesh == nullptr || originalUVs_.size() != mesh->Vertices().size()) {
        // A setter without a mesh to edit (a card built without its model).
        return;
    }
    const UVData back{backScaleX, backScaleY, backOffsetX, backOffsetY};
    // Submeshes beyond the known ones are left alone. If the mesh has fewer, the remaining
    // rectangles keep their default value, which lets the comparison below run over the whole
    // array.
    const int submeshes = std::min(mesh->SubMeshCount(), CardSubmeshCount);
    std::array<UVData, CardSubmeshCount> rectangles{};
    for (int k = 0; k < submeshes; ++k) {
        rectangles[static_cast<std::size_t>(k)] = RectangleFor(k, back);
    }
    // A card's look is set again at every game and at each change of colour;
    // a mesh nobody touched since this setter last wrote it would come out
    // the same, coordinates and normals alike.
    const auto same = [](const UVData& a, const UVData& b) {
        return a.offsetScaleX == b.offsetScaleX && a.offsetScaleY == b.offsetScaleY &&
               a.offsetX == b.offsetX && a.offsetY == b.offsetY;
    };
    if (appliedMesh_ == mesh && appliedVersion_ == mesh->Version() &&
        appliedCapture_ == captureCount_ && appliedSubmeshes_ == submeshes &&
        std::equal(rectangles.begin(), rectangles.end(), appliedRectangles_.begin(), same)) {
        return;
    }
    std::vector<glm::vec2> working;
    mesh->GetUVs(0, working);
    // The vertex lists are kept between calls and rebuilt when the mesh, its submesh count or the
    // index count of a submesh differs.
    bool sameTriangles =
        verticesMesh_ == mesh && submeshVertices_.size() == static_cast<std::size_t>(submeshes);
    for (int k = 0; sameTriangles && k < submeshes; ++k) {
        sameTriangles =
            mesh->GetTriangles(k).size() == submeshIndexCounts_[static_cast<std::size_t>(k)];
    }
    if (!sameTriangles) {
        submeshVertices_.assign(static_cast<std::size_t>(submeshes), {});
        submeshIndexCounts_.assign(static_cast<std::size_t>(submeshes), 0);
        for (int k = 0; k < submeshes; ++k) {
            std::vector<int>& used = submeshVertices_[static_cast<std::size_t>(k)];
            used = mesh->GetTriangles(k);
            submeshIndexCounts_[static_cast<std::size_t>(k)] = used.size();
            // Triangles repeat the vertices they share; sorting and removing duplicates leaves
            // each vertex once. Indices 0 1 2 2 1 3 become 0 1 2 3.
            std::sort(used.begin(), used.end());
            used.erase(std::unique(used.begin(), used.end()), used.end());
        }
        verticesMesh_ = mesh;
    }
    for (int k = 0; k < submeshes; ++k) {
        const UVData& r = rectangles[static_cast<std::size_t>(k)];
        for (int v : submeshVertices_[static_cast<std::size_t>(k)]) {
            // Reads the original coordinate, not the current one, so repeated calls do not
            // compound. With scale 0.25 and offset 0.5, an original x of 0.8 becomes 0.5 + 0.25 *
            // 0.8 = 0.7. A vertex used by two submeshes ends up with the rectangle of the later
            // one.
            const glm::vec2 o = originalUVs_[static_cast<std::size_t>(v)];
            working[static_cast<std::size_t>(v)] = {r.OffsetX() + r.OffsetScaleX() * o.x,
                                                    r.OffsetY() + r.OffsetScaleY() * o.y};
        }
    }
    mesh->SetUVs(0, working);
    mesh->RecalculateNormals();
    appliedMesh_ = mesh;
    // Read after both writes above, so that this setter's own edits do not count as a change by
    // someone else at the next call.
    appliedVersion_ = mesh->Version();
    appliedCapture_ = captureCount_;
    appliedSubmeshes_ = submeshes;
    appliedRectangles_ = rectangles;
}

void CardAtlasSetter::SetColourMaterial(
    const std::shared_ptr<const platform::Material>& normalMaterial,
    const std::shared_ptr<const platform::Material>& suitMaterial) {
    // Plain pointers, kept for the identity comparison in SlotsHold.
    normalMaterial_ = normalMaterial.get();
    suitMaterial_ = suitMaterial.get();
    platform::MeshRenderer* renderer = Renderer();
    if (renderer == nullptr) {
        // With no renderer to own the materials, the setter holds them itself, which keeps the
        // pointers above valid.
        heldNormalMaterial_ = normalMaterial;
        heldSuitMaterial_ = suitMaterial;
        return;
    }
    // A list of another length is replaced whole: front and back take the normal material, small
    // suit, large suit and rank take the suit material.
    if (renderer->Materials().size() != CardSubmeshCount) {
        renderer->SetMaterials(
            {normalMaterial, normalMaterial, suitMaterial, suitMaterial, suitMaterial});
        return;
    }
    // Darkening runs over the whole hand at every turn: the five slots are
    // rewritten where they differ, in the list they are already in, and a
    // card whose look stays the same keeps them as they are.
    for (int slot = 0; slot < CardSubmeshCount; ++slot) {
        const auto& wanted = slot <= CardBackSubmeshIndex ? normalMaterial : suitMaterial;
        const auto index = static_cast<std::size_t>(slot);
        if (renderer->Materials()[index] != wanted) {
            renderer->SetMaterial(index, wanted);
        }
    }
}

// True only for exactly five slots holding the very materials last passed to SetColourMaterial; an
// equal copy of a material does not count.
bool CardAtlasSetter::SlotsHold(const platform::MeshRenderer& renderer) const {
    const auto& slots = renderer.Materials();
    return slots.size() == 5 && slots[0].get() == normalMaterial_ &&
           slots[1].get() == normalMaterial_ && slots[2].get() == suitMaterial_ &&
           slots[3].get() == suitMaterial_ && slots[4].get() == suitMaterial_;
}

void CardAtlasSetter::LoadFields(platform::FieldReader& reader) {
    reader.Field("debugCardFront", debug_.cardFront);
    reader.Field("debugCardBack", debug_.cardBack);
    reader.Field("debugCardSuitSmall", debug_.cardSuitSmall);
    reader.Field("debugCardSuitLarge", debug_.cardSuitLarge);
    reader.Field("debugCardRank", debug_.cardRank);
    reader.Field("offsetScaleX", tuning_.offsetScaleX);
    reader.Field("offsetScaleY", tuning_.offsetScaleY);
    reader.Field("offsetX", tuning_.offsetX);
    reader.Field("offsetY", tuning_.offsetY);
}

void CardAtlasSetter::Awake() {
    // Without a debug flag the set-up is left to Initialize. With one, the mesh is prepared here,
    // so tuning works even before any card data is given; suit and rank then use default
    // rectangles unless their own flags are set.
    if (!debug_.Any()) {
        return;
    }
    PrepareMesh();
    CaptureOriginalUVs();
    SetUVOffsetNormal();
}

void CardAtlasSetter::Update(float) {
    if (!debug_.Any()) {
        return;
    }
    // Remaps only when a tuning value has moved noticeably since the last remap made here.
    if (platform::Approximately(tuning_.offsetScaleX, prevOffsetScaleX_) &&
        platform::Approximately(tuning_.offsetScaleY, prevOffsetScaleY_) &&
        platform::Approximately(tuning_.offsetX, prevOffsetX_) &&
        platform::Approximately(tuning_.offsetY, prevOffsetY_)) {
        return;
    }
    SetUVOffsetNormal();
    prevOffsetScaleX_ = tuning_.offsetScaleX;
    prevOffsetScaleY_ = tuning_.offsetScaleY;
    prevOffsetX_ = tuning_.offsetX;
    prevOffsetY_ = tuning_.offsetY;
}

platform::Mesh* MeshRendererAtlasSetter::EditedMesh() {
    // A null result makes both the capture and the remap return early.
    return meshFilter_ != nullptr ? meshFilter_->Mesh() : nullptr;
}

void MeshRendererAtlasSetter::LoadFields(platform::FieldReader& reader) {
    CardAtlasSetter::LoadFields(reader);
    reader.Ref("meshFilter", meshFilter_);
    reader.Ref("meshRenderer", meshRenderer_);
}

void SkinnedMeshRendererAtlasSetter::PrepareMesh() {
    if (skinnedMeshRenderer_ == nullptr) {
        return;
    }
    const auto& shared = skinnedMeshRenderer_->SharedMesh();
    // Already holding its own copy: copying again would capture remapped
    // coordinates as the originals.
    if (!shared || (ownMesh_ && shared.get() == ownMesh_.get())) {
        return;
    }
    // The remap writes into the mesh, so this card edits a private copy and others drawn from the
    // shared mesh keep their look. Initialize and Awake call this before capturing, so the
    // originals come from the mesh that will be edited.
    ownMesh_ = std::make_shared<platform::Mesh>(*shared);
    skinnedMeshRenderer_->SetSharedMesh(ownMesh_);
}

void SkinnedMeshRendererAtlasSetter::LoadFields(platform::FieldReader& reader) {
    CardAtlasSetter::LoadFields(reader);
    reader.Ref("skinnedMeshRenderer", skinnedMeshRenderer_);
}

}  // namespace hearts
