/*
 * Holds one block of title settings in which each setting can exist in several variants side by
 * side. Serialize connects the private maps with the JSON, and the getters give out one variant's
 * value, so callers do not deal with the variant maps. The back end reads the catalog version
 * first at login and the other settings once that catalog has arrived.
 */
#pragma once
// Title data "AppMeta_1.0": the catalog version, the store ids, the
// locations, each location's experience currency, experience per placement
// and the reward-icon thresholds, each a variant map.
#include <map>
#include <string>
#include <vector>

#include "backend/catalog_custom_data.h"
#include "backend/playfab_data.h"

namespace hearts {

// Getters return by value, so a result stays good when a later login replaces the title data.
class AppMetaData : public PlayFabData {
public:
    // These strings are the field names in the stored JSON; changing one cuts the setting off from
    // data already saved under the old name.
    static constexpr const char* CatalogID = "Catalog";
    static constexpr const char* PlayerProgressionStoreID = "PlayerProgressionStore";
    static constexpr const char* LocationProgressionStoreID = "LocationProgressionStore";
    static constexpr const char* LocationProgressionStorePrefixID =
        "LocationProgressionStorePrefix";
    static constexpr const char* ItemStoreID = "ItemStore";
    static constexpr const char* LocationsID = "Locations";
    static constexpr const char* LocationXpCodeMapID = "LocationXpCodeMap";
    static constexpr const char* PlacementXpGainID = "PlacementXpGain";
    static constexpr const char* IconThresholdsID = "IconThresholds";

    void Serialize(platform::json::Archive& ar) override;

    std::string GetCatalog() const;
    std::string GetPlayerProgressionStore() const;
    std::string GetLocationProgressionStore() const;
    std::string GetLocationProgressionStorePrefix() const;
    std::string GetItemStore() const;
    std::vector<LocationInfo> GetLocations() const;
    std::map<std::string, std::string> GetLocationXpCodeMap() const;
    std::vector<int> GetPlacementXpGain() const;
    std::map<std::string, std::vector<int>> GetIconThresholds() const;

private:
    // In this and the maps below the outer key is the variant name.
    std::map<std::string, std::string> catalog_;
    std::map<std::string, std::string> playerProgressionStore_;
    std::map<std::string, std::string> locationProgressionStore_;
    std::map<std::string, std::string> locationProgressionStorePrefix_;
    std::map<std::string, std::string> itemStore_;
    // The order within a list counts: the back end looks at the first location's souvenirs when it
    // decides the first-time flag.
    std::map<std::string, std::vector<LocationInfo>> locations_;
    // Variant first, then location id, which leads to the currency code that experience there is
    // granted in.
    std::map<std::string, std::map<std::string, std::string>> locationXpCodeMap_;
    std::map<std::string, std::vector<int>> placementXpGain_;
    std::map<std::string, std::map<std::string, std::vector<int>>> iconThresholds_;
};

}  // namespace hearts
