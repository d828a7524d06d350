/*
 * Checks an authored mixer description, builds a live tree of groups from it and moves the volumes
 * of that tree. LoadAsset enforces the order and the names that Create relies on when it links
 * parents and parameters. Gains are not stored but computed on demand from the decibel stages, so
 * a change only writes a stage and then notifies the groups. Timed transitions hold start and
 * target faders in group order, and Update moves between them until they arrive.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"

namespace platform {

// Each 20 dB is a factor of 10: -20 gives 0.1, 0 gives 1 and 20 gives 10. Without the cut-off, -80
// would still give 0.0001.
float DecibelToLinear(float decibels) {
    if (decibels <= kSilenceDecibels) {
        return 0.0f;
    }
    return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

namespace {

// A missing member and one that is not a string both read as empty, so callers have a single case
// to reject.
std::string Text(const json::Json& node, const char* member) {
    auto it = node.find(member);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The result points into `data` and is valid only as long as that is.
const json::Json* List(const json::Json& data, const char* member) {
    auto it = data.find(member);
    return it != data.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::shared_ptr<AudioMixerAsset> AudioMixerAsset::LoadAsset(const json::Json& data,
                                                            std::string_view path) {
    const std::string where = "Audio mixer \"" + std::string(path) + "\": ";
    const auto fail = [&](const std::string& message) {
        Log::Error(where + message);
        return nullptr;
    };
    if (!data.is_object()) {
        return fail("not an object");
    }
    auto mixer = std::make_shared<AudioMixerAsset>();
    std::set<std::string, std::less<>> groups;
    const json::Json* groupList = List(data, "groups");
    if (groupList == nullptr || groupList->empty()) {
        return fail("no \"groups\" list");
    }
    for (const auto& node : *groupList) {
        Group g{Text(node, "name"), Text(node, "parent")};
        if (g.name.empty() || groups.contains(g.name)) {
            return fail("a group has no name or a repeated one");
        }
        // The first group must have no parent and each later one must name a group already seen. A
        // group is recorded only after this check, so it cannot be its own parent either. This
        // rules out cycles, which the recursion in Gain needs in order to end.
        if (g.parent.empty() != mixer->groups_.empty() ||
            (!g.parent.empty() && !groups.contains(g.parent))) {
            return fail("group \"" + g.name + "\" must follow its parent, and only the first " +
                        "group has none");
        }
        groups.insert(g.name);
        mixer->groups_.push_back(std::move(g));
    }
    if (const json::Json* list = List(data, "exposedParameters")) {
        std::set<std::string, std::less<>> names;
        for (const auto& node : *list) {
            ExposedParameter p{Text(node, "name"), Text(node, "group")};
            // The insert both tests for a repeated name and records the new one. Checking the
            // group here lets Create store a group pointer that SetFloat can use without a null
            // check.
            if (p.name.empty() || !names.insert(p.name).second || !groups.contains(p.group)) {
                return fail("exposed parameter \"" + p.name +
                            "\" is unnamed, repeated or names an unknown group");
            }
            mixer->parameters_.push_back(std::move(p));
        }
    }
    if (const json::Json* list = List(data, "snapshots")) {
        for (const auto& node : *list) {
            Snapshot s{Text(node, "name"), {}};
            if (s.name.empty()) {
                return fail("a snapshot has no name");
            }
            if (auto v = node.find("volumes"); v != node.end() && v->is_object()) {
                for (auto it = v->begin(); it != v->end(); ++it) {
                    if (!groups.contains(it.key()) || !it->is_number()) {
                        return fail("snapshot \"" + s.name + "\" sets \"" + it.key() +
                                    "\", which is not a group, or not to a number");
                    }
                    // With every stored value in range, a weighted mean of snapshots stays in
                    // range too.
                    s.volumes[it.key()] =
                        std::clamp(it->get<float>(), kSilenceDecibels, kMaxDecibels);
                }
            }
            mixer->snapshots_.push_back(std::move(s));
        }
    }
    mixer->startSnapshot_ = Text(data, "startSnapshot");
    if (mixer->startSnapshot_.empty() && !mixer->snapshots_.empty()) {
        mixer->startSnapshot_ = mixer->snapshots_.front().name;
    }
    // The name is still empty only when there are no snapshots at all. Create then leaves every
    // fader at 0 dB.
    if (!mixer->startSnapshot_.empty() &&
        std::none_of(mixer->snapshots_.begin(), mixer->snapshots_.end(),
                     [&](const Snapshot& s) { return s.name == mixer->startSnapshot_; })) {
        return fail("start snapshot \"" + mixer->startSnapshot_ + "\" does not exist");
    }
    return mixer;
}

// Decibel stages add, so their linear gains multiply. A fader at -20 and an exposed volume at -20
// give 0.1 * 0.1 = 0.01, and a parent at -20 brings that to 0.001. One silent stage silences every
// group below it.
float AudioMixerGroup::Gain() const {
    float gain = DecibelToLinear(faderDb_) * DecibelToLinear(exposedDb_);
    return parent_ ? gain * parent_->Gain() : gain;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(const AudioMixerAsset& asset) {
    auto mixer = std::make_shared<AudioMixer>();
    for (const auto& g : asset.Groups()) {
        auto group = std::make_shared<AudioMixerGroup>();
        group->name_ = g.name;
        // Parents come first in the asset, so the lookup finds them among the groups made so far.
        // The root's empty parent name matches no group and gives null.
        group->parent_ = mixer->FindGroup(g.parent);
        // Held weakly, because the mixer owns its groups and a strong pointer back would keep both
        // alive forever.
        group->mixer_ = mixer;
        mixer->groups_.push_back(std::move(group));
    }
    for (const auto& p : asset.ExposedParameters()) {
        mixer->parameters_.emplace(p.name, mixer->FindGroup(p.group));
    }
    mixer->snapshots_ = asset.Snapshots();
    if (!asset.StartSnapshot().empty()) {
        // This must follow the groups and snapshots, which the call reads. A time of 0 sets the
        // faders at once, so no engine is needed here.
        mixer->TransitionToSnapshots({asset.StartSnapshot()}, {1.0f}, 0.0f);
    }
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_) {
        if (g->name_ == name) {
            return g;
        }
    }
    return nullptr;
}

// Writes only the exposed stage. Snapshots write only the fader, so a running transition and a
// volume set by code do not overwrite each other.
bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        Log::Error("Audio mixer has no exposed parameter \"" + std::string(name) + "\"");
        return false;
    }
    // NaN would poison every gain below the group.
    it->second->exposedDb_ =
        std::isnan(decibels) ? 0.0f : std::clamp(decibels, kSilenceDecibels, kMaxDecibels);
    NotifyChanged();
    return true;
}

// Gives the value as stored, after clamping: setting -100 reads back as -80.
std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        return std::nullopt;
    }
    return it->second->exposedDb_;
}

bool AudioMixer::HasSnapshot(std::string_view name) const {
    return std::any_of(snapshots_.begin(), snapshots_.end(),
                       [&](const AudioMixerAsset::Snapshot& s) { return s.name == name; });
}

bool AudioMixer::TransitionToSnapshots(const std::vector<std::string>& snapshots,
                                       const std::vector<float>& weights, float timeToReach) {
    if (snapshots.empty() || snapshots.size() != weights.size()) {
        Log::Error("Audio mixer: " + std::to_string(snapshots.size()) + " snapshots with " +
                   std::to_string(weights.size()) + " weights; transition ignored");
        return false;
    }
    // One entry per group, in the order of groups_, which SetFaders also uses. Nothing in the
    // mixer changes until every snapshot and the total weight have passed.
    std::vector<float> target(groups_.size(), 0.0f);
    float total = 0.0f;
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        auto s = std::find_if(snapshots_.begin(), snapshots_.end(),
                              [&](const AudioMixerAsset::Snapshot& candidate) {
                                  return candidate.name == snapshots[i];
                              });
        if (s == snapshots_.end()) {
            Log::Error("Audio mixer has no snapshot \"" + snapshots[i] + "\"; transition ignored");
            return false;
        }
        // Negative, infinite and NaN weights count as 0.
        const float w = std::isfinite(weights[i]) ? std::max(weights[i], 0.0f) : 0.0f;
        total += w;
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            auto v = s->volumes.find(groups_[g]->name_);
            // A group the snapshot does not name is pulled towards 0 dB by that snapshot's weight.
            // With -6 at weight 1 and an unnamed group at weight 3, the mean is -6 / 4 = -1.5 dB.
            target[g] += w * (v != s->volumes.end() ? v->second : 0.0f);
        }
    }
    if (total <= 0.0f) {
        Log::Error("Audio mixer: snapshot weights add up to nothing; transition ignored");
        return false;
    }
    for (float& v : target) {
        v /= total;
    }
    // Written as a negation so that NaN also takes the immediate path. The running transition is
    // dropped first, or its next update would overwrite these faders.
    if (!(timeToReach > 0.0f)) {
        transition_.reset();
        tick_.Reset();
        SetFaders(target);
        return true;
    }
    Transition t;
    for (const auto& g : groups_) {
        // Starting from the current faders lets a new transition take over halfway through another
        // without a jump.
        t.from.push_back(g->faderDb_);
    }
    t.to = std::move(target);
    t.duration = timeToReach;
    transition_ = std::move(t);
    // A tick on an engine that has since been replaced would never come.
    if (Engine::HasCurrent() && (!tick_.Connected() || tickEngine_ != &Engine::Current())) {
        // A tick already connected to the current engine is kept, so a second transition does not
        // advance twice per frame. Without an engine, the transition moves only when Update is
        // called directly.
        tickEngine_ = &Engine::Current();
        tick_ = tickEngine_->AfterFrame().Add([this] { Update(Time::UnscaledDeltaTime()); });
    }
    return true;
}

void AudioMixer::Update(float deltaTime) {
    if (!transition_) {
        return;
    }
    Transition& t = *transition_;
    t.elapsed += std::max(deltaTime, 0.0f);
    // The duration is above 0, since shorter times never create a transition. The cap stops a long
    // frame from overshooting the target.
    const float k = std::min(t.elapsed / t.duration, 1.0f);
    std::vector<float> now(t.from.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Linear in decibels: from -20 to 0 over 2 seconds, 0.5 seconds gives k = 0.25 and -15 dB.
        now[i] = t.from[i] + (t.to[i] - t.from[i]) * k;
    }
    // The reference t is dead after the reset, which is why the values were copied into `now`.
    // Ending the transition before SetFaders notifies means that a listener may start a new one
    // without losing it here.
    if (k >= 1.0f) {
        transition_.reset();
        // Safe inside its own call: the event runs on a copy of its list.
        tick_.Reset();
    }
    SetFaders(now);
}

// All faders are written before the first notification, so a listener that reads Gain sees the
// whole tree in its new state.
void AudioMixer::SetFaders(const std::vector<float>& decibels) {
    for (std::size_t i = 0; i < groups_.size() && i < decibels.size(); ++i) {
        groups_[i]->faderDb_ = decibels[i];
    }
    NotifyChanged();
}

// Groups do not know their children, so every group is told, even when only one stage changed.
void AudioMixer::NotifyChanged() {
    for (const auto& g : groups_) {
        g->changed_.Invoke();
    }
}

}  // namespace platform
