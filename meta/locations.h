#pragma once
// The locations: the user-data record of the unlocked ones, the manager of
// the current one, and the location's scene object with its souvenir slots.
// A location is known by the id and name that the back end's app metadata
// lists; its souvenirs are the catalog's, one level per slot.
#include <map>
#include <string>
#include <vector>

#include "backend/playfab_data.h"
#include "foundation/audio_records.h"
#include "foundation/scene_enums.h"
#include "foundation/singleton.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"
#include "platform/io/json.h"

namespace platform {
class Animator;
}  // namespace platform

namespace hearts {

class SouvenirOption;
struct GameEndEventArgs;
class HeartsGame;

struct SouvenirData {
    static constexpr int MinimumSlotNumber = 1;
    static constexpr int MaximumSlotNumber = 7;
    std::string SouvenirID;
    int SlotNumber = 1;
    // The souvenir's scene object, by template path; its picture for the
    // object and the choice buttons.
    std::string SouvenirPrefabPath;
    std::string SouvenirSprite;
};

struct LocationData {
    std::string LocationID;
    std::string LocationName;
    std::string AnalyticsID;
    std::vector<hearts::SouvenirData> SouvenirData;
    // The lobby's pictures of the location, by resource path.
    std::string skySprite;
    std::string lobbyBoardSprite;
    std::string dioramaSprite;
    // The template of the location's table-scene object.
    std::string LocationPrefabPath;
    // Ambience for low, middle and high location levels.
    AudioClipData ambience1;
    AudioClipData ambience2;
    AudioClipData ambience3;
    static constexpr int ambienceThreshold2 = 2;
    static constexpr int ambienceThreshold3 = 5;
    AudioClipData musicUnlocked;
    AudioClipData musicLocked;

    // The ambience of the location's current level.
    const AudioClipData* GetAmbience() const;
    static const AudioClipData* AmbienceForLevel(const LocationData& data, int level);
    const AudioClipData* GetMusic(bool locationUnlocked) const {
        return locationUnlocked ? &musicUnlocked : &musicLocked;
    }
    // Fills the pictures and sounds of the location at a place in the list.
    void SetAssetsForIndex(int index);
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
    static constexpr const char* GamesCompletedUploadID = "GamesCompleted";
    static constexpr const char* SouvenirUnlockedUploadID = "SouvenirUnlocked";
    static constexpr const char* RemovedUploadID = "Removed";
    static constexpr const char* UnlockedUploadID = "Unlocked";
    static constexpr const char* UploadObsoleteKeysID = "UpdateObsoleteKeys";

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
    int TotalGamesCompleted() const;
    int GetNumberOfCompletedLocation() const;
    const std::string& CurrentLocation() const { return currentLocation_; }

    // Moves what is stored under the old id to the new one; true when anything moved.
    bool UpdateObsoleteKeys(const std::string& oldKey, const std::string& newKey);

    void OnGameInitialized(HeartsGame& game);
    void OnGameEnd(const void* sender, const GameEndEventArgs& args);
    void OnSouvenirGranted(const SouvenirOption& option);

private:
    // The status of an id, made when missing.
    LocationStatus& StatusOf(const std::string& locationID);

    std::vector<std::string> unlockedLocations_;
    std::map<std::string, LocationStatus> locationsStatus_;
    std::string currentLocation_;
    platform::SubscriptionSet subscriptions_;
};

// The scene object's pieces: ordered slots, each holding its souvenirs.
class SouvenirSlot : public platform::Component {
public:
    static constexpr const char* unlockAnimationState = "Unlock";
    static constexpr const char* idleAnimationState = "Idle";

