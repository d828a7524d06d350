#pragma once
// A store bundle as the quick stores show it, and the item-icon table that
// maps an item and an amount to an icon.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/json.h"

namespace hearts {

enum class PriceType { None = 0, HardCurrency = 1 };

enum class eUIItemIcon {
    DiamondsSmall = 0,
    DiamondsMedium = 1,
    DiamondsLarge = 2,
    DiamondsPile = 3,
    GoldenHandSmall = 4,
    GoldenHandMedium = 5,
    PointsBlockerSmall = 6,
    PointsBlockerMedium = 7,
    UndoSmall = 8,
    UndoMedium = 9,
    XP = 10
};
std::string_view ToString(eUIItemIcon icon);
std::optional<eUIItemIcon> ParseItemIcon(std::string_view name);

struct UIStoreBundledItemData {
    std::string Name;
    std::string ItemID;
    std::string Description;
    int Amount = 0;
    eUIItemIcon IconID = eUIItemIcon::DiamondsSmall;
    // The picture's resource path, set from the icon table when the bundle is bound.
    std::string Icon;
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

// One authored row: an icon name and its picture.
struct UIItemIconData {
    std::string iconID;
    std::string sprite;
    // Throws for a name that is not an icon.
    eUIItemIcon IconID() const;
    void Serialize(platform::json::Archive& ar) {
        ar("iconID", iconID);
        ar("sprite", sprite);
    }
};

class UIItemIconDatabase {
public:
    std::vector<UIItemIconData> iconAssets;

    static eUIItemIcon GetIconID(const std::string& itemId, int amount);
    static std::string GetIconItemName(const std::string& item);
    static std::string GetIconSize(const std::string& itemId, int amount);
    // The thresholds of the app metadata; a test may set its own.
    static void SetIconThresholdsOverride(std::optional<std::map<std::string, std::vector<int>>> t);

    // Empty (warned) when no row has the icon.
    std::string GetBundledItemIcon(eUIItemIcon iconID) const;
    std::string GetBundledItemIcon(const std::string& itemId, int amount) const {
        return GetBundledItemIcon(GetIconID(itemId, amount));
    }
};

// The store widget's model side: the items sorted largest amount first
// (kept in the shared model), at most four shown, each with its picture.
class UIStoreBundle {
public:
    static constexpr std::size_t allowedMaxBundledItems = 4;

    void Initialize(UIStoreBundleData& data, const UIItemIconDatabase& iconsData);
    const UIStoreBundleData* BundleData() const { return data_; }
    const std::vector<UIStoreBundledItemData>& ShownItems() const { return shown_; }

private:
    UIStoreBundleData* data_ = nullptr;
    std::vector<UIStoreBundledItemData> shown_;
};

}  // namespace hearts
