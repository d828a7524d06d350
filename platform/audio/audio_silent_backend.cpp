/*
 * Tracks voices that make no sound: a voice number is an index into voices_, and playback state is
 * worked out on request from the clip length and the real time stamped by Play. Nothing advances
 * between calls, so a one-shot that has run out keeps its started flag and merely stops counting
 * as playing. Lookups go through Get, which answers null for a number out of range or a destroyed
 * voice.
 */
#include "platform/audio/audio_silent_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/engine/time.h"

namespace platform {

// Fills the first dead slot before growing the list, so a number can come back for a new voice
// after DestroyVoice and must not be used by its former holder.
int SilentAudioBackend::CreateVoice() {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].alive) {
            voices_[i] = Voice{};
            voices_[i].alive = true;
            return static_cast<int>(i);
        }
    }
    voices_.push_back(Voice{});
    voices_.back().alive = true;
    return static_cast<int>(voices_.size() - 1);
}

SilentAudioBackend::Voice* SilentAudioBackend::Get(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voices_.size()) ||
        !voices_[static_cast<std::size_t>(voice)].alive) {
        return nullptr;
    }
    return &voices_[static_cast<std::size_t>(voice)];
}

const SilentAudioBackend::Voice* SilentAudioBackend::Find(int voice) const {
    return const_cast<SilentAudioBackend*>(this)->Get(voice);
}

void SilentAudioBackend::DestroyVoice(int voice) {
    if (Voice* v = Get(voice)) {
        *v = Voice{};
    }
}

bool SilentAudioBackend::Play(int voice, const AudioClip& clip, bool loop) {
    Voice* v = Get(voice);
    if (v == nullptr) {
        return false;
    }
    v->started = true;
    v->loop = loop;
    v->length = clip.Length();
    v->clipName = clip.Name();
    // Stamping the time anew restarts a voice that was already playing; its gain is left as it
    // was.
    v->startTime = Time::RealtimeExact();
    ++playCount_;
    return true;
}

void SilentAudioBackend::Stop(int voice) {
    if (Voice* v = Get(voice)) {
        v->started = false;
    }
}

void SilentAudioBackend::SetVolume(int voice, float gain) {
    if (Voice* v = Get(voice)) {
        v->gain = std::clamp(gain, 0.0f, 1.0f);
    }
}

double SilentAudioBackend::Elapsed(const Voice& v) const {
    return std::max(0.0, Time::RealtimeExact() - v.startTime);
}

bool SilentAudioBackend::IsPlaying(int voice) const {
    const Voice* v = Find(voice);
    if (v == nullptr || !v->started) {
        return false;
    }
    return v->loop ? v->length > 0 : Elapsed(*v) < v->length;
}

double SilentAudioBackend::Position(int voice) const {
    const Voice* v = Find(voice);
    if (v == nullptr || !v->started || v->length <= 0) {
        return 0;
    }
    const double elapsed = Elapsed(*v);
    // With a length of 2 and 5 seconds elapsed, a loop reads 1 and a one-shot stays at 2. The
    // length check above keeps fmod from dividing by zero.
    return v->loop ? std::fmod(elapsed, v->length) : std::min(elapsed, v->length);
}

}  // namespace platform
