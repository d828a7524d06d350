/*
 * Turns requests for sounds into playing records and carries each one to its end. A request
 * resolves an id to a cached clip, borrows a source from the pool and adds a record to
 * clipsPlaying_; the pass after each frame then moves its timers and fades, sets the source's
 * volume and hands finished records to StopAudioClip, which returns the source. Ambience and music
 * keep extra references to their records in current and previous slots, so one can fade out while
 * the next fades in. Initialize must run before mutes reach the mixer, since it builds the mixer
 * groups and subscribes the pass.
 */
#include "foundation/audio_manager.h"

#include <algorithm>
#include <string>

#include "foundation/debug_logger.h"
#include "foundation/hearts_player_prefs.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "services/variable_manager.h"

namespace hearts {

// ---- MutableMixerGroup ---------------------------------------------------

MutableMixerGroup::MutableMixerGroup(std::shared_ptr<platform::AudioMixerGroup> mixerGroup,
                                     std::string volumeParam, bool muted)
    : mixerGroup_(std::move(mixerGroup)), volumeParam_(std::move(volumeParam)), isMuted_(muted) {
    // Pushes the starting state at once, so the mixer matches isMuted_ from the beginning: silence
    // when muted, otherwise the default volume of 0 dB.
    SetMixerVolume();
}

// Swaps the group without touching its volume; call SetMixerVolume afterwards to bring the new
// group's mixer to the stored state, as SetMasterMixer does.
void MutableMixerGroup::SetMixerGroup(std::shared_ptr<platform::AudioMixerGroup> group) {
    mixerGroup_ = std::move(group);
}

void MutableMixerGroup::SetIsMuted(bool muted) {
    isMuted_ = muted;
    SetMixerVolume();
}

// The value is remembered even while muted and takes effect on unmuting: after SetVolume(-6) on a
// muted group the mixer stays silent, and SetIsMuted(false) then sends -6.
void MutableMixerGroup::SetVolume(float decibels) {
    volume_ = decibels;
    SetMixerVolume();
}

void MutableMixerGroup::SetMixerVolume() {
    if (!mixerGroup_) {
        return;
    }
    if (auto mixer = mixerGroup_->Mixer()) {
        mixer->SetFloat(volumeParam_, isMuted_ ? platform::kSilenceDecibels : volume_);
    }
}

// ---- AudioManager --------------------------------------------------------

float AudioManager::PlayingAudioClipData::PlayTime() const {
    return clip ? static_cast<float>(clip->Length()) : 0.0f;
}

AudioManager::~AudioManager() = default;

void AudioManager::LoadFields(platform::FieldReader& reader) {
    reader.Asset("settings", settings_);
    reader.Asset("database", database_);
    std::shared_ptr<const platform::AudioMixerAsset> mixer;
    reader.Asset("masterMixer", mixer);
    // The mixer asset is only a source for the manager's own mixer. Without an asset, a mixer set
    // earlier through SetMasterMixer stays in place.
    if (mixer) {
        masterMixer_ = platform::AudioMixer::Create(*mixer);
    }
    reader.Field("masterMixerGroup", groupNames_[eAudioMixerGroup::Master]);
    reader.Field("ambienceMixerGroup", groupNames_[eAudioMixerGroup::Ambience]);
    reader.Field("musicMixerGroup", groupNames_[eAudioMixerGroup::Music]);
    reader.Field("uixMixerGroup", groupNames_[eAudioMixerGroup::UIX]);
    reader.Field("sfxMixerGroup", groupNames_[eAudioMixerGroup::SFX]);
    reader.Field("isMasterMuted", isMasterMuted_);
    reader.Field("isMusicMuted", isMusicMuted_);
    reader.Field("isSFXMuted", isSFXMuted_);
    reader.Field("startingAudioSourcePool", startingAudioSourcePool_);
}

void AudioManager::SetSettings(std::shared_ptr<const AudioSettingsScriptableObject> settings) {
    settings_ = std::move(settings);
}

void AudioManager::SetDatabase(std::shared_ptr<const AudioDatabase> database) {
    database_ = std::move(database);
    // Ids are positions in the database's path list, so clips cached from the old database could
    // be the wrong sounds under the new one. Records already playing hold their own reference and
    // carry on.
    clipPool_.clear();
}

// Before Initialize there are no groups yet, so this just stores the mixer. Later it looks each
// group up again by name and repeats its mute state and volume on the new mixer. Sources already
// playing keep the output group they were given.
void AudioManager::SetMasterMixer(std::shared_ptr<platform::AudioMixer> mixer) {
    masterMixer_ = std::move(mixer);
    for (auto& [group, mutable_group] : mixerGroups_) {
        mutable_group.SetMixerGroup(GroupFor(group));
        mutable_group.SetMixerVolume();
    }
}

// Stores the flags without touching the mixer. Initialize reads them, so this has to come first;
// the music and sound effect values are then mere fallbacks for the stored preferences and the
// configured settings.
void AudioManager::SetInitialMutes(bool master, bool music, bool sfx) {
    isMasterMuted_ = master;
    isMusicMuted_ = music;
    isSFXMuted_ = sfx;
}

const AudioSettingsScriptableObject& AudioManager::Settings() const {
    // A shared default object stands in when no settings were given, so callers can read durations
    // and the snapshot without a null check.
    static const AudioSettingsScriptableObject none;
    return settings_ ? *settings_ : none;
}

// Null means that the sound is not routed to a group. A missing mixer is passed over silently here
// because Initialize reports it once, while a name the mixer does not know is logged at each
// lookup.
std::shared_ptr<platform::AudioMixerGroup> AudioManager::GroupFor(eAudioMixerGroup group) const {
    if (!masterMixer_) {
        return nullptr;
    }
    const auto it = groupNames_.find(group);
    auto found = it != groupNames_.end() ? masterMixer_->FindGroup(it->second) : nullptr;
    if (!found) {
        DebugLogger::LogError("AudioManager: the mixer has no group \"" +
                              (it != groupNames_.end() ? it->second : std::string()) + "\"");
    }
    return found;
}

// Null until Initialize has created the groups. The pointer leads into the map, so it must not
// outlive the manager.
const MutableMixerGroup* AudioManager::MixerGroup(eAudioMixerGroup group) const {
    auto it = mixerGroups_.find(group);
    return it != mixerGroups_.end() ? &it->second : nullptr;
}

void AudioManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    if (!settings_) {
        DebugLogger::LogError("AudioManager: no audio settings; fades are instant");
    }
    if (!masterMixer_) {
        DebugLogger::LogError("AudioManager: no mixer; mutes and snapshots have no effect");
    }
    const auto add = [&](eAudioMixerGroup group, std::string_view param, bool muted) {
        mixerGroups_.insert_or_assign(
            group, MutableMixerGroup(GroupFor(group), std::string(param), muted));
    };
    add(eAudioMixerGroup::Master, masterVolumeParam, isMasterMuted_);
    // Ambience has no flag of its own and follows music; likewise UIX follows SFX. SetIsMusicMuted
    // and SetIsSFXMuted keep the same pairs.
    add(eAudioMixerGroup::Ambience, ambienceVolumeParam, isMusicMuted_);
    add(eAudioMixerGroup::Music, musicVolumeParam, isMusicMuted_);
    add(eAudioMixerGroup::SFX, sfxVolumeParam, isSFXMuted_);
    add(eAudioMixerGroup::UIX, uixVolumeParam, isSFXMuted_);

