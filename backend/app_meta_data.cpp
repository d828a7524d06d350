/*
 * Loads the title's settings under fixed keys and answers each getter with a single variant of one
 * setting. A setting is stored as a map from variant name to value, and the getters leave the
 * choice to GetPropertyVariant, giving it the key, the map and a variant name.
 */
#include "backend/app_meta_data.h"

#include "services/variable_manager.h"

namespace hearts {

// The same key constants are used here and in the getters, so a new setting needs its line here as
// well as a getter.
void AppMetaData::Serialize(platform::json::Archive& ar) {
    ar(CatalogID, catalog_);
    ar(PlayerProgressionStoreID, playerProgressionStore_);
    ar(LocationProgressionStoreID, locationProgressionStore_);
    ar(LocationProgressionStorePrefixID, locationProgressionStorePrefix_);
    ar(ItemStoreID, itemStore_);
    ar(LocationsID, locations_);
    ar(LocationXpCodeMapID, locationXpCodeMap_);
    ar(PlacementXpGainID, placementXpGain_);
    ar(IconThresholdsID, iconThresholds_);
}

// Login calls this inside a try block and stops loading when it throws.
std::string AppMetaData::GetCatalog() const {
    return GetPropertyVariant(CatalogID, catalog_, defaultVariant);
}
std::string AppMetaData::GetPlayerProgressionStore() const {
    return GetPropertyVariant(PlayerProgressionStoreID, playerProgressionStore_, defaultVariant);
}
std::string AppMetaData::GetLocationProgressionStore() const {
    return GetPropertyVariant(LocationProgressionStoreID, locationProgressionStore_,
                              defaultVariant);
}
// Only the first part of a store id: the back end appends the location id and the level table, as
// in prefix.location.table.
std::string AppMetaData::GetLocationProgressionStorePrefix() const {
    return GetPropertyVariant(LocationProgressionStorePrefixID, locationProgressionStorePrefix_,
                              defaultVariant);
}
std::string AppMetaData::GetItemStore() const {
    return GetPropertyVariant(ItemStoreID, itemStore_, defaultVariant);
}
std::vector<LocationInfo> AppMetaData::GetLocations() const {
    // Unlike the other settings, the variant name comes from VariableManager, which is handed
    // defaultVariant.
    return GetPropertyVariant(LocationsID, locations_,
                              VariableManager::GetLocationInfo(defaultVariant));
}
std::map<std::string, std::string> AppMetaData::GetLocationXpCodeMap() const {
    return GetPropertyVariant(LocationXpCodeMapID, locationXpCodeMap_, defaultVariant);
}
std::vector<int> AppMetaData::GetPlacementXpGain() const {
    return GetPropertyVariant(PlacementXpGainID, placementXpGain_, defaultVariant);
}
std::map<std::string, std::vector<int>> AppMetaData::GetIconThresholds() const {
    return GetPropertyVariant(IconThresholdsID, iconThresholds_, defaultVariant);
}

}  // namespace hearts
