#pragma once
// A backend without output. Each voice remembers what it was asked to play
// and when, and reads its position from the engine's real time, so a clip
// that does not loop stops playing once its length has passed.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace platform {

class SilentAudioBackend : public AudioBackend {
public:
    struct Voice {
        bool alive = false;
        bool started = false;
        bool loop = false;
        float gain = 1.0f;
        double length = 0;
        double startTime = 0;
        std::string clipName;
    };

    std::string_view Name() const override { return "silent"; }
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    bool Play(int voice, const AudioClip& clip, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float gain) override;
    bool IsPlaying(int voice) const override;
    double Position(int voice) const override;

    // What a voice holds; null for a voice that does not exist.
    const Voice* Find(int voice) const;
    // Plays started since this backend was made.
    int PlayCount() const { return playCount_; }

private:
    Voice* Get(int voice);
    double Elapsed(const Voice& v) const;

    std::vector<Voice> voices_;
    int playCount_ = 0;
};

}  // namespace platform