    // LoadAudioSource hands out sources marked as in use, so each one is freed afterwards to make
    // it available to the first GetAudioSource calls.
    std::vector<platform::AudioSource*> created;
    for (int i = 0; i < kStartingSourceCount; ++i) {
        created.push_back(LoadAudioSource(eAudioMixerGroup::Master));
    }
    for (auto* source : created) {
        FreeAudioSource(source);
    }
    SetCurrentSnapshot(Settings().DefaultSnapshot());

    // A choice stored on the device wins; otherwise the configured initial setting applies, with
    // the scene's flag as its fallback. The setters also write the result back to the preferences,
    // and they need the mixer groups added above, because a missing group is skipped.
    SetIsSFXMuted(HeartsPlayerPrefs::HasSFXMutedBeenSet()
                      ? HeartsPlayerPrefs::IsSFXMuted()
                      : VariableManager::GetSFXMuteInitialSetting(isSFXMuted_));
    SetIsMusicMuted(HeartsPlayerPrefs::HasMusicMutedBeenSet()
                        ? HeartsPlayerPrefs::IsMusicMuted()
                        : VariableManager::GetMusicMuteInitialSetting(isMusicMuted_));

    afterFrame_ = platform::Engine::Current().AfterFrame().Add(this, &AudioManager::OnAfterFrame);
    SetInitialized(true);
}

