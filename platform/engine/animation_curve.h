#pragma once
// A keyed float curve, as tweens and animation clips author them: cubic
// Hermite between keys, held flat before the first key and after the last.
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per second) arriving at and leaving the key. An infinite
    // tangent on either side of a segment holds the earlier value until the
    // next key, which is how authored data marks a step.
    float inTangent = 0;
    float outTangent = 0;

    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; later duplicates of a time are dropped as in AddKey.
    explicit AnimationCurve(const std::vector<Keyframe>& keys);

    // Index of the inserted key, or -1 when a key already sits at that time
    // (or the time is not finite): two values at one instant have no meaning.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }

    // Sorted by time, strictly increasing.
    const std::vector<Keyframe>& Keys() const { return keys_; }
    // Time of the last key; 0 when empty.
    float Length() const;

    // 0 for an empty curve.
    float Evaluate(float time) const;

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Zero tangents at both ends: slow out, slow in.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

// JSON has no infinity, so infinite tangents are written as the strings
// "Infinity" / "-Infinity" and read back from them.
//
// A key is {"time":t,"value":v,"inTangent":i,"outTangent":o} with the tangents
// optional (0), or compactly [t, v] or [t, v, i, o]. A curve is
// {"keys":[...]} or just the array of keys. Malformed input throws
// nlohmann::json::type_error, out_of_range for a missing time or value, and
// other_error for two keys at one time (authoring mistakes should be loud).
void to_json(nlohmann::ordered_json& j, const Keyframe& key);
void from_json(const nlohmann::ordered_json& j, Keyframe& key);
void to_json(nlohmann::ordered_json& j, const AnimationCurve& curve);
void from_json(const nlohmann::ordered_json& j, AnimationCurve& curve);

}  // namespace platform

#include "platform/io/json.h"

namespace platform::json {

// Curves are authored fields of components and assets.
template <>
struct Serializer<AnimationCurve> {
    static void Write(Archive&, Json& out, const AnimationCurve& curve) { to_json(out, curve); }
    static void Read(Archive&, const Json& in, AnimationCurve& curve) {
        try {
            from_json(in, curve);
        } catch (const nlohmann::json::exception& e) {
            throw Error(std::string("malformed curve: ") + e.what());
        }
    }
};

}  // namespace platform::json
