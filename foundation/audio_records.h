/*
 * Holds plain value records whose public fields are filled from JSON by Serialize and read
 * elsewhere through getters. Clip names stay text in a record until AudioClips() looks them up in
 * the id table, and an id then serves as the index into the database's path list. The two asset
 * classes come from static loaders that return shared pointers, while the smaller structs are
 * nested or used by value. The specialization at the end gives the JSON layer a text name for each
 * mixer group.
 */
#pragma once
// The authored sound records: what to play (AudioClipData), how each screen
// mixes (AudioSnapshotData), the manager's fade times and snapshots
// (AudioSettingsScriptableObject) and the clip paths by id (AudioDatabase).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/audio_types.h"
#include "platform/io/json.h"

namespace hearts {

// A new group also needs a row in the EnumNames table at the end, and that array's size raised to
// match.
enum class eAudioMixerGroup { Master = 0, Ambience = 1, Music = 2, UIX = 3, SFX = 4 };

// Which clips to play (one is chosen per play), how loud, through which
// group; card transitions start the sound `delay` seconds into a move.
struct AudioClipData {
    // The defaults describe a one-shot effect at full volume with no delay in the SFX group.
    float volume = 1.0f;
    float delay = 0.0f;
    bool loop = false;
    eAudioMixerGroup audioMixerGroup = eAudioMixerGroup::SFX;
    // Kept as text, so a misspelled name does not show up while the record loads but when
    // AudioClips() returns nullopt.
    std::vector<std::string> audioClips;

    // The names as ids; nothing at all when any name is not an id.
    std::optional<std::vector<eAudioTypes>> AudioClips() const;

    float Volume() const { return volume; }
    // Stored as given, without clamping, so the caller is responsible for the range.
    void SetVolume(float v) { volume = v; }
    float Delay() const { return delay; }
    void SetDelay(float v) { delay = v; }
    bool Loop() const { return loop; }
    void SetLoop(bool v) { loop = v; }
    eAudioMixerGroup AudioMixerGroup() const { return audioMixerGroup; }
    void SetAudioMixerGroup(eAudioMixerGroup g) { audioMixerGroup = g; }

    // The quoted keys are the names used in the data. A field can be renamed freely, but changing
    // its key cuts it off from data already written.
    void Serialize(platform::json::Archive& ar) {
        ar("volume", volume);
        ar("delay", delay);
        ar("loop", loop);
        ar("audioMixerGroup", audioMixerGroup);
        ar("audioClips", audioClips);
    }
};

// Volume bounds and fade times in one record. It does not enforce minVolume <= maxVolume, so
// whoever fills it must keep that order.
struct AudioClipSettings {
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float fadeInDuration = 0.0f;
    float fadeOutDuration = 0.0f;

    float MinVolume() const { return minVolume; }
    float MaxVolume() const { return maxVolume; }
    float FadeInDuration() const { return fadeInDuration; }
    float FadeOutDuration() const { return fadeOutDuration; }

    void Serialize(platform::json::Archive& ar) {
        ar("minVolume", minVolume);
        ar("maxVolume", maxVolume);
        ar("fadeInDuration", fadeInDuration);
        ar("fadeOutDuration", fadeOutDuration);
    }
};

// A blend of mixer snapshots (by name) with one weight each, reached over
// `transitionTime` seconds.
struct AudioSnapshotData {
    std::vector<std::string> snapshots;
    // Paired with snapshots by position: {"A", "B"} with {0.25, 0.75} gives B three quarters.
    // Equal lengths are a precondition that the record does not check.
    std::vector<float> weights;
    float transitionTime = 0.0f;

    const std::vector<std::string>& Snapshots() const { return snapshots; }
    const std::vector<float>& Weights() const { return weights; }
    float TransitionTime() const { return transitionTime; }

    // Compares names, weights and time exactly and in order. The same blend listed as B, A instead
    // of A, B counts as different.
    bool operator==(const AudioSnapshotData&) const = default;

