#pragma once
// Small null-safe setters the meta and table screens share: authored references may be
// missing in a template under construction, and the template check reports
// them, so the views themselves never dereference a missing one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_text.h"

namespace hearts::view_helpers {

inline void Play(const AudioClipData& record) {
    if (auto* audio = AudioManager::Instance(); audio != nullptr && !record.audioClips.empty()) {
        audio->Play(record);
    }
}

inline void Stop(const AudioClipData& record) {
    if (auto* audio = AudioManager::Instance(); audio != nullptr && !record.audioClips.empty()) {
        audio->Stop(record);
    }
}

inline void SetActive(platform::GameObject* object, bool active) {
    if (object != nullptr) {
        object->SetActive(active);
    }
}

inline void SetText(platform::Text* text, const std::string& value) {
    if (text != nullptr) {
        text->SetText(value);
    }
}

// An empty path shows no picture.
inline void SetSprite(platform::Image* image, const std::string& path) {
    if (image != nullptr) {
        image->SetSprite(path.empty() ? nullptr : platform::Sprite::Load(path));
    }
}

inline void Trigger(platform::Animator* animator, std::string_view trigger) {
    if (animator != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*animator, trigger);
    }
}

template <class T>
void Require(std::vector<std::string>& missing, const T* ref, const char* name) {
    if (ref == nullptr) {
        missing.emplace_back(name);
    }
}

}  // namespace hearts::view_helpers