// ---- mutes ---------------------------------------------------------------

void AudioManager::SetGroupMuted(eAudioMixerGroup group, bool muted) {
    if (auto it = mixerGroups_.find(group); it != mixerGroups_.end()) {
        it->second.SetIsMuted(muted);
    }
}

// Unlike the music and sound effect mutes, this one is not written to the preferences, so it lasts
// only as long as the manager.
void AudioManager::SetIsMasterMuted(bool muted) {
    isMasterMuted_ = muted;
    SetGroupMuted(eAudioMixerGroup::Master, muted);
}

void AudioManager::SetIsMusicMuted(bool muted) {
    isMusicMuted_ = muted;
    SetGroupMuted(eAudioMixerGroup::Ambience, muted);
    SetGroupMuted(eAudioMixerGroup::Music, muted);
    HeartsPlayerPrefs::SetIsMusicMuted(muted);
}

void AudioManager::SetIsSFXMuted(bool muted) {
    isSFXMuted_ = muted;
    SetGroupMuted(eAudioMixerGroup::SFX, muted);
    SetGroupMuted(eAudioMixerGroup::UIX, muted);
    HeartsPlayerPrefs::SetIsSFXMuted(muted);
}

// ---- sources -------------------------------------------------------------

platform::AudioSource* AudioManager::LoadAudioSource(eAudioMixerGroup group) {
    auto& source = GetGameObject().AddComponent<platform::AudioSource>();
    source.SetLoop(false);
    source.SetOutputAudioMixerGroup(GroupFor(group));
    sourcePool_.push_back(PooledSource{&source, true});
    return &source;
}

// Reuses the first free source that still exists and grows the pool only when there is none, so
// the number of simultaneous sounds has no fixed limit. Enabling it undoes the disabling done by
// FreeAudioSource; volume, loop and clip are left for the caller to set.
platform::AudioSource* AudioManager::GetAudioSource(eAudioMixerGroup group) {
    for (auto& pooled : sourcePool_) {
        platform::AudioSource* source = pooled.source.Get();
        if (source != nullptr && !pooled.inUse) {
            pooled.inUse = true;
            source->SetEnabled(true);
            source->SetOutputAudioMixerGroup(GroupFor(group));
            return source;
        }
    }
    return LoadAudioSource(group);
}

// Clears everything a previous sound left behind, so the next user inherits no loop flag or
// routing and the source no longer holds the clip. The pool entry is released last, once the
// source is silent.
void AudioManager::FreeAudioSource(platform::AudioSource* source) {
    if (source == nullptr) {
        return;
    }
    source->Stop();
    source->SetVolume(0.0f);
    source->SetEnabled(false);
    source->SetLoop(false);
    source->SetClip(nullptr);
    source->SetOutputAudioMixerGroup(nullptr);
    for (auto& pooled : sourcePool_) {
        if (pooled.source.Get() == source) {
            pooled.inUse = false;
        }
    }
}

