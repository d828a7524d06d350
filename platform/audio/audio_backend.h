#pragma once
// Where sound goes: a backend owns the voices that audio sources play on.
// The host picks the real device (SDL2_mixer) or the silent backend; tests
// and the headless host use the silent one, which keeps time like a device
// would but outputs nothing.
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string_view Name() const = 0;

    // A voice plays one clip at a time. -1 when no voice can be made.
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;

    // Starts the clip from its beginning; false (logged) when it cannot play.
    virtual bool Play(int voice, const AudioClip& clip, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    // Linear gain, 0 to 1.
    virtual void SetVolume(int voice, float gain) = 0;
    // False once a clip that does not loop has played to its end.
    virtual bool IsPlaying(int voice) const = 0;
    // Seconds into the clip.
    virtual double Position(int voice) const = 0;
};

// The process-wide backend. Until the host chooses, it is the silent one.
class Audio {
public:
    // Opens the default sound device through SDL2_mixer. False, with the
    // reason logged, when it cannot; the silent backend then stays in use.
    static bool UseSdlBackend();
    static void UseSilentBackend();

    static AudioBackend& Backend();
    // Changes whenever the backend is replaced, so that sources holding a
    // voice of the previous one make a new voice.
    static std::uint64_t Generation();
    // Closes the device (the silent backend takes over).
    static void Shutdown() { UseSilentBackend(); }

private:
    static void Replace(std::unique_ptr<AudioBackend> backend);
};

}  // namespace platform
