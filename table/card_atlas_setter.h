#pragma once
// Which face a card mesh shows: the card it belongs to, the back it uses
// (normal or gold) and the materials of its five sub-mesh slots. The static
// and the animated card mesh each carry one setter; the card keeps both in
// step. Remapping the mesh's texture coordinates into the atlas is not done
// yet, only the choice is kept.
#include <memory>

#include "game/card_data.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/renderers.h"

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
    void SetUVOffsetNormal() { back_ = Back::Normal; }
    void SetUVOffsetGold() { back_ = Back::Gold; }
    // Front and back keep the plain card material; the suit and rank signs
    // take the colour material.
    void SetColourMaterial(std::shared_ptr<const platform::Material> normalMaterial,
                           std::shared_ptr<const platform::Material> suitMaterial);

    const CardData* GetCardData() const { return cardData_.get(); }
    Back CurrentBack() const { return back_; }
    const platform::Material* NormalMaterial() const { return normalMaterial_.get(); }
    const platform::Material* SuitMaterial() const { return suitMaterial_.get(); }
    platform::MeshRenderer* Renderer() const { return renderer_; }

    // "renderer": {"$ref": the mesh's renderer}.
    void LoadFields(platform::FieldReader& reader) override;

private:
    std::shared_ptr<const CardData> cardData_;
    platform::MeshRenderer* renderer_ = nullptr;
    Back back_ = Back::Normal;
    std::shared_ptr<const platform::Material> normalMaterial_;
    std::shared_ptr<const platform::Material> suitMaterial_;
};

// The card's static mesh.
class MeshRendererAtlasSetter final : public CardAtlasSetter {};

// The card's animated mesh, shown while a flip plays.
class SkinnedMeshRendererAtlasSetter final : public CardAtlasSetter {};

}  // namespace hearts
