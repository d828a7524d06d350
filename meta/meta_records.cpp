#include "meta/meta_records.h"

#include <stdexcept>

#include "services/variable_manager.h"

namespace hearts {

const std::vector<PowerUpItemData>& PowerUpUnlockData::GetAllPowerUpItemDatas() const {
    return GetPropertyVariant(PowerUpItemDataID, rows_,
                              VariableManager::GetPowerupUnlockTable(defaultVariant));
}

const PowerUpItemData& PowerUpUnlockData::GetPowerUpItemData(const std::string& powerupID) const {
    const PowerUpItemData* found = nullptr;
    for (const auto& row : GetAllPowerUpItemDatas()) {
        if (row.ID == powerupID) {
            if (found != nullptr) {
                throw std::runtime_error("more than one power-up row for " + powerupID);
            }
            found = &row;
        }
    }
    if (found == nullptr) {
        throw std::runtime_error("no power-up row for " + powerupID);
    }
    return *found;
}

std::string ToString(ePrizeBoxType type) {
    switch (type) {
        case ePrizeBoxType::Rarity_01:
            return "Rarity_01";
        case ePrizeBoxType::Rarity_02:
            return "Rarity_02";
        case ePrizeBoxType::Rarity_03:
            return "Rarity_03";
        case ePrizeBoxType::Rarity_04:
            return "Rarity_04";
        case ePrizeBoxType::Rarity_05:
            return "Rarity_05";
    }
    return std::to_string(static_cast<int>(type));
}

std::string PrizeBoxAwardingData::GetPrizeBoxItemIdToGrant(ePrizeBoxType type,
                                                           int numPrizeBoxesUnlocked) const {
    const auto& table = GetPropertyVariant(PrizeBoxAwardingDataID, awardingData_, defaultVariant);
    auto entry = table.find(ToString(type));
    if (entry == table.end()) {
        return {};
    }
    if (auto custom = entry->second.customDropsContainerIds.find(numPrizeBoxesUnlocked + 1);
        custom != entry->second.customDropsContainerIds.end()) {
        return custom->second;
    }
    return entry->second.defaultContainerItemId;
}

float PrizeBoxAwardingData::GetMinimumClosedIdleTime(ePrizeBoxType type) const {
    const auto& table = GetPropertyVariant(PrizeBoxAwardingDataID, awardingData_, defaultVariant);
    auto entry = table.find(ToString(type));
    return entry != table.end() ? entry->second.minimumClosedIdleTime : 0.0f;
}

int PrizeBoxesGrantedData::GetNumPrizeBoxesGranted(ePrizeBoxType type) const {
    auto it = prizeBoxesGranted_.find(ToString(type));
    return it != prizeBoxesGranted_.end() ? it->second : 0;
}

void PrizeBoxesGrantedData::IncrementNumPrizeBoxesGranted(ePrizeBoxType type) {
    ++prizeBoxesGranted_[ToString(type)];
    Upload(PrizeBoxesGrantedUploadID, false);
}

void DailyLoginRewardsEarnedData::Serialize(platform::json::Archive& ar) {
    if (ar.IsReading()) {
        stored_ = ar.Node();
    } else {
        ar.Node() = stored_.is_object() ? stored_ : platform::json::Json::object();
    }
}

}  // namespace hearts
