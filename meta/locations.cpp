/*
 * Keeps the player's unlocked locations and their progress, and builds the current location's
 * scene with its souvenirs. LocationsManager fills its location list from the backend's metadata
 * and catalog, tracks the current index, and builds the location when the Game scene loads its
 * prefabs. UnlockedLocationsData notes the current location as a game starts, then credits
 * finished games and granted souvenirs to it and uploads the result. Unlocking a souvenir runs
 * from Souvenir to its SouvenirSlot, whose animation cues call back to show the object and report
 * the end. Souvenir pointers are handed out only while the built location exists.
 */
#include "meta/locations.h"

#include <algorithm>
#include <cstdlib>

#include "backend/app_meta_data.h"
#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "foundation/audio_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_sprite.h"

namespace hearts {

namespace {
constexpr const char* ObsoleteNewYorkKey = "New York";
constexpr const char* NewYorkKey = "Newyork";
}  // namespace

// ---- UnlockedLocationsData ----------------------------------------------------------

void UnlockedLocationsData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    // Dropping the old subscriptions first keeps a second Initialize from counting each finished
    // game twice.
    subscriptions_.Clear();
    if (auto* manager = GameInstanceManager::Instance()) {
        subscriptions_ += manager->GetGameEvents().OnGameInitialized.Add(
            this, &UnlockedLocationsData::OnGameInitialized);
    }
    subscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &UnlockedLocationsData::OnGameEnd);
    if (auto* backend = BackendManager::Instance()) {
        subscriptions_ += backend->Events().OnSouvenirGranted.Add(
            this, &UnlockedLocationsData::OnSouvenirGranted);
    }
    // Runs before the loop below, so that the renamed id finds its moved status instead of getting
    // a new one dated now.
    if (UpdateObsoleteKeys(ObsoleteNewYorkKey, NewYorkKey)) {
        Upload(UploadObsoleteKeysID, false);
    }
    // An unlocked id without a status gets one here, dated now. These additions alone cause no
    // upload.
    for (const auto& id : unlockedLocations_) {
        if (!locationsStatus_.contains(id)) {
            locationsStatus_[id].UnlockDate = platform::json::UtcDateTime::Now();
        }
    }
}

bool UnlockedLocationsData::UpdateObsoleteKeys(const std::string& oldKey,
                                               const std::string& newKey) {
    bool changed = false;
    if (auto old = locationsStatus_.find(oldKey); old != locationsStatus_.end()) {
        // Copied before the erase, which would leave old pointing at a destroyed entry.
        LocationStatus moved = old->second;
        locationsStatus_.erase(old);
        // With 3 games under the old key and 5 under the new, the kept entry ends with 8; if only
        // the old key exists, its status moves over unchanged.
        if (auto kept = locationsStatus_.find(newKey); kept != locationsStatus_.end()) {
            // Both spellings stored: one location, so its counts add up and
            // the earlier unlock stays.
            kept->second.GamesCompleted += moved.GamesCompleted;
            kept->second.CurrencySpent += moved.CurrencySpent;
            kept->second.UnlockDate = std::min(kept->second.UnlockDate, moved.UnlockDate);
            kept->second.LocationCompleted =
                kept->second.LocationCompleted || moved.LocationCompleted;
        } else {
            locationsStatus_.emplace(newKey, moved);
        }
        changed = true;
    }
    // The list may now hold the new id twice: [old, Tokyo, new] becomes [new, Tokyo].
    // LocationsManager::Initialize derives its index from the list's size, so a leftover duplicate
    // would push it one too far.
    bool seenNew = false;
    for (auto it = unlockedLocations_.begin(); it != unlockedLocations_.end();) {
        if (*it == oldKey) {
            *it = newKey;
            changed = true;
        }
        if (*it == newKey) {
            if (seenNew) {
                it = unlockedLocations_.erase(it);  // the merged duplicate
                continue;
            }
            seenNew = true;
        }
        ++it;
    }
    return changed;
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
    Upload(locationID + UnlockedUploadID, false);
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
    Upload(locationID + RemovedUploadID, false);
}

