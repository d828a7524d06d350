#pragma once
// A component that plays one clip at a time through a mixer group. The
// volume that reaches the backend is the source's own volume times the gain
// of its group, and follows the group whenever the mixer changes.
#include <cstdint>
#include <memory>

#include "platform/core/event.h"
#include "platform/engine/component.h"

namespace platform {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Changing the clip stops what is playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    float Volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);

    bool Loop() const { return loop_; }
    // Takes effect at the next Play.
    void SetLoop(bool loop) { loop_ = loop; }

    const std::shared_ptr<AudioMixerGroup>& OutputAudioMixerGroup() const { return group_; }
    // Null plays straight to the device.
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

    // Plays the clip from its start. A source without a clip, or a disabled
    // one, logs a warning and plays nothing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip.
    double Time() const;

    // Volume times the group's gain: what the backend is given.
    float EffectiveVolume() const;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool HasVoice() const;
    bool EnsureVoice();
    void ReleaseVoice();
    void ApplyVolume();

    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> group_;
    Subscription groupChanged_;
    float volume_ = 1.0f;
    bool loop_ = false;
    int voice_ = -1;
    std::uint64_t voiceGeneration_ = 0;
};

}  // namespace platform
