#pragma once
// Every sound of the app goes through the AudioManager: screens and table
// components hand it AudioClipData records; it picks a clip, takes a pooled
// source, routes it through a mixer group and, after each frame's updates,
// advances fades and frees finished clips. One ambience loop and one music
// track are current at a time, each fading in and out.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/audio_types.h"
#include "foundation/singleton.h"
#include "platform/core/event.h"
#include "platform/engine/object.h"

namespace platform {
class AudioClip;
class AudioMixer;
class AudioMixerAsset;
class AudioMixerGroup;
class AudioSource;
class FieldReader;
}  // namespace platform

namespace hearts {

// One mixer group with the exposed volume parameter that mutes it: muted
// sets the parameter to -80 dB, unmuted to `Volume`.
class MutableMixerGroup {
public:
    MutableMixerGroup(std::shared_ptr<platform::AudioMixerGroup> mixerGroup,
                      std::string volumeParam, bool muted);

    const std::shared_ptr<platform::AudioMixerGroup>& MixerGroup() const { return mixerGroup_; }
    void SetMixerGroup(std::shared_ptr<platform::AudioMixerGroup> group);
    const std::string& VolumeParam() const { return volumeParam_; }
    bool IsMuted() const { return isMuted_; }
    void SetIsMuted(bool muted);
    // Decibels.
    float Volume() const { return volume_; }
    void SetVolume(float decibels);

    void SetMixerVolume();

private:
    std::shared_ptr<platform::AudioMixerGroup> mixerGroup_;
    std::string volumeParam_;
    bool isMuted_ = false;
    float volume_ = 0.0f;
};

class AudioManager : public Singleton<AudioManager> {
public:
    static constexpr std::string_view masterVolumeParam = "masterVolume";
    static constexpr std::string_view ambienceVolumeParam = "ambienceVolume";
    static constexpr std::string_view musicVolumeParam = "musicVolume";
    static constexpr std::string_view uixVolumeParam = "uixVolume";
    static constexpr std::string_view sfxVolumeParam = "sfxVolume";
    static constexpr std::string_view musicFilterCutoffParam = "musicLowpassFilterCutoff";
    static constexpr int kStartingSourceCount = 10;

    // One playing clip.
    struct PlayingAudioClipData {
        eAudioTypes type{};
        eAudioMixerGroup mixerGroup = eAudioMixerGroup::SFX;
        std::shared_ptr<const platform::AudioClip> clip;
        platform::WeakRef<platform::AudioSource> source;
        float minVolume = 1.0f;
        float maxVolume = 1.0f;
        float targetVolume = 1.0f;
        float volumeModifier = 1.0f;
        float playTimer = 0.0f;
        bool loop = false;
        bool useFade = false;
        bool isFadingIn = false;
        bool isFadingOut = false;
        float fadeTimer = 0.0f;
        float fadeInDuration = 0.0f;
        float fadeOutDuration = 0.0f;
        bool finished = false;

        // Seconds: the clip's length.
        float PlayTime() const;
    };
    using PlayingRecord = std::shared_ptr<PlayingAudioClipData>;

    ~AudioManager() override;

    void Initialize() override;
    void LoadFields(platform::FieldReader& reader) override;

    // Null logs "Playing AudioClip with NULL data".
    void Play(const AudioClipData* record);
    void Play(const AudioClipData& record) { Play(&record); }
    // One id of the list, chosen at random; none logs "Playing Audio with no clips".
    void Play(const std::optional<std::vector<eAudioTypes>>& ids, eAudioMixerGroup group,
              float volume, bool loop);
    void Play(eAudioTypes id, eAudioMixerGroup group, float volume, bool loop);

    // Immediate, without fade.
    void Stop(const AudioClipData* record);
    void Stop(const AudioClipData& record) { Stop(&record); }
    void Stop(eAudioTypes id);

    void PlayAmbienceAndMusic(const AudioClipData* ambience, const AudioClipData* music);
    void StopAmbienceAndMusic();
    void PlayAmbience(const AudioClipData* record);
    void SetMusicData(const AudioClipData* record);
    void StopAmbience();
    void StopMusic();

    void SetCurrentSnapshot(const AudioSnapshotData& data);
    const AudioSettingsScriptableObject& Settings() const;

    bool IsMasterMuted() const { return isMasterMuted_; }
    void SetIsMasterMuted(bool muted);
    // Also stored as the device preferences "musicMuted" and "sfxMuted".
    bool IsMusicMuted() const { return isMusicMuted_; }
    void SetIsMusicMuted(bool muted);
    bool IsSFXMuted() const { return isSFXMuted_; }
    void SetIsSFXMuted(bool muted);