std::size_t AudioManager::SourcesInUse() const {
    return static_cast<std::size_t>(std::count_if(sourcePool_.begin(), sourcePool_.end(),
                                                  [](const PooledSource& p) { return p.inUse; }));
}

// Ends a record at once, without a fade, and is the common way out for explicit stops and for
// records the pass has finished. Do not call it while iterating over clipsPlaying_, since it
// erases from that list.
void AudioManager::StopAudioClip(const PlayingRecord& record) {
    if (!record) {
        return;
    }
    // Keep the record alive while it is taken out of the list it may live in.
    const PlayingRecord keep = record;
    FreeAudioSource(keep->source.Get());
    // Compares shared pointers, not contents, so other records playing the same clip stay.
    std::erase(clipsPlaying_, keep);
    // A stopped record is no longer the current ambience or music, so a new
    // request for the same clip starts it again instead of finding it "playing".
    for (PlayingRecord* slot : {&currentAmbience_, &prevAmbience_, &currentMusic_, &prevMusic_}) {
        if (*slot == keep) {
            slot->reset();
        }
    }
}

// ---- clips ---------------------------------------------------------------

std::shared_ptr<const platform::AudioClip> AudioManager::GetAudioClip(eAudioTypes id) {
    if (auto it = clipPool_.find(id); it != clipPool_.end()) {
        return it->second;
    }
    return LoadAudioClip(id);
}

std::shared_ptr<const platform::AudioClip> AudioManager::LoadAudioClip(eAudioTypes id) {
    const int index = static_cast<int>(id);
    // The id's numeric value is the index into the path list. With 40 paths, ids 0 to 39 are
    // valid; 40, a negative id or an entry with an empty path logs an error and gives null.
    if (!database_ || index < 0 || index >= static_cast<int>(database_->AudioAssets().size()) ||
        database_->AudioAssets()[static_cast<std::size_t>(index)].empty()) {
        DebugLogger::LogError("AudioManager: no clip path for " + std::string(AudioTypeName(id)));
        return nullptr;
    }
    auto clip =
        platform::AudioClip::Load(database_->AudioAssets()[static_cast<std::size_t>(index)]);
    // A failed load is not cached, so the next request tries again.
    if (clip) {
        clipPool_[id] = clip;
    }
    return clip;
}

// Drops just the cache's reference; a record that is playing the clip keeps it alive until it
// ends.
void AudioManager::ReleaseAudioClip(eAudioTypes id) {
    clipPool_.erase(id);
}

bool AudioManager::IsAudioTypeInAudioClips(eAudioTypes id,
                                           const std::optional<std::vector<eAudioTypes>>& ids) {
    return ids && std::find(ids->begin(), ids->end(), id) != ids->end();
}

// ---- play and stop -------------------------------------------------------

void AudioManager::Play(const AudioClipData* record) {
    if (record == nullptr) {
        DebugLogger::LogError("Playing AudioClip with NULL data");
        return;
    }
    Play(record->AudioClips(), record->audioMixerGroup, record->volume, record->loop);
}

void AudioManager::Play(const std::optional<std::vector<eAudioTypes>>& ids, eAudioMixerGroup group,
                        float volume, bool loop) {
    if (!ids || ids->empty()) {
        DebugLogger::LogWarning("Playing Audio with no clips");
        return;
    }
    // The result is used directly as an index, so the range runs from 0 up to, but not including,
    // the list size.
    const int pick = platform::Random::Range(0, static_cast<int>(ids->size()));
    Play((*ids)[static_cast<std::size_t>(pick)], group, volume, loop);
}

void AudioManager::Play(eAudioTypes id, eAudioMixerGroup group, float volume, bool loop) {
    StartClip(id, group, volume, loop);
}