// Sums over the statuses, not over the unlocked list, so a status made by StatusOf for a location
// not unlocked counts too.
int UnlockedLocationsData::TotalGamesCompleted() const {
    int total = 0;
    for (const auto& [id, status] : locationsStatus_) {
        total += status.GamesCompleted;
    }
    return total;
}

int UnlockedLocationsData::GetNumberOfCompletedLocation() const {
    return static_cast<int>(
        std::count_if(locationsStatus_.begin(), locationsStatus_.end(),
                      [](const auto& e) { return e.second.LocationCompleted; }));
}

// Callers may change the returned status in place. An unknown id gets a new entry with the current
// time as its unlock date, without being added to the unlocked list.
LocationStatus& UnlockedLocationsData::StatusOf(const std::string& locationID) {
    auto it = locationsStatus_.find(locationID);
    if (it == locationsStatus_.end()) {
        it = locationsStatus_.emplace(locationID, LocationStatus{}).first;
        it->second.UnlockDate = platform::json::UtcDateTime::Now();
    }
    return it->second;
}

void UnlockedLocationsData::OnGameInitialized(HeartsGame& /*game*/) {
    if (auto* locations = LocationsManager::Instance()) {
        if (const LocationData* data = locations->CurrentLocationData()) {
            // A copy taken at game start: browsing to another location later doesn't change where
            // this game is credited. With no current location data the previous value stays.
            currentLocation_ = data->LocationID;
        }
    }
}

void UnlockedLocationsData::OnGameEnd(const void* /*sender*/, const GameEndEventArgs& /*args*/) {
    if (currentLocation_.empty()) {
        return;
    }
    ++StatusOf(currentLocation_).GamesCompleted;
    Upload(currentLocation_ + GamesCompletedUploadID, false);
}

void UnlockedLocationsData::OnSouvenirGranted(const SouvenirOption& option) {
    if (currentLocation_.empty()) {
        return;
    }
    auto& status = StatusOf(currentLocation_);
    status.CurrencySpent += static_cast<int>(option.Price.second);
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Inventory()) {
        // Completion is an equality test between the souvenirs owned here and the total the
        // progression lists, so the inventory must already include the one just granted. The flag
        // is only set here, never cleared.
        if (backend->Inventory()->GetSouvenirsCountForLocation(currentLocation_) ==
            backend->Progression().GetTotalSouvenirsCountForLocation(currentLocation_)) {
            status.LocationCompleted = true;
        }
    }
    Upload(currentLocation_ + SouvenirUnlockedUploadID, false);
}

// ---- scene pieces ------------------------------------------------------------------------

void SouvenirSlot::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
}

// Binds the cue names to the handlers; the unlock sequence depends on these cues, since
// OnUnlockFinished is what ends it.
void SouvenirSlot::RegisterCues(platform::CueTable<SouvenirSlot>& table) {
    table.Add("OnShowSouvenirTrigger", &SouvenirSlot::OnShowSouvenirTrigger);
    table.Add("OnAnimationPlayUnlockAudio", &SouvenirSlot::OnAnimationPlayUnlockAudio);
    table.Add("OnUnlockFinished", &SouvenirSlot::OnUnlockFinished);
}

void SouvenirSlot::PlayUnlockAnimation() {
    animatorEnabled_ = true;
    if (animator_ != nullptr) {
        animator_->SetEnabled(true);
        animator_->Play(unlockAnimationState);
    }
}

void SouvenirSlot::OnAnimationPlayUnlockAudio() {
    auto* locations = LocationsManager::Instance();
    auto* audio = AudioManager::Instance();
    if (locations != nullptr && audio != nullptr &&
        !locations->SouvenirUnlockAudio().audioClips.empty()) {
        audio->Play(locations->SouvenirUnlockAudio());
    }
}

void SouvenirSlot::OnShowSouvenirTrigger() {
    if (OnShowSouvenir.HasListeners()) {
        OnShowSouvenir.Invoke();
    }
}

