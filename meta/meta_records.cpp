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

void DailyLoginRewardsEarnedData::Serialize(platform::json::Archive& ar) {
    if (ar.IsReading()) {
        stored_ = ar.Node();
    } else {
        ar.Node() = stored_.is_object() ? stored_ : platform::json::Json::object();
    }
}

}  // namespace hearts
