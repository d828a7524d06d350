/*
 * Plays clips through SDL2_mixer with one mixer channel per voice, so a voice number is both a
 * channel number and an index into voices_. Open starts the audio subsystem, the decoders and the
 * device, and the destructor takes them down in reverse. Voices share decoded chunks, which are
 * kept by file path until the backend goes. The mixer tells whether a voice plays, but its
 * position is worked out from the clock.
 */
#include "platform/audio/audio_sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"

namespace platform {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// In sample frames: 1024 at 44100 Hz is about 23 ms per buffer.
constexpr int kChunkSize = 1024;
}  // namespace

void SdlAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("Audio device unavailable: ") + SDL_GetError());
        return nullptr;
    }
    // OGG support is optional in SDL2_mixer builds; WAV always works.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        Log::Warning(std::string("Audio: no OGG decoder: ") + Mix_GetError());
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSize) != 0) {
        Log::Error(std::string("Audio device could not be opened: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The mixer opens with channels of its own. Dropping them keeps the channel count equal to
    // voices_.size(), which CreateVoice builds on.
    Mix_AllocateChannels(0);
    Log::Info(std::string("Audio device opened with driver ") +
              (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
    // Playback stops before the chunks it reads are freed, and the chunks must be freed while the
    // mixer is still open. Left to member destruction, they would go after Mix_CloseAudio.
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Valid(int voice) const {
    return voice >= 0 && voice < static_cast<int>(voices_.size()) &&
           voices_[static_cast<std::size_t>(voice)].alive;
}

int SdlAudioBackend::CreateVoice() {
    // Dead slots are reused in place, so the numbers of living voices never shift.
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].alive) {
            voices_[i] = Voice{true};
            // A channel keeps its volume from the previous voice, so it is set back to full.
            Mix_Volume(static_cast<int>(i), MIX_MAX_VOLUME);
            return static_cast<int>(i);
        }
    }
    const int channel = static_cast<int>(voices_.size());
    if (Mix_AllocateChannels(channel + 1) != channel + 1) {
        Log::Error("Audio: no mixer channel left");
        return -1;
    }
    // Added only once the channel exists, so a failure leaves both counts in step.
    voices_.push_back(Voice{true});
    Mix_Volume(channel, MIX_MAX_VOLUME);
    return channel;
}

void SdlAudioBackend::DestroyVoice(int voice) {
    if (Valid(voice)) {
        Mix_HaltChannel(voice);
        voices_[static_cast<std::size_t>(voice)] = Voice{};
    }
}

Mix_Chunk* SdlAudioBackend::Chunk(const AudioClip& clip) {
    const std::string key = clip.File().string();
    if (auto it = chunks_.find(key); it != chunks_.end()) {
        return it->second.get();
    }
    // Despite its name, this also decodes OGG, and it holds the whole sound in memory. A failure
    // is not stored, so the next Play tries again.
    Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
    if (chunk == nullptr) {
        Log::Error("Audio clip \"" + clip.Name() + "\" could not be decoded: " + Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(key, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
    return chunk;
}

bool SdlAudioBackend::Play(int voice, const AudioClip& clip, bool loop) {
    if (!Valid(voice)) {
        return false;
    }
    Mix_Chunk* chunk = Chunk(clip);
    if (chunk == nullptr) {
        return false;
    }
    // -1 repeats without end and 0 plays once. A sound already on the channel is replaced.
    if (Mix_PlayChannel(voice, chunk, loop ? -1 : 0) < 0) {
        Log::Error("Audio clip \"" + clip.Name() + "\" could not be played: " + Mix_GetError());
        return false;
    }
    Voice& v = voices_[static_cast<std::size_t>(voice)];
    v.loop = loop;
    v.length = clip.Length();
    v.startTime = Time::RealtimeExact();
    return true;
}

void SdlAudioBackend::Stop(int voice) {
    if (Valid(voice)) {
        Mix_HaltChannel(voice);
    }
}

void SdlAudioBackend::SetVolume(int voice, float gain) {
    if (Valid(voice)) {
        // The mixer's scale is 0 to 128, so a gain of 0.5 becomes 64.
        Mix_Volume(voice, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) *
                                                       static_cast<float>(MIX_MAX_VOLUME))));
    }
}

bool SdlAudioBackend::IsPlaying(int voice) const {
    return Valid(voice) && Mix_Playing(voice) != 0;
}

double SdlAudioBackend::Position(int voice) const {
    if (!IsPlaying(voice)) {
        return 0;
    }
    const Voice& v = voices_[static_cast<std::size_t>(voice)];
    const double elapsed = std::max(0.0, Time::RealtimeExact() - v.startTime);
    // Five seconds into a looping 2-second clip gives 1. Without a loop the position stops at the
    // length, since the clock can run past the clip before the channel reports its end.
    return v.loop && v.length > 0 ? std::fmod(elapsed, v.length) : std::min(elapsed, v.length);
}

}  // namespace platform