void SouvenirSlot::OnUnlockFinished() {
    animatorEnabled_ = false;
    if (animator_ != nullptr) {
        // Set to idle before the animator is switched off, so that it doesn't stop in the unlock
        // state.
        animator_->Play(idleAnimationState);
        animator_->SetEnabled(false);
    }
    // Listeners are told last, after the slot has settled, so one that starts another unlock
    // doesn't have its animator switched off here.
    if (OnUnlockAnimationFinished.HasListeners()) {
        OnUnlockAnimationFinished.Invoke();
    }
}

void Souvenir::SetSouvenirSprite(const std::string& path) {
    if (auto* image = GetGameObject().GetComponentInChildren<platform::Image>(true);
        image != nullptr && !path.empty()) {
        image->SetSprite(platform::Sprite::Load(path));
    }
}

void Souvenir::PlayUnlockAnimation() {
    if (slot_ == nullptr) {
        // No slot to animate: shown at once, and the unlock ends at once.
        GetGameObject().SetActive(true);
        if (OnUnlockAnimationFinished.HasListeners()) {
            OnUnlockAnimationFinished.Invoke(*this);
        }
        return;
    }
    // Both handlers are added before the slot starts, so an early cue isn't lost. Each drops its
    // own subscription when it fires, making it good for one unlock.
    unlockFinished_ = slot_->OnUnlockAnimationFinished.Add([this]() {
        unlockFinished_.Reset();
        if (OnUnlockAnimationFinished.HasListeners()) {
            OnUnlockAnimationFinished.Invoke(*this);
        }
    });
    showSouvenir_ = slot_->OnShowSouvenir.Add([this]() {
        // BuildSouvenirs leaves a souvenir that isn't owned inactive; the slot's cue is what makes
        // it visible.
        GetGameObject().SetActive(true);
        showSouvenir_.Reset();
    });
    slot_->PlayUnlockAnimation();
}

// ---- LocationsManager ----------------------------------------------------------------

namespace {

constexpr const char* SouvenirPrefabPath = "Locations/Souvenir";

// The catalog's souvenirs of a location, "<location>.<level>.<option>", each
// shown in the slot of its level.
std::vector<SouvenirData> SouvenirsFromCatalog(const PlayFabCatalog& catalog,
                                               const std::string& locationID) {
    std::vector<SouvenirData> out;
    for (const auto& item : catalog.Items()) {
        if (item.ItemClass != BackendConsts::CatalogItemClass_Souvenir) {
            continue;
        }
        auto data = PlayFabCatalog::CustomData<InventorySouvenir>(item);
        if (!data || data->LocationID != locationID) {
            continue;
        }
        const auto dot = data->Id.find('.');
        // The level is the number after the first dot: for "paris.3.b" atoi reads "3.b" and stops
        // at 3. An id without a dot gets slot 1, and a number below MinimumSlotNumber is raised to
        // it.
        const int slot = dot == std::string::npos ? 1 : std::atoi(data->Id.c_str() + dot + 1);
        out.push_back(SouvenirData{data->Id, std::max(slot, SouvenirData::MinimumSlotNumber),
                                   SouvenirPrefabPath, "Textures/Souvenirs/" + data->Id});
    }
    return out;
}

}  // namespace

// index is the location's place in the list and must not be negative. Index 5 gives the art
// numbered 6 and, as 5 % 4 is 1, the newyork loops.
void LocationData::SetAssetsForIndex(int index) {
    // The art is numbered from 1 in list order; the four cities' loops are
    // shared out in turn among the locations.
    const std::string n = std::to_string(index + 1);
    skySprite = "Textures/Locations/sky_" + n;
    lobbyBoardSprite = "Textures/Locations/table_" + n;
    dioramaSprite = "Textures/Locations/location_" + n;
    if (LocationPrefabPath.empty() && !LocationID.empty()) {
        LocationPrefabPath = "Locations/" + LocationID;
    }
    static const char* const cities[] = {"paris", "newyork", "tokyo", "london"};
    const std::string city = cities[index % 4];
    ambience1 =
        AudioClipData{0.5f, 0.0f, true, eAudioMixerGroup::Ambience, {"AMB_" + city + "_loop_01"}};
    // A busier city as the location grows.
    ambience2 =
        AudioClipData{0.5f, 0.0f, true, eAudioMixerGroup::Ambience, {"AMB_city_level2_day"}};
    ambience3 =
        AudioClipData{0.5f, 0.0f, true, eAudioMixerGroup::Ambience, {"AMB_city_level3_day"}};
    musicUnlocked =
        AudioClipData{0.6f, 0.0f, true, eAudioMixerGroup::Music, {"MUS_" + city + "_loop_01"}};
    musicLocked = AudioClipData{
        0.6f, 0.0f, true, eAudioMixerGroup::Music, {"MUS_" + city + "_loop_01_locked"}};
}