// Creates, starts and lists a record without a fade: all three volumes are equal. Ambience and
// music switch the fade on in the returned record, which is the same object the pass works on.
AudioManager::PlayingRecord AudioManager::StartClip(eAudioTypes id, eAudioMixerGroup group,
                                                    float volume, bool loop) {
    auto record = std::make_shared<PlayingAudioClipData>();
    record->type = id;
    record->mixerGroup = group;
    record->clip = GetAudioClip(id);
    record->source = GetAudioSource(group);
    record->playTimer = 0.0f;
    record->minVolume = record->maxVolume = record->targetVolume = volume;
    record->loop = loop;
    if (platform::AudioSource* source = record->source.Get()) {
        source->SetVolume(volume);
        source->SetLoop(loop);
        source->SetClip(record->clip);
        // Without a clip the record stays listed, silent, until the pass drops it.
        if (record->clip) {
            source->Play();
        }
    }
    clipsPlaying_.push_back(record);
    return record;
}

// Play picks one id at random and does not note it in the record, so every id of the list is
// stopped.
void AudioManager::Stop(const AudioClipData* record) {
    if (record == nullptr) {
        return;
    }
    if (auto ids = record->AudioClips()) {
        for (eAudioTypes id : *ids) {
            Stop(id);
        }
    }
}

void AudioManager::Stop(eAudioTypes id) {
    // The matches are copied first because StopAudioClip erases from clipsPlaying_, which would
    // invalidate the loop's iterator. Every playing copy of the id ends, whoever started it.
    std::vector<PlayingRecord> matching;
    for (const auto& r : clipsPlaying_) {
        if (r->type == id) {
            matching.push_back(r);
        }
    }
    for (const auto& r : matching) {
        StopAudioClip(r);
    }
}

// ---- ambience and music --------------------------------------------------

void AudioManager::PlayAmbience(const AudioClipData* record) {
    if (record == nullptr) {
        DebugLogger::LogError("Playing AudioClip with NULL data");
        return;
    }
    const auto ids = record->AudioClips();
    // A request that includes the current loop's id leaves it running, so moving between screens
    // that share an ambience does not restart it.
    if (currentAmbience_ && IsAudioTypeInAudioClips(currentAmbience_->type, ids)) {
        return;
    }
    StopAmbience();
    // Checked after StopAmbience, so a record without clips still fades the old ambience out and
    // leaves silence.
    if (!ids || ids->empty()) {
        DebugLogger::LogWarning("Playing Audio with no clips");
        return;
    }
    auto r = StartClip(ids->front(), record->audioMixerGroup, record->volume, true);
    r->useFade = true;
    r->isFadingIn = true;
    r->fadeInDuration = Settings().AmbienceFadeInDuration();
    r->fadeOutDuration = Settings().AmbienceFadeOutDuration();
    r->minVolume = 0.0f;
    r->maxVolume = r->targetVolume = record->volume;
    if (platform::AudioSource* source = r->source.Get()) {
        // StartClip has already set the full volume. Setting it to zero here keeps the loop from
        // being heard loud before the pass makes its first fade step.
        source->SetVolume(0.0f);
    }
    currentAmbience_ = r;
}

// Just one outgoing loop is kept, so an older one still fading is cut off. After this call both
// slots may hold the same record; a second call in a row therefore ends it at once instead of
// restarting its fade.
void AudioManager::StopAmbience() {
    if (prevAmbience_) {
        StopAudioClip(prevAmbience_);
    }
    if (currentAmbience_) {
        currentAmbience_->isFadingOut = true;
        currentAmbience_->fadeTimer = 0.0f;
        prevAmbience_ = currentAmbience_;
    }
}

