/*
 * Each record spells out its JSON layout in one Serialize, which hands the archive every key next
 * to the member it belongs to. The keys are plain text, so changing one changes the format the
 * record goes by, while renaming a member alone does not. A fresh record holds empty strings and
 * 0.
 */
#pragma once
// The records read from catalog items' custom data and from the app
// metadata's location rows.
#include <string>

#include "platform/io/json.h"

namespace hearts {

struct ProgressionPlayer {
    int Level = 0;
    void Serialize(platform::json::Archive& ar) { ar("Level", Level); }
};

struct LocationCustomData {
    std::string Location;
    std::string LocationID;
    int Level = 0;
    void Serialize(platform::json::Archive& ar) {
        ar("Location", Location);
        ar("LocationID", LocationID);
        ar("Level", Level);
    }
};

// Has the same three keys as LocationCustomData, plus StoreId.
struct SouvenirUnlockToken {
    std::string Location;
    std::string LocationID;
    int Level = 0;
    std::string StoreId;
    void Serialize(platform::json::Archive& ar) {
        ar("Location", Location);
        ar("LocationID", LocationID);
        ar("Level", Level);
        ar("StoreId", StoreId);
    }
};

struct InventorySouvenir {
    std::string Location;
    std::string LocationID;
    std::string Id;
    void Serialize(platform::json::Archive& ar) {
        ar("Location", Location);
        ar("LocationID", LocationID);
        ar("Id", Id);
    }
};

// The name's key here is "LocationName", not "Location" as in the records above.
struct LocationInfo {
    std::string LocationName;
    std::string LocationID;
    int LevelToUnlock = 0;
    void Serialize(platform::json::Archive& ar) {
        ar("LocationName", LocationName);
        ar("LocationID", LocationID);
        ar("LevelToUnlock", LevelToUnlock);
    }
};

}  // namespace hearts