    platform::Event<> OnShowSouvenir;
    platform::Event<> OnUnlockAnimationFinished;
    bool AnimatorEnabled() const { return animatorEnabled_; }
    void PlayUnlockAnimation();
    // Cues of the slot's unlock animation.
    void OnShowSouvenirTrigger();
    void OnAnimationPlayUnlockAudio();
    void OnUnlockFinished();
    static void RegisterCues(platform::CueTable<SouvenirSlot>& table);
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Animator* animator_ = nullptr;
    bool animatorEnabled_ = false;
};

class Souvenir : public platform::Component {
public:
    platform::Event<Souvenir&> OnUnlockAnimationFinished;
    const std::string& ID() const { return id_; }
    void SetSouvenirID(std::string id) { id_ = std::move(id); }
    void SetSouvenirSlot(SouvenirSlot* slot) { slot_ = slot; }
    SouvenirSlot* Slot() const { return slot_; }
    // Shows the picture on the object's image, when it has one.
    void SetSouvenirSprite(const std::string& path);
    void PlayUnlockAnimation();

private:
    std::string id_;
    SouvenirSlot* slot_ = nullptr;
    platform::Subscription showSouvenir_;
    platform::Subscription unlockFinished_;
};

class Location : public platform::Component {
public:
    std::vector<SouvenirSlot*> slots;
    const std::vector<SouvenirSlot*>& Slots() const { return slots; }
    void LoadFields(platform::FieldReader& reader) override { reader.Refs("slots", slots); }
};

class LocationsManager : public Singleton<LocationsManager> {
public:
    static constexpr int DefaultSlotCount = SouvenirData::MaximumSlotNumber;

    // Reads the locations that the back end's app metadata lists.
    void Initialize() override;

    const AudioClipData& SouvenirUnlockAudio() const { return souvenirUnlockAudio_; }
    // The table scene gets the current location's scene object; any other
    // scene forgets it.
    void OnLoadPrefabs(SceneEnums::Scenes scene);

    const LocationData* CurrentLocationData() const;
    int CurrentLocationIndex() const { return currentLocationIndex_; }
    void SetCurrentLocationIndex(int index) { currentLocationIndex_ = index; }
    void SelectNextLocation();
    void SelectPreviousLocation();
    // 0 (logged) for an id no location has.
    int GetIndexForLocationID(const std::string& locationID) const;
    // Empty when no location has that name or id.
    std::string GetLocationName(const std::string& locationNameOrID) const;
    const SouvenirData* GetSouvenirDataInCurrentLocation(const std::string& souvenirID) const;
    Souvenir* GetSouvenirObjectInCurrentLocation(const std::string& souvenirID) const;
    SouvenirSlot* GetSouvenirSlotObject(const std::string& souvenirID) const;

    // Builds the current location's scene object with the owned souvenirs
    // shown (the table scene's load); `slotCount` is the scene's slot count.
    Location* BuildCurrentLocation(int slotCount = DefaultSlotCount);
    // The same from the location's authored scene object.
    Location* BuildCurrentLocationFromTemplate();
    Location* CurrentlyLoadedLocation() const { return builtLocation_.Get(); }
    // Any other scene: the built objects are gone with it.
    void ForgetCurrentLocation();
    // Empty once the table scene that held them is gone.
    const std::vector<Souvenir*>& CurrentlyLoadedSouvenirs() const;

    const std::vector<LocationData>& LocationDatas() const { return locationDatas_; }
    void SetLocationDatas(std::vector<LocationData> locations) {
        locationDatas_ = std::move(locations);
    }

    void LoadFields(platform::FieldReader& reader) override;

private:
    // Puts the location's souvenirs into the built slots, the unowned hidden.
    void BuildSouvenirs(Location& built);

    AudioClipData souvenirUnlockAudio_{
        0.8f, 0.0f, false, eAudioMixerGroup::UIX, {"SFX_metagame_souvenir_unlock"}};
    platform::Subscription loadPrefabs_;
    std::vector<LocationData> locationDatas_;
    int currentLocationIndex_ = 0;
    // Watches the built object: the scene that holds it may go before the
    // next scene's load tells this manager.
    platform::WeakRef<Location> builtLocation_;
    std::vector<Souvenir*> souvenirs_;
};

}  // namespace hearts
