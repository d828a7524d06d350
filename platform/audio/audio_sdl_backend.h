#pragma once
// The sound device through SDL2_mixer. Every voice owns one mixer channel
// for its whole life, so stopping a source can never cut a sound that
// another source started on a reused channel.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

struct Mix_Chunk;

namespace platform {

class SdlAudioBackend : public AudioBackend {
public:
    // Null, with the reason logged, when the device cannot be opened.
    static std::unique_ptr<SdlAudioBackend> Open();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    std::string_view Name() const override { return "sdl2_mixer"; }
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    bool Play(int voice, const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float gain) override;
    bool IsPlaying(int voice) const override;
    double Position(int voice) const override;

    // Clips decoded so far.
    std::size_t DecodedCount() const { return chunks_.size(); }

private:
    SdlAudioBackend() = default;
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct Voice {
        bool alive = false;
        bool loop = false;
        double length = 0;
        double startTime = 0;
    };
    Mix_Chunk* Chunk(const AudioClip& clip);
    bool Valid(int voice) const;

    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
    std::vector<Voice> voices_;
};

}  // namespace platform
