#include "table/card_atlas_setter.h"

#include "platform/object_template.h"

namespace hearts {

void CardAtlasSetter::Initialize(std::shared_ptr<const CardData> cardData) {
    cardData_ = std::move(cardData);
    SetUVOffsetNormal();
}

void CardAtlasSetter::SetColourMaterial(std::shared_ptr<const platform::Material> normalMaterial,
                                        std::shared_ptr<const platform::Material> suitMaterial) {
    normalMaterial_ = std::move(normalMaterial);
    suitMaterial_ = std::move(suitMaterial);
    if (renderer_ != nullptr) {
        renderer_->SetMaterials(
            {normalMaterial_, normalMaterial_, suitMaterial_, suitMaterial_, suitMaterial_});
    }
}

void CardAtlasSetter::LoadFields(platform::FieldReader& reader) {
    reader.Ref("renderer", renderer_);
}

}  // namespace hearts