// Below ambienceThreshold2 the first loop is chosen, from ambienceThreshold3 up the third, and
// between them the second. The pointer refers into data and is valid only as long as data is.
const AudioClipData* LocationData::AmbienceForLevel(const LocationData& data, int level) {
    if (level >= ambienceThreshold3) {
        return &data.ambience3;
    }
    if (level < ambienceThreshold2) {
        return &data.ambience1;
    }
    return &data.ambience2;
}

const AudioClipData* LocationData::GetAmbience() const {
    auto* backend = BackendManager::Instance();
    // Progress is read only from an initialized backend; until then the location counts as level
    // 0.
    const int level = backend != nullptr && backend->Initialized()
                          ? backend->Progression().GetLocationLevel(LocationID)
                          : 0;
    return AmbienceForLevel(*this, level);
}

void LocationsManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    auto* backend = BackendManager::Instance();
    // Filled from the backend only if the list is still empty, so locations supplied beforehand
    // stay.
    if (locationDatas_.empty() && backend != nullptr && backend->TitleData().AppMetaData) {
        try {
            for (const auto& row : backend->TitleData().AppMetaData->GetLocations()) {
                LocationData data;
                data.LocationID = row.LocationID;
                data.LocationName = row.LocationName;
                data.AnalyticsID = row.LocationName;
                if (backend->Catalog()) {
                    data.SouvenirData = SouvenirsFromCatalog(*backend->Catalog(), row.LocationID);
                }
                // The size before push_back is the index this location is about to get: 0 for the
                // first row, which gives art number 1.
                data.SetAssetsForIndex(static_cast<int>(locationDatas_.size()));
                locationDatas_.push_back(std::move(data));
            }
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
    }
    loadPrefabs_ = SceneTransitionManager::OnLoadPrefabs().Add(
        [this](SceneEnums::Scenes scene) { OnLoadPrefabs(scene); });
    if (backend != nullptr && backend->UserData().UnlockedLocationsData) {
        const auto count =
            static_cast<int>(backend->UserData().UnlockedLocationsData->UnlockedLocations().size());
        // Starts at the last unlocked location: 3 unlocked gives index 2, none gives 0. Only the
        // count is used, so this holds while locations are unlocked in list order.
        currentLocationIndex_ = std::max(count - 1, 0);
    }
    SetInitialized(true);
}

// Null for an empty list or an index past its end, which Initialize can produce when more
// locations are unlocked than listed; callers must check.
const LocationData* LocationsManager::CurrentLocationData() const {
    if (currentLocationIndex_ < 0 ||
        currentLocationIndex_ >= static_cast<int>(locationDatas_.size())) {
        return nullptr;
    }
    return &locationDatas_[static_cast<std::size_t>(currentLocationIndex_)];
}

// Wraps from the last location to the first. Only the index moves; the scene already built stays
// as it is until the next build.
void LocationsManager::SelectNextLocation() {
    if (!locationDatas_.empty()) {
        currentLocationIndex_ =
            (currentLocationIndex_ + 1) % static_cast<int>(locationDatas_.size());
    }
}

void LocationsManager::SelectPreviousLocation() {
    if (!locationDatas_.empty()) {
        const int n = static_cast<int>(locationDatas_.size());
        // Adding n keeps the left side from going negative, as % would then give a negative index:
        // with n = 4, index 0 becomes (0 - 1 + 4) % 4 = 3.
        currentLocationIndex_ = (currentLocationIndex_ - 1 + n) % n;
    }
}

