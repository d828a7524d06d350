/*
 * Chooses a picture for an item and an amount, and prepares a bundle's items for display. An item
 * id gives a base name and the amount gives a size; joined, they must spell a name in IconNames,
 * which gives the icon id, and the authored rows turn that id into a sprite path. Size limits come
 * from the backend's metadata unless an override is set. The override is shared by the whole
 * process, so it stays until it is set to nullopt.
 */
#include "meta/ui_store_bundle_data.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "backend/app_meta_data.h"
#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "foundation/debug_logger.h"

namespace hearts {

namespace {

// Holds one row per eUIItemIcon value; a new value needs a row and a larger array size. ToString
// may return a view of these names because they are string literals.
constexpr std::array<std::pair<eUIItemIcon, std::string_view>, 11> IconNames = {{
    {eUIItemIcon::DiamondsSmall, "DiamondsSmall"},
    {eUIItemIcon::DiamondsMedium, "DiamondsMedium"},
    {eUIItemIcon::DiamondsLarge, "DiamondsLarge"},
    {eUIItemIcon::DiamondsPile, "DiamondsPile"},
    {eUIItemIcon::GoldenHandSmall, "GoldenHandSmall"},
    {eUIItemIcon::GoldenHandMedium, "GoldenHandMedium"},
    {eUIItemIcon::PointsBlockerSmall, "PointsBlockerSmall"},
    {eUIItemIcon::PointsBlockerMedium, "PointsBlockerMedium"},
    {eUIItemIcon::UndoSmall, "UndoSmall"},
    {eUIItemIcon::UndoMedium, "UndoMedium"},
    {eUIItemIcon::XP, "XP"},
}};

std::optional<std::map<std::string, std::vector<int>>>& ThresholdsOverride() {
    static std::optional<std::map<std::string, std::vector<int>>> value;
    return value;
}

// An override replaces the backend's whole map, so a key it lacks gives an empty list. Absent or
// unreadable metadata also gives an empty list.
std::vector<int> Thresholds(const std::string& key) {
    std::map<std::string, std::vector<int>> all;
    if (ThresholdsOverride()) {
        all = *ThresholdsOverride();
    } else if (auto* backend = BackendManager::Instance();
               backend != nullptr && backend->TitleData().AppMetaData) {
        try {
            all = backend->TitleData().AppMetaData->GetIconThresholds();
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
    }
    auto it = all.find(key);
    return it != all.end() ? it->second : std::vector<int>{};
}

}  // namespace

std::string_view ToString(eUIItemIcon icon) {
    for (const auto& [value, name] : IconNames) {
        if (value == icon) {
            return name;
        }
    }
    return {};
}

std::optional<eUIItemIcon> ParseItemIcon(std::string_view name) {
    for (const auto& [value, text] : IconNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

eUIItemIcon UIItemIconData::IconID() const {
    if (auto icon = ParseItemIcon(iconID)) {
        return *icon;
    }
    throw std::invalid_argument("not an item icon: " + iconID);
}

std::string UIItemIconDatabase::GetIconItemName(const std::string& item) {
    if (item == BackendConsts::Currency_Diamond) {
        return std::string(BackendConsts::IconItemName_Diamonds);
    }
    if (item == BackendConsts::Currency_PlayerXp) {
        return std::string(BackendConsts::Currency_InGame_Xp);
    }
    if (item == BackendConsts::Consumable_GoldenHand) {
        return std::string(BackendConsts::IconItemName_GoldenHand);
    }
    if (item == BackendConsts::Consumable_PointBlocker) {
        return std::string(BackendConsts::IconItemName_PointsBlocker);
    }
    // Every id not matched above gets the Undo name, unknown ids included.
    return std::string(BackendConsts::IconItemName_Undo);
}

std::string UIItemIconDatabase::GetIconSize(const std::string& itemId, int amount) {
    if (itemId == BackendConsts::Currency_PlayerXp) {
        return {};
    }
    const auto thresholds = Thresholds(std::string(itemId == BackendConsts::Currency_Diamond
                                                       ? BackendConsts::IconThresholds_DiamondsKey
                                                       : BackendConsts::IconThresholds_PowerUpKey));
    // The first threshold above the amount sets the size index. With 10, 50 and 100, an amount of
    // 9 gives 0, 10 gives 1 and 100 gives 3. An empty list gives 0, and the clamp keeps longer
    // lists within index 3.
    std::size_t index = thresholds.size();
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] > amount) {
            index = i;
            break;
        }
    }
    index = std::min<std::size_t>(index, 3);
    return std::string(BackendConsts::IconSizes[index]);
}

// A joined name that is not in IconNames falls back to DiamondsSmall instead of failing.
eUIItemIcon UIItemIconDatabase::GetIconID(const std::string& itemId, int amount) {
    return ParseItemIcon(GetIconItemName(itemId) + GetIconSize(itemId, amount))
        .value_or(eUIItemIcon::DiamondsSmall);
}

void UIItemIconDatabase::SetIconThresholdsOverride(
    std::optional<std::map<std::string, std::vector<int>>> t) {
    ThresholdsOverride() = std::move(t);
}

std::string UIItemIconDatabase::GetBundledItemIcon(eUIItemIcon iconID) const {
    for (const auto& row : iconAssets) {
        // The first matching row wins. A row with an unknown name throws once the search reaches
        // it.
        if (row.IconID() == iconID) {
            return row.sprite;
        }
    }
    DebugLogger::LogWarning("Missing store icon for: " + std::string(ToString(iconID)));
    return {};
}

void UIStoreBundle::Initialize(UIStoreBundleData& data, const UIItemIconDatabase& iconsData) {
    data_ = &data;
    // Sorts the caller's own list, and equal amounts keep their order. Amounts 1, 5, 3, 2, 4 show
    // as 5, 4, 3, 2, and the 1 is left out.
    std::stable_sort(data.BundledItems.begin(), data.BundledItems.end(),
                     [](const auto& a, const auto& b) { return a.Amount > b.Amount; });
    shown_.clear();
    for (auto& item : data.BundledItems) {
        if (shown_.size() == allowedMaxBundledItems) {
            break;
        }
        // The icon is written to the model before the copy, so both carry the path. The caller's
        // data must outlive this object, which keeps a pointer to it.
        item.Icon = iconsData.GetBundledItemIcon(item.IconID);
        shown_.push_back(item);
    }
}

}  // namespace hearts
