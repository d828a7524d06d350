#pragma once
// The sound record that table components and screens hold, and the manager
// they hand it to. Playback is not wired to an audio device yet: Play and
// Stop accept records and do nothing, so callers can already be written
// against the final interface.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/singleton.h"
#include "platform/json.h"

namespace hearts {

enum class eAudioMixerGroup { Master = 0, Ambience = 1, Music = 2, UIX = 3, SFX = 4 };

// Which clips to play (one is chosen per play), how loud, through which
// group; card transitions start the sound `delay` seconds into a move.
struct AudioClipData {
    float volume = 1.0f;
    float delay = 0.0f;
    bool loop = false;
    eAudioMixerGroup audioMixerGroup = eAudioMixerGroup::SFX;
    std::vector<std::string> audioClips;

    float Volume() const { return volume; }
    float Delay() const { return delay; }
    bool Loop() const { return loop; }
    eAudioMixerGroup AudioMixerGroup() const { return audioMixerGroup; }

    void Serialize(platform::json::Archive& ar) {
        ar("volume", volume);
        ar("delay", delay);
        ar("loop", loop);
        ar("audioMixerGroup", audioMixerGroup);
        ar("audioClips", audioClips);
    }
};

class AudioManager : public Singleton<AudioManager> {
public:
    void Initialize() override;
    void Play(const AudioClipData& record);
    void Stop(const AudioClipData& record);
};

}  // namespace hearts

template <>
struct platform::json::EnumNames<hearts::eAudioMixerGroup> {
    static constexpr bool enabled = true;
    static constexpr std::array<std::pair<hearts::eAudioMixerGroup, std::string_view>, 5> Names() {
        using G = hearts::eAudioMixerGroup;
        return {{{G::Master, "Master"},
                 {G::Ambience, "Ambience"},
                 {G::Music, "Music"},
                 {G::UIX, "UIX"},
                 {G::SFX, "SFX"}}};
    }
};
