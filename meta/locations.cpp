#include "meta/locations.h"

#include <algorithm>

#include "backend/app_meta_data.h"
#include "backend/backend_manager.h"
#include "foundation/debug_logger.h"

namespace hearts {

void UnlockedLocationsData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    for (const auto& id : unlockedLocations_) {
        if (!locationsStatus_.contains(id)) {
            locationsStatus_[id].UnlockDate = platform::json::UtcDateTime::Now();
        }
    }
}

bool UnlockedLocationsData::Contains(const std::string& locationID) const {
    return std::find(unlockedLocations_.begin(), unlockedLocations_.end(), locationID) !=
           unlockedLocations_.end();
}

void UnlockedLocationsData::Add(const std::string& locationID) {
    if (Contains(locationID)) {
        DebugLogger::LogWarning("Attempted to grant location unlock that user already had.");
        return;
    }
    unlockedLocations_.push_back(locationID);
    LocationStatus status;
    status.UnlockDate = platform::json::UtcDateTime::Now();
    locationsStatus_[locationID] = status;
    Upload(locationID + "Unlocked", false);
}

void UnlockedLocationsData::Remove(const std::string& locationID) {
    if (!Contains(locationID)) {
        DebugLogger::LogWarning(
            "Attempted to remove location unlock from user who didn't have that location "
            "unlocked to begin with.");
        return;
    }
    std::erase(unlockedLocations_, locationID);
    locationsStatus_.erase(locationID);
    Upload(locationID + "Removed", false);
}

void LocationData::SetAssetsForIndex(int index) {
    // The art is numbered from 1 in list order; the four cities' loops are
    // shared out in turn among the locations.
    const std::string n = std::to_string(index + 1);
    skySprite = "Textures/Locations/sky_" + n;
    lobbyBoardSprite = "Textures/Locations/table_" + n;
    dioramaSprite = "Textures/Locations/location_" + n;
    static const char* const cities[] = {"paris", "newyork", "tokyo", "london"};
    const std::string city = cities[index % 4];
    ambience =
        AudioClipData{0.5f, 0.0f, true, eAudioMixerGroup::Ambience, {"AMB_" + city + "_loop_01"}};
    musicUnlocked =
        AudioClipData{0.6f, 0.0f, true, eAudioMixerGroup::Music, {"MUS_" + city + "_loop_01"}};
    musicLocked = AudioClipData{
        0.6f, 0.0f, true, eAudioMixerGroup::Music, {"MUS_" + city + "_loop_01_locked"}};
}

void LocationsManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    auto* backend = BackendManager::Instance();
    if (locationDatas_.empty() && backend != nullptr && backend->TitleData().AppMetaData) {
        try {
            for (const auto& row : backend->TitleData().AppMetaData->GetLocations()) {
                LocationData data;
                data.LocationID = row.LocationID;
                data.LocationName = row.LocationName;
                data.AnalyticsID = row.LocationName;
                data.SetAssetsForIndex(static_cast<int>(locationDatas_.size()));
                locationDatas_.push_back(std::move(data));
            }
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
    }
    if (backend != nullptr && backend->UserData().UnlockedLocationsData) {
        const int unlocked =
            static_cast<int>(backend->UserData().UnlockedLocationsData->UnlockedLocations().size());
        currentLocationIndex_ = unlocked > 0 ? unlocked - 1 : 0;
    }
    SetInitialized(true);
}

const LocationData* LocationsManager::CurrentLocationData() const {
    if (currentLocationIndex_ < 0 ||
        currentLocationIndex_ >= static_cast<int>(locationDatas_.size())) {
        return nullptr;
    }
    return &locationDatas_[static_cast<std::size_t>(currentLocationIndex_)];
}

void LocationsManager::SelectNextLocation() {
    if (!locationDatas_.empty()) {
        currentLocationIndex_ =
            (currentLocationIndex_ + 1) % static_cast<int>(locationDatas_.size());
    }
}

void LocationsManager::SelectPreviousLocation() {
    if (!locationDatas_.empty()) {
        const int n = static_cast<int>(locationDatas_.size());
        currentLocationIndex_ = (currentLocationIndex_ - 1 + n) % n;
    }
}

int LocationsManager::GetIndexForLocationID(const std::string& locationID) const {
    for (std::size_t i = 0; i < locationDatas_.size(); ++i) {
        if (locationDatas_[i].LocationID == locationID) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace hearts
