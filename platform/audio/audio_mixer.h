#pragma once
// A mixer: a tree of groups that sources play through. Each group has a
// fader that snapshots move and an exposed volume stage that code sets by
// parameter name; both are in decibels, -80 and below being silence. A
// source's gain is its own volume times the linear gains of its group and
// every group above it.
//
// The asset is authored JSON ("Audio/MasterMixer"):
//   { "groups": [ { "name": "Master" }, { "name": "Music", "parent": "Master" } ],
//     "exposedParameters": [ { "name": "musicVolume", "group": "Music" } ],
//     "snapshots": [ { "name": "Default", "volumes": { "Music": -6 } } ],
//     "startSnapshot": "Default" }
// A snapshot leaves the groups it does not name at 0 dB; without
// "startSnapshot" the first snapshot applies at start.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/io/json.h"

namespace platform {

class Engine;

constexpr float kSilenceDecibels = -80.0f;
constexpr float kMaxDecibels = 20.0f;

// 0 at or below -80 dB, so that a muted group is silent and not just quiet.
float DecibelToLinear(float decibels);

class AudioMixerAsset {
public:
    struct Group {
        std::string name;
        std::string parent;  // empty for the root
    };
    struct ExposedParameter {
        std::string name;
        std::string group;
    };
    struct Snapshot {
        std::string name;
        std::map<std::string, float> volumes;  // group name to decibels
    };

    // Null, with the reason logged, when a group's parent comes after it or
    // is unknown, a name repeats, or a parameter or snapshot names an
    // unknown group.
    static std::shared_ptr<AudioMixerAsset> LoadAsset(const json::Json& data,
                                                      std::string_view path);

    const std::vector<Group>& Groups() const { return groups_; }
    const std::vector<ExposedParameter>& ExposedParameters() const { return parameters_; }
    const std::vector<Snapshot>& Snapshots() const { return snapshots_; }
    const std::string& StartSnapshot() const { return startSnapshot_; }

private:
    std::vector<Group> groups_;
    std::vector<ExposedParameter> parameters_;
    std::vector<Snapshot> snapshots_;
    std::string startSnapshot_;
};

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& Name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& Parent() const { return parent_; }
    // The mixer the group belongs to; null once the mixer is gone.
    std::shared_ptr<AudioMixer> Mixer() const { return mixer_.lock(); }

    float FaderDecibels() const { return faderDb_; }
    float ExposedDecibels() const { return exposedDb_; }
    // Linear gain of this group and all above it.
    float Gain() const;

    // Raised after any volume of this group or a group above it changed.
    Event<>& Changed() { return changed_; }

private:
    friend class AudioMixer;
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    std::weak_ptr<AudioMixer> mixer_;
    float faderDb_ = 0.0f;
    float exposedDb_ = 0.0f;
    Event<> changed_;
};

// The live mixer made from an asset. Snapshot transitions advance after
// every frame of the current engine, in real time, until they arrive.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create(const AudioMixerAsset& asset);

    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
    const std::vector<std::shared_ptr<AudioMixerGroup>>& Groups() const { return groups_; }

    // Sets an exposed parameter, clamped to -80..20 dB; false (logged) when
    // no parameter has that name.
    bool SetFloat(std::string_view name, float decibels);
    std::optional<float> GetFloat(std::string_view name) const;

    bool HasSnapshot(std::string_view name) const;
    // Moves every fader to the weighted mean of the snapshots' values,
    // linearly over `timeToReach` seconds (at once when 0 or less). Unknown
    // snapshots, a different number of weights, or weights that do not add
    // up to more than 0 are logged and change nothing.
    bool TransitionToSnapshots(const std::vector<std::string>& snapshots,
                               const std::vector<float>& weights, float timeToReach);
    bool IsTransitioning() const { return transition_.has_value(); }
    // Advances a running transition; the engine's after-frame calls it.
    void Update(float deltaTime);

private:
    struct Transition {
        std::vector<float> from;
        std::vector<float> to;
        float duration = 0;
        float elapsed = 0;
    };
    void SetFaders(const std::vector<float>& decibels);
    void NotifyChanged();

    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, std::shared_ptr<AudioMixerGroup>, std::less<>> parameters_;
    std::vector<AudioMixerAsset::Snapshot> snapshots_;
    std::optional<Transition> transition_;
    Subscription tick_;
    Engine* tickEngine_ = nullptr;  // only compared with the current engine
};

}  // namespace platform
