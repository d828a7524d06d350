/*
 * Resolves clip names to ids and builds the audio records from parsed JSON. A name is looked up by
 * a linear search of the name table, and a clip list converts as a whole or not at all. Both
 * loaders fill a new shared object and return null after logging an error that quotes the asset
 * path, so callers must test the pointer before use.
 */
#include "foundation/audio_records.h"

#include <string>

#include "foundation/debug_logger.h"

namespace hearts {

std::optional<eAudioTypes> ParseAudioType(std::string_view name) {
    for (int i = 0; i < kAudioTypeCount; ++i) {
        // The position in the name table is the id, because the enum and the table expand from the
        // same list.
        if (kAudioTypeNames[static_cast<std::size_t>(i)] == name) {
            return static_cast<eAudioTypes>(i);
        }
    }
    return std::nullopt;
}

std::string_view AudioTypeName(eAudioTypes type) {
    const int i = static_cast<int>(type);
    // An enum with an int base can hold a value outside the list, such as a cast -1, so the index
    // is checked at both ends.
    return i >= 0 && i < kAudioTypeCount ? kAudioTypeNames[static_cast<std::size_t>(i)]
                                         : std::string_view("?");
}

std::optional<std::vector<eAudioTypes>> AudioClipData::AudioClips() const {
    std::vector<eAudioTypes> ids;
    ids.reserve(audioClips.size());
    for (const auto& name : audioClips) {
        // Order and duplicates are kept. An empty list gives an empty vector, which is different
        // from nullopt.
        auto id = ParseAudioType(name);
        if (!id) {
            return std::nullopt;
        }
        ids.push_back(*id);
    }
    return ids;
}

void AudioSettingsScriptableObject::Serialize(platform::json::Archive& ar) {
    ar("ambienceFadeInDuration", ambienceFadeInDuration);
    ar("ambienceFadeOutDuration", ambienceFadeOutDuration);
    ar("musicFadeInDuration", musicFadeInDuration);
    ar("musicFadeOutDuration", musicFadeOutDuration);
    ar("prevMusicFadeOutDuration", prevMusicFadeOutDuration);
    ar("defaultSnapshot", defaultSnapshot);
    ar("lobbyMusicFullSnapshot", lobbyMusicFullSnapshot);
    ar("lobbyLevelUpSnapshot", lobbyLevelUpSnapshot);
    ar("gamePlayingSnapshot", gamePlayingSnapshot);
    ar("gameScoreboardSnapshot", gameScoreboardSnapshot);
    ar("gameSouvenirUnlockSnapshot", gameSouvenirUnlockSnapshot);
    ar("mutedSnapshot", mutedSnapshot);
    ar("lobbyMusicMutedSnapshot", lobbyMusicMutedSnapshot);
}

std::shared_ptr<AudioSettingsScriptableObject> AudioSettingsScriptableObject::LoadAsset(
    const platform::json::Json& data, std::string_view path) {
    auto settings = std::make_shared<AudioSettingsScriptableObject>();
    try {
        platform::json::FromJson(data, *settings);
    } catch (const std::exception& e) {
        // The half-filled object is dropped here, so callers get complete settings or null.
        DebugLogger::LogError("Audio settings \"" + std::string(path) + "\": " + e.what());
        return nullptr;
    }
    return settings;
}

std::shared_ptr<AudioDatabase> AudioDatabase::LoadAsset(const platform::json::Json& data,
                                                        std::string_view path) {
    auto list = data.find("audioAssets");
    if (list == data.end() || !list->is_array()) {
        DebugLogger::LogError("Audio database \"" + std::string(path) +
                              "\" has no \"audioAssets\" list");
        return nullptr;
    }
    auto db = std::make_shared<AudioDatabase>();
    for (const auto& entry : *list) {
        // A non-string entry still takes a slot, as an empty path. Skipping it would shift every
        // later path onto the wrong id: in ["a", 5, "c"], "c" must stay at index 2.
        db->audioAssets.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    }
    return db;
}

}  // namespace hearts