void AudioManager::SetMusicData(const AudioClipData* record) {
    if (record == nullptr) {
        DebugLogger::LogError("Playing AudioClip with NULL data");
        return;
    }
    const auto ids = record->AudioClips();
    if (currentMusic_ && IsAudioTypeInAudioClips(currentMusic_->type, ids)) {
        return;
    }
    StopMusic();
    // A copy is kept, so the caller's record may go away while the track plays.
    currentMusicData_ = std::make_shared<const AudioClipData>(*record);
    // The outgoing track now lives in prevMusic_ alone. Emptying the slot here means that a record
    // without clips leaves no current track.
    currentMusic_.reset();
    if (!ids || ids->empty()) {
        currentMusicIndex_ = 0;
        DebugLogger::LogWarning("Playing Audio with no clips");
        return;
    }
    currentMusicIndex_ = platform::Random::Range(0, static_cast<int>(ids->size()));
    // A track plays once whatever the record says; the next one is asked for.
    auto r = StartClip((*ids)[static_cast<std::size_t>(currentMusicIndex_)],
                       record->audioMixerGroup, record->volume, false);
    r->useFade = true;
    r->isFadingIn = true;
    r->fadeInDuration = Settings().MusicFadeInDuration();
    r->fadeOutDuration = Settings().MusicFadeOutDuration();
    r->minVolume = 0.0f;
    r->maxVolume = r->targetVolume = record->volume;
    if (platform::AudioSource* source = r->source.Get()) {
        source->SetVolume(0.0f);
    }
    currentMusic_ = r;
}

void AudioManager::StopMusic() {
    if (prevMusic_) {
        StopAudioClip(prevMusic_);
    }
    if (currentMusic_) {
        currentMusic_->useFade = true;
        currentMusic_->isFadingOut = true;
        currentMusic_->fadeTimer = 0.0f;
        // A track that is replaced or stopped fades over its own duration, separate from the one
        // used when a track reaches its natural end.
        currentMusic_->fadeOutDuration = Settings().PrevMusicFadeOutDuration();
        prevMusic_ = currentMusic_;
    }
}

void AudioManager::PlayAmbienceAndMusic(const AudioClipData* ambience, const AudioClipData* music) {
    PlayAmbience(ambience);
    SetMusicData(music);
}

void AudioManager::StopAmbienceAndMusic() {
    StopMusic();
    StopAmbience();
}

// ---- snapshots -----------------------------------------------------------

void AudioManager::SetCurrentSnapshot(const AudioSnapshotData& data) {
    // Repeating the active snapshot is ignored, so its transition is not started again.
    if (currentSnapshot_ && *currentSnapshot_ == data) {
        return;
    }
    currentSnapshot_ = data;
    if (masterMixer_) {
        masterMixer_->TransitionToSnapshots(data.snapshots, data.weights, data.transitionTime);
    }
}

// ---- the playing-clip pass -----------------------------------------------

void AudioManager::OnAfterFrame() {
    UpdatePlayingClips(platform::Time::DeltaTime());
}

