#pragma once
// A store bundle as the quick stores show it, and the item-icon lookup. The
// icon pictures are not built yet: an icon id is the item id itself.
#include <string>
#include <vector>

namespace hearts {

enum class PriceType { None = 0, HardCurrency = 1 };

struct UIStoreBundledItemData {
    std::string Name;
    std::string ItemID;
    std::string Description;
    int Amount = 0;
    std::string IconID;
};

struct UIStoreBundleData {
    std::string ItemID;
    std::string Name;
    std::string Description;
    hearts::PriceType PriceType = hearts::PriceType::None;
    float OriginalPrice = 0.0f;
    std::string OriginalPriceString;
    std::vector<UIStoreBundledItemData> BundledItems;
};

class UIItemIconDatabase {
public:
    static std::string GetIconID(const std::string& itemId, int /*amount*/) { return itemId; }
};

}  // namespace hearts