// An unknown id gives 0, which is also the first location's index; only the log tells them apart.
int LocationsManager::GetIndexForLocationID(const std::string& locationID) const {
    for (std::size_t i = 0; i < locationDatas_.size(); ++i) {
        if (locationDatas_[i].LocationID == locationID) {
            return static_cast<int>(i);
        }
    }
    DebugLogger::LogError("No Index Found For LocationID " + locationID);
    return 0;
}

std::string LocationsManager::GetLocationName(const std::string& locationNameOrID) const {
    for (const auto& data : locationDatas_) {
        if (data.LocationName == locationNameOrID || data.LocationID == locationNameOrID) {
            return data.LocationName;
        }
    }
    return {};
}

namespace {
void LogMissingSouvenir(const std::string& souvenirID, const LocationData* location) {
    DebugLogger::LogError("Critical Error: No souvenir of ID " + souvenirID +
                          " was found in location " + (location ? location->LocationID : "") +
                          ". Possible mismatch between PlayFab data and what exists on client.");
}
}  // namespace

const SouvenirData* LocationsManager::GetSouvenirDataInCurrentLocation(
    const std::string& souvenirID) const {
    if (const LocationData* location = CurrentLocationData()) {
        for (const auto& data : location->SouvenirData) {
            if (data.SouvenirID == souvenirID) {
                return &data;
            }
        }
    }
    LogMissingSouvenir(souvenirID, CurrentLocationData());
    return nullptr;
}

// souvenirs_ holds plain pointers to scene components, so it's offered only while builtLocation_
// still yields a location. Otherwise the static empty vector gives the returned reference
// something lasting to refer to.
const std::vector<Souvenir*>& LocationsManager::CurrentlyLoadedSouvenirs() const {
    static const std::vector<Souvenir*> none;
    return builtLocation_.Get() != nullptr ? souvenirs_ : none;
}

Souvenir* LocationsManager::GetSouvenirObjectInCurrentLocation(
    const std::string& souvenirID) const {
    for (auto* souvenir : CurrentlyLoadedSouvenirs()) {
        if (souvenir->ID() == souvenirID) {
            return souvenir;
        }
    }
    LogMissingSouvenir(souvenirID, CurrentLocationData());
    return nullptr;
}

// Slot numbers count from 1, so slot 3 is Slots()[2]. A number beyond the built slots is treated
// like an unknown id, and an entry in Slots() may itself be null.
SouvenirSlot* LocationsManager::GetSouvenirSlotObject(const std::string& souvenirID) const {
    const LocationData* location = CurrentLocationData();
    if (Location* built = builtLocation_.Get(); location != nullptr && built != nullptr) {
        for (const auto& data : location->SouvenirData) {
            if (data.SouvenirID == souvenirID && data.SlotNumber >= 1 &&
                data.SlotNumber <= static_cast<int>(built->Slots().size())) {
                return built->Slots()[static_cast<std::size_t>(data.SlotNumber - 1)];
            }
        }
    }
    DebugLogger::LogError(
        "Critical Error: No souvenir by that ID was found. Possible mismatch between PlayFab data "
        "and what exists on client.");
    return nullptr;
}

void LocationsManager::LoadFields(platform::FieldReader& reader) {
    reader.Field("souvenirUnlockAudio", souvenirUnlockAudio_);
}

void LocationsManager::OnLoadPrefabs(SceneEnums::Scenes scene) {
    if (scene == SceneEnums::Scenes::Game) {
        BuildCurrentLocationFromTemplate();
    } else {
        ForgetCurrentLocation();
    }
}

