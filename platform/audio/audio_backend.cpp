#include "platform/audio/audio_backend.h"

#include "platform/audio/audio_sdl_backend.h"
#include "platform/audio/audio_silent_backend.h"

namespace platform {

namespace {
struct State {
    std::unique_ptr<AudioBackend> backend;
    std::uint64_t generation = 0;
};
State& Current() {
    static State state;
    return state;
}
}  // namespace

void Audio::Replace(std::unique_ptr<AudioBackend> backend) {
    // The old device closes before the new one opens.
    Current().backend.reset();
    Current().backend = std::move(backend);
    ++Current().generation;
}

bool Audio::UseSdlBackend() {
    // A device cannot be opened twice, so the current one goes first.
    Replace(std::make_unique<SilentAudioBackend>());
    auto sdl = SdlAudioBackend::Open();
    if (!sdl) {
        return false;
    }
    Replace(std::move(sdl));
    return true;
}

void Audio::UseSilentBackend() {
    Replace(std::make_unique<SilentAudioBackend>());
}

AudioBackend& Audio::Backend() {
    if (!Current().backend) {
        Replace(std::make_unique<SilentAudioBackend>());
    }
    return *Current().backend;
}

std::uint64_t Audio::Generation() {
    Backend();
    return Current().generation;
}

}  // namespace platform