    // The cached clip, loaded on first use; null when it cannot be loaded.
    std::shared_ptr<const platform::AudioClip> GetAudioClip(eAudioTypes id);
    std::shared_ptr<const platform::AudioClip> LoadAudioClip(eAudioTypes id);
    void ReleaseAudioClip(eAudioTypes id);

    platform::AudioSource* GetAudioSource(eAudioMixerGroup group);
    platform::AudioSource* LoadAudioSource(eAudioMixerGroup group);
    void FreeAudioSource(platform::AudioSource* source);
    void StopAudioClip(const PlayingRecord& record);

    static bool IsAudioTypeInAudioClips(eAudioTypes id,
                                        const std::optional<std::vector<eAudioTypes>>& ids);

    // ---- set-up without a scene, and what the debug screens and tests read ----
    void SetSettings(std::shared_ptr<const AudioSettingsScriptableObject> settings);
    void SetDatabase(std::shared_ptr<const AudioDatabase> database);
    // The groups are found in it by the names set in the scene, by default
    // the names of eAudioMixerGroup.
    void SetMasterMixer(std::shared_ptr<platform::AudioMixer> mixer);
    void SetInitialMutes(bool master, bool music, bool sfx);

    platform::AudioMixer* MasterMixer() const { return masterMixer_.get(); }
    const MutableMixerGroup* MixerGroup(eAudioMixerGroup group) const;
    const std::vector<PlayingRecord>& ClipsPlaying() const { return clipsPlaying_; }
    const PlayingRecord& CurrentAmbience() const { return currentAmbience_; }
    const PlayingRecord& PrevAmbience() const { return prevAmbience_; }
    const PlayingRecord& CurrentMusic() const { return currentMusic_; }
    const PlayingRecord& PrevMusic() const { return prevMusic_; }
    const AudioClipData* CurrentMusicData() const { return currentMusicData_.get(); }
    int CurrentMusicIndex() const { return currentMusicIndex_; }
    std::size_t SourcePoolSize() const { return sourcePool_.size(); }
    std::size_t SourcesInUse() const;
    std::optional<AudioSnapshotData> CurrentSnapshot() const { return currentSnapshot_; }

    // The playing-clip pass; the engine runs it after every frame's updates.
    void UpdatePlayingClips(float deltaTime);

private:
    struct PooledSource {
        platform::WeakRef<platform::AudioSource> source;
        bool inUse = false;
    };

    void OnAfterFrame();
    PlayingRecord StartClip(eAudioTypes id, eAudioMixerGroup group, float volume, bool loop);
    std::shared_ptr<platform::AudioMixerGroup> GroupFor(eAudioMixerGroup group) const;
    void SetGroupMuted(eAudioMixerGroup group, bool muted);
    void ForgetStopped();

    std::shared_ptr<const AudioSettingsScriptableObject> settings_;
    std::shared_ptr<const AudioDatabase> database_;
    std::shared_ptr<platform::AudioMixer> masterMixer_;
    std::map<eAudioMixerGroup, std::string> groupNames_ = {{eAudioMixerGroup::Master, "Master"},
                                                           {eAudioMixerGroup::Ambience, "Ambience"},
                                                           {eAudioMixerGroup::Music, "Music"},
                                                           {eAudioMixerGroup::UIX, "UIX"},
                                                           {eAudioMixerGroup::SFX, "SFX"}};
    bool isMasterMuted_ = false;
    bool isMusicMuted_ = false;
    bool isSFXMuted_ = false;
    int startingAudioSourcePool_ = kStartingSourceCount;

    std::vector<PlayingRecord> clipsPlaying_;
    std::map<eAudioTypes, std::shared_ptr<const platform::AudioClip>> clipPool_;
    std::vector<PooledSource> sourcePool_;
    std::map<eAudioMixerGroup, MutableMixerGroup> mixerGroups_;
    std::optional<AudioSnapshotData> currentSnapshot_;
    PlayingRecord currentAmbience_;
    PlayingRecord prevAmbience_;
    PlayingRecord currentMusic_;
    PlayingRecord prevMusic_;
    std::shared_ptr<const AudioClipData> currentMusicData_;
    int currentMusicIndex_ = 0;
    platform::Subscription afterFrame_;
};

// Plays its record again and again, `timeBetweenAudio` seconds apart, on the
// fixed step; -1 turns it off. Stops the record when destroyed.
class DelayedAudioPlayer : public platform::Component {
public:
    void LoadFields(platform::FieldReader& reader) override;

    std::optional<AudioClipData> audio;
    float timeBetweenAudio = -1.0f;
    float audioTimer = 0.0f;

protected:
    void FixedUpdate(float deltaTime) override;
    void OnDestroy() override;
};

// Registers AudioManager, DelayedAudioPlayer and AudioSource with the
// template registry.
void RegisterAudioComponents();

}  // namespace hearts
