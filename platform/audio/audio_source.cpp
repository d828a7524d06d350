/*
 * Drives one backend voice for a component, created at the first Play that needs it and given back
 * on destruction. A voice number counts only together with the generation it was made under: once
 * Audio::Generation() moves on, HasVoice turns false and backend calls are skipped until Play
 * obtains a new voice. Volume changes from the source and from its group meet in ApplyVolume.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine/game_object.h"
#include "platform/io/log.h"

namespace platform {

AudioSource::~AudioSource() {
    ReleaseVoice();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    ReleaseVoice();
}

bool AudioSource::HasVoice() const {
    return voice_ >= 0 && voiceGeneration_ == Audio::Generation();
}

bool AudioSource::EnsureVoice() {
    if (HasVoice()) {
        return true;
    }
    // A failed creation leaves voice_ negative, so HasVoice stays false and the next Play tries
    // again.
    voice_ = Audio::Backend().CreateVoice();
    voiceGeneration_ = Audio::Generation();
    if (voice_ < 0) {
        return false;
    }
    ApplyVolume();
    return true;
}

void AudioSource::ReleaseVoice() {
    // A voice of an earlier generation is forgotten without being destroyed, because its number
    // may now belong to someone else. Resetting voice_ makes the second call, from the destructor
    // after OnDestroy, do nothing.
    if (HasVoice()) {
        Audio::Backend().DestroyVoice(voice_);
    }
    voice_ = -1;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip != clip_) {
        Stop();
    }
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN compares false with both bounds and would pass through clamp, so it is turned into
    // silence first.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    // Dropping the old subscription first keeps the previous group from driving this source. The
    // callback captures this, so groupChanged_ must not outlive the source.
    groupChanged_.Reset();
    group_ = std::move(group);
    if (group_) {
        groupChanged_ = group_->Changed().Add([this] { ApplyVolume(); });
    }
    ApplyVolume();
}

float AudioSource::EffectiveVolume() const {
    return volume_ * (group_ ? group_->Gain() : 1.0f);
}

void AudioSource::ApplyVolume() {
    if (HasVoice()) {
        Audio::Backend().SetVolume(voice_, EffectiveVolume());
    }
}

void AudioSource::Play() {
    if (!clip_) {
        Log::Warning("AudioSource on \"" + GetGameObject().Name() + "\" has no clip to play");
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on \"" + GetGameObject().Name() +
                     "\" is disabled and cannot play");
        return;
    }
    if (!EnsureVoice()) {
        return;
    }
    ApplyVolume();
    Audio::Backend().Play(voice_, *clip_, loop_);
}

void AudioSource::Stop() {
    if (HasVoice()) {
        Audio::Backend().Stop(voice_);
    }
}

bool AudioSource::IsPlaying() const {
    return HasVoice() && Audio::Backend().IsPlaying(voice_);
}

double AudioSource::Time() const {
    return HasVoice() ? Audio::Backend().Position(voice_) : 0.0;
}

}  // namespace platform
