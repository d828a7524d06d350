#include "foundation/audio_manager.h"

namespace hearts {

void AudioManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton<AudioManager>::Initialize();
    SetInitialized(true);
}

void AudioManager::Play(const AudioClipData& record) {
    (void)record;
}

void AudioManager::Stop(const AudioClipData& record) {
    (void)record;
}

}  // namespace hearts
