#pragma once
// The locations: the user-data record of the unlocked ones and the manager of
// the current one. The authored location assets and their scene objects are
// not built yet: a location is known by the id and name that the back end's
// app metadata lists.
#include <map>
#include <string>
#include <vector>

#include "backend/playfab_data.h"
#include "foundation/singleton.h"
#include "platform/io/json.h"

namespace hearts {

struct SouvenirData {
    std::string SouvenirID;
    int SlotNumber = 1;
};

struct LocationData {
    std::string LocationID;
    std::string LocationName;
    std::string AnalyticsID;
};

struct LocationStatus {
    int GamesCompleted = 0;
    int CurrencySpent = 0;
    platform::json::UtcDateTime UnlockDate;
    bool LocationCompleted = false;
    void Serialize(platform::json::Archive& ar) {
        ar("GamesCompleted", GamesCompleted);
        ar("CurrencySpent", CurrencySpent);
        ar("UnlockDate", UnlockDate);
        ar("LocationCompleted", LocationCompleted);
    }
};

class UnlockedLocationsData : public PlayFabData {
public:
    void Serialize(platform::json::Archive& ar) override {
        ar("unlockedLocations", unlockedLocations_);
        ar("locationsStatus", locationsStatus_);
    }
    void Initialize(bool newData) override;

    const std::vector<std::string>& UnlockedLocations() const { return unlockedLocations_; }
    const std::map<std::string, LocationStatus>& LocationsStatus() const {
        return locationsStatus_;
    }
    bool Contains(const std::string& locationID) const;
    void Add(const std::string& locationID);
    void Remove(const std::string& locationID);

private:
    std::vector<std::string> unlockedLocations_;
    std::map<std::string, LocationStatus> locationsStatus_;
};

class LocationsManager : public Singleton<LocationsManager> {
public:
    // Reads the locations that the back end's app metadata lists.
    void Initialize() override;

    const LocationData* CurrentLocationData() const;
    int CurrentLocationIndex() const { return currentLocationIndex_; }
    void SetCurrentLocationIndex(int index) { currentLocationIndex_ = index; }
    void SelectNextLocation();
    void SelectPreviousLocation();
    int GetIndexForLocationID(const std::string& locationID) const;
    // No souvenir assets yet: none.
    const SouvenirData* GetSouvenirDataInCurrentLocation(const std::string& /*souvenirID*/) const {
        return nullptr;
    }
    const std::vector<LocationData>& LocationDatas() const { return locationDatas_; }
    void SetLocationDatas(std::vector<LocationData> locations) {
        locationDatas_ = std::move(locations);
    }

private:
    std::vector<LocationData> locationDatas_;
    int currentLocationIndex_ = 0;
};

}  // namespace hearts