    void Serialize(platform::json::Archive& ar) {
        ar("snapshots", snapshots);
        ar("weights", weights);
        ar("transitionTime", transitionTime);
    }
};

class AudioSettingsScriptableObject {
public:
    // Null, with the error logged, when the JSON does not fit.
    static std::shared_ptr<AudioSettingsScriptableObject> LoadAsset(
        const platform::json::Json& data, std::string_view path);

    float AmbienceFadeInDuration() const { return ambienceFadeInDuration; }
    float AmbienceFadeOutDuration() const { return ambienceFadeOutDuration; }
    float MusicFadeInDuration() const { return musicFadeInDuration; }
    float MusicFadeOutDuration() const { return musicFadeOutDuration; }
    float PrevMusicFadeOutDuration() const { return prevMusicFadeOutDuration; }
    // The snapshot getters return references into this object, so keep the shared pointer for as
    // long as one is in use.
    const AudioSnapshotData& DefaultSnapshot() const { return defaultSnapshot; }
    const AudioSnapshotData& LobbyMusicFullSnapshot() const { return lobbyMusicFullSnapshot; }
    const AudioSnapshotData& LobbyLevelUpSnapshot() const { return lobbyLevelUpSnapshot; }
    const AudioSnapshotData& GamePlayingSnapshot() const { return gamePlayingSnapshot; }
    const AudioSnapshotData& GameScoreboardSnapshot() const { return gameScoreboardSnapshot; }
    const AudioSnapshotData& GameSouvenirUnlockSnapshot() const {
        return gameSouvenirUnlockSnapshot;
    }
    const AudioSnapshotData& MutedSnapshot() const { return mutedSnapshot; }
    const AudioSnapshotData& LobbyMusicMutedSnapshot() const { return lobbyMusicMutedSnapshot; }

    float ambienceFadeInDuration = 0.0f;
    float ambienceFadeOutDuration = 0.0f;
    float musicFadeInDuration = 0.0f;
    float musicFadeOutDuration = 0.0f;
    float prevMusicFadeOutDuration = 0.0f;
    AudioSnapshotData defaultSnapshot;
    AudioSnapshotData lobbyMusicFullSnapshot;
    AudioSnapshotData lobbyLevelUpSnapshot;
    AudioSnapshotData gamePlayingSnapshot;
    AudioSnapshotData gameScoreboardSnapshot;
    AudioSnapshotData gameSouvenirUnlockSnapshot;
    AudioSnapshotData mutedSnapshot;
    AudioSnapshotData lobbyMusicMutedSnapshot;

    void Serialize(platform::json::Archive& ar);
};

// The clip resource paths in id order.
class AudioDatabase {
public:
    // Null, with the error logged, when "audioAssets" is missing or is not a list. An entry of the
    // wrong type does not fail the load and becomes an empty path.
    static std::shared_ptr<AudioDatabase> LoadAsset(const platform::json::Json& data,
                                                    std::string_view path);
    // Its length comes from the data, so check an id against size() before using it as an index.
    const std::vector<std::string>& AudioAssets() const { return audioAssets; }

    std::vector<std::string> audioAssets;
};

}  // namespace hearts

// Placed outside namespace hearts because a specialization has to be declared in a namespace that
// encloses its template.
template <>
struct platform::json::EnumNames<hearts::eAudioMixerGroup> {
    static constexpr bool enabled = true;
    static constexpr std::array<std::pair<hearts::eAudioMixerGroup, std::string_view>, 5> Names() {
        using G = hearts::eAudioMixerGroup;
        // The outer braces are for std::array and its inner array, the rest for the pairs. Too
        // many rows fail to compile, but too few leave trailing pairs of Master with an empty
        // name.
        return {{{G::Master, "Master"},
                 {G::Ambience, "Ambience"},
                 {G::Music, "Music"},
                 {G::UIX, "UIX"},
                 {G::SFX, "SFX"}}};
    }
};