// Works in two stages: the first loop only advances timers and marks records as finished, and
// removal waits until it is over, because StopAudioClip changes the list. Elapsed time comes from
// dt alone; the source is not asked whether it is still playing.
void AudioManager::UpdatePlayingClips(float dt) {
    for (const auto& r : clipsPlaying_) {
        if (!r->clip) {
            DebugLogger::LogError("AudioManager: " + std::string(AudioTypeName(r->type)) +
                                  " has no clip and is dropped");
            r->finished = true;
            continue;
        }
        if (r->useFade && r->isFadingIn) {
            r->fadeTimer += dt;
            // A zero duration ends the fade at once; dividing by it would
            // give the source a volume that is not a number.
            if (r->fadeInDuration <= 0.0f || r->fadeTimer > r->fadeInDuration) {
                r->isFadingIn = false;
                r->fadeTimer = 0.0f;
                r->targetVolume = r->maxVolume;
            } else {
                // For example, 0.5 s into a 2 s fade from 0 to 0.8, the factor is 0.25 and the
                // volume 0.2.
                r->targetVolume =
                    platform::Lerp(r->minVolume, r->maxVolume, r->fadeTimer / r->fadeInDuration);
            }
        }
        // Loops skip the play timer, so they end only through a fade-out or an explicit stop.
        if (!r->loop) {
            r->playTimer += dt;
            if (r->playTimer > r->PlayTime()) {
                r->finished = true;
                continue;
            }
            if (!r->useFade) {
                if (auto* source = r->source.Get()) {
                    source->SetVolume(r->targetVolume * r->volumeModifier);
                }
                continue;
            }
            // The closing fade starts early enough to end with the clip: a 60 s track with a 3 s
            // fade-out begins fading at 57 s. The flag check keeps the timer from being reset on
            // each later frame.
            if (!r->isFadingOut && r->playTimer >= r->PlayTime() - r->fadeOutDuration) {
                r->isFadingOut = true;
                r->fadeTimer = 0.0f;
            }
        }
        if (r->useFade && r->isFadingOut) {
            r->fadeTimer += dt;
            if (r->fadeOutDuration <= 0.0f || r->fadeTimer > r->fadeOutDuration) {
                r->isFadingOut = false;
                r->fadeTimer = 0.0f;
                r->finished = true;
            } else {
                // Runs from the maximum down to the minimum: halfway through a fade from 0.8 to 0,
                // the volume is 0.4.
                r->targetVolume =
                    platform::Lerp(r->maxVolume, r->minVolume, r->fadeTimer / r->fadeOutDuration);
            }
        }
        if (auto* source = r->source.Get()) {
            source->SetVolume(r->targetVolume * r->volumeModifier);
        }
    }
    // Holding the records in a separate list lets StopAudioClip erase them from clipsPlaying_
    // without disturbing this loop.
    std::vector<PlayingRecord> finished;
    for (const auto& r : clipsPlaying_) {
        if (r->finished) {
            finished.push_back(r);
        }
    }
    for (const auto& r : finished) {
        StopAudioClip(r);
    }
    ForgetStopped();
}

// Treats clipsPlaying_ as the authority: a slot whose record is no longer listed is emptied, so it
// cannot block a new request for the same clip.
void AudioManager::ForgetStopped() {
    for (PlayingRecord* slot : {&currentMusic_, &prevMusic_, &prevAmbience_, &currentAmbience_}) {
        if (*slot &&
            std::find(clipsPlaying_.begin(), clipsPlaying_.end(), *slot) == clipsPlaying_.end()) {
            slot->reset();
        }
    }
}

// ---- DelayedAudioPlayer --------------------------------------------------

void DelayedAudioPlayer::LoadFields(platform::FieldReader& reader) {
    AudioClipData record;
    // Without the field, audio stays empty and FixedUpdate does nothing.
    if (reader.Field("audio", record)) {
        audio = std::move(record);
    }
    reader.Field("timeBetweenAudio", timeBetweenAudio);
}

void DelayedAudioPlayer::FixedUpdate(float deltaTime) {
    if (!audio || timeBetweenAudio <= -1.0f) {
        return;
    }
    // The first play waits too, since the timer starts at zero. With 2 s between sounds and steps
    // of 0.5 s, the fourth step brings the timer to 2.0 and the fifth plays and resets it.
    if (audioTimer < timeBetweenAudio) {
        audioTimer += deltaTime;
        return;
    }
    if (AudioManager* manager = AudioManager::Instance()) {
        manager->Play(*audio);
    }
    // Reset even when there is no manager, so a missed sound is skipped and the full wait begins
    // again.
    audioTimer = 0.0f;
}

void DelayedAudioPlayer::OnDestroy() {
    if (audio) {
        if (AudioManager* manager = AudioManager::Instance()) {
            // Stopping goes by id, so it also ends the same clips started from elsewhere.
            manager->Stop(*audio);
        }
    }
}

void RegisterAudioComponents() {
    platform::ComponentRegistry::Register<AudioManager>("AudioManager");
    platform::ComponentRegistry::Register<DelayedAudioPlayer>("DelayedAudioPlayer");
    platform::ComponentRegistry::Register<platform::AudioSource>("AudioSource");
}

}  // namespace hearts