// Builds the location purely in code, with slots named Slot1, Slot2 and so on in place of a
// prefab's. The old location is forgotten first, so a null result also means none is current.
Location* LocationsManager::BuildCurrentLocation(int slotCount) {
    ForgetCurrentLocation();
    const LocationData* location = CurrentLocationData();
    if (location == nullptr) {
        return nullptr;
    }
    auto& root = platform::GameObject::Create(location->LocationID);
    auto& built = root.AddComponent<Location>();
    for (int i = 0; i < slotCount; ++i) {
        auto& slot =
            platform::GameObject::Create("Slot" + std::to_string(i + 1), &root.GetTransform());
        built.slots.push_back(&slot.AddComponent<SouvenirSlot>());
    }
    BuildSouvenirs(built);
    return builtLocation_.Get();
}

Location* LocationsManager::BuildCurrentLocationFromTemplate() {
    ForgetCurrentLocation();
    const LocationData* location = CurrentLocationData();
    if (location == nullptr) {
        return nullptr;
    }
    platform::GameObject* root = platform::Instantiate(location->LocationPrefabPath);
    Location* built = root != nullptr ? root->GetComponentInChildren<Location>(true) : nullptr;
    if (built == nullptr) {
        DebugLogger::LogError("No location scene object at " + location->LocationPrefabPath);
        if (root != nullptr) {
            // An instantiated prefab without a Location would otherwise stay in the scene with
            // nothing here referring to it.
            platform::GameObject::Destroy(root);
        }
        return nullptr;
    }
    BuildSouvenirs(*built);
    return builtLocation_.Get();
}

// Both callers have checked that CurrentLocationData isn't null and have emptied souvenirs_; this
// method relies on both.
void LocationsManager::BuildSouvenirs(Location& built) {
    const LocationData* location = CurrentLocationData();
    // Without an inventory or an entry for this location, owned stays empty and the souvenirs are
    // built hidden.
    std::vector<std::string> owned;
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Inventory()) {
        if (auto it = backend->Inventory()->Souvenirs.find(location->LocationID);
            it != backend->Inventory()->Souvenirs.end()) {
            owned = it->second;
        }
    }
    const int slotCount = static_cast<int>(built.Slots().size());
    for (const auto& data : location->SouvenirData) {
        // Catalog data and prefab can disagree: a souvenir for slot 5 in a location with 4 slots
        // is logged and left out, while the rest are still built.
        if (data.SlotNumber < 1 || data.SlotNumber > slotCount ||
            built.Slots()[static_cast<std::size_t>(data.SlotNumber - 1)] == nullptr) {
            DebugLogger::LogError("Souvenir " + data.SouvenirID + " names slot " +
                                  std::to_string(data.SlotNumber) + " of " +
                                  std::to_string(slotCount) + "; not built");
            continue;
        }
        SouvenirSlot* slot = built.Slots()[static_cast<std::size_t>(data.SlotNumber - 1)];
        platform::GameObject* object = nullptr;
        if (!data.SouvenirPrefabPath.empty()) {
            object = platform::Instantiate(data.SouvenirPrefabPath, &slot->GetTransform());
        }
        // A bare object stands in when the prefab path is empty or can't be instantiated, so the
        // souvenir still has an entry to look up.
        if (object == nullptr) {
            object = &platform::GameObject::Create(data.SouvenirID, &slot->GetTransform());
        }
        auto* souvenir = object->GetComponent<Souvenir>();
        if (souvenir == nullptr) {
            souvenir = &object->AddComponent<Souvenir>();
        }
        souvenir->SetSouvenirID(data.SouvenirID);
        souvenir->SetSouvenirSlot(slot);
        souvenir->SetSouvenirSprite(data.SouvenirSprite);
        souvenirs_.push_back(souvenir);
        // Souvenirs not owned are built too, but hidden, so Souvenir::PlayUnlockAnimation can
        // reveal them without a rebuild.
        if (std::find(owned.begin(), owned.end(), data.SouvenirID) == owned.end()) {
            object->SetActive(false);
        }
    }
    // Set last: until then CurrentlyLoadedSouvenirs gives an empty list rather than a partly
    // filled one.
    builtLocation_ = &built;
}

// Drops the references only; the scene objects aren't destroyed here. Both go together because
// souvenirs_ is meaningful only alongside its location.
void LocationsManager::ForgetCurrentLocation() {
    builtLocation_.Reset();
    souvenirs_.clear();
}

}  // namespace hearts
