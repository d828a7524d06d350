/*
 * Keeps a curve's keys in one vector with strictly increasing times. AddKey is the only place that
 * inserts, and the constructor, the factories and the JSON reader all go through it, so Evaluate
 * can binary search and divide by key spacing without checking. The JSON readers build a local
 * value and assign the target last, so a throw leaves the caller's key or curve as it was.
 */
#include "platform/engine/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

using nlohmann::ordered_json;

// A refused key is dropped silently here because AddKey's result is ignored; from_json checks it
// and throws.
AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
    for (const Keyframe& key : keys) {
        AddKey(key);
    }
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // A NaN time would break the ordering the binary searches rely on, and an infinite one would
    // make a segment's length infinite.
    if (!std::isfinite(key.time)) {
        return -1;
    }
    // Finds the first key not earlier than the new one. With keys at 0, 1 and 2, a key at 1.5 goes
    // in at index 2, while one at 1 lands on the existing key and is refused.
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        return -1;
    }
    const auto index = it - keys_.begin();
    keys_.insert(it, key);
    return static_cast<int>(index);
}

float AnimationCurve::Length() const {
    return keys_.empty() ? 0.0f : keys_.back().time;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    // Negated comparisons also send NaN to the first key instead of past the
    // end of the search below.
    if (!(time > keys_.front().time)) {
        return keys_.front().value;
    }
    // Past both guards the time lies strictly between the first and last keys, so the search
    // result has a key before it and is not the end. A single key always returns by one of the
    // guards.
    if (!(time < keys_.back().time)) {
        return keys_.back().value;
    }
    // A time equal to a key's belongs to the segment that starts there, so a step shows its new
    // value exactly at the key.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;

    const float m0 = k0.outTangent;
    const float m1 = k1.inTangent;
    // This must precede the blend: at s = 0 the tangent weight is 0, and 0 times infinity is NaN.
    if (std::isinf(m0) || std::isinf(m1)) {
        return k0.value;
    }
    const float dt = k1.time - k0.time;
    // Tangents are per second but s runs from 0 to 1, hence the dt factors below. From (0, 0) to
    // (2, 10) with zero tangents, time 0.5 gives s = 0.25, h01 = 0.15625 and the value 1.5625.
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    // Equal times would divide by zero in the slope; the start value wins.
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}});
    }
    // Giving both inner tangents the slope reduces the cubic to a line: (0, 0) to (2, 10) has
    // slope 5 and yields 2.5 at time 0.5.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0, slope}, Keyframe{timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0, 0}, Keyframe{timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe{timeStart, value, 0, 0}, Keyframe{timeEnd, value, 0, 0}});
}

namespace {

constexpr const char* kPositiveInfinity = "Infinity";
constexpr const char* kNegativeInfinity = "-Infinity";

ordered_json TangentToJson(float tangent) {
    if (std::isinf(tangent)) {
        return tangent > 0 ? kPositiveInfinity : kNegativeInfinity;
    }
    return tangent;
}

float TangentFromJson(const ordered_json& j) {
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        if (text == kPositiveInfinity) {
            return std::numeric_limits<float>::infinity();
        }
        if (text == kNegativeInfinity) {
            return -std::numeric_limits<float>::infinity();
        }
    }
    // Any other string also ends up here and is refused.
    if (!j.is_number()) {
        throw ordered_json::type_error::create(
            302, "tangent must be a number, \"Infinity\" or \"-Infinity\"", &j);
    }
    return j.get<float>();
}

float NumberFromJson(const ordered_json& j, const char* what) {
    // The library would convert a boolean to a float, so true would pass as 1 without this check.
    if (!j.is_number()) {
        throw ordered_json::type_error::create(302, std::string(what) + " must be a number", &j);
    }
    return j.get<float>();
}

}  // namespace

void to_json(ordered_json& j, const Keyframe& key) {
    j = ordered_json{{"time", key.time},
                     {"value", key.value},
                     {"inTangent", TangentToJson(key.inTangent)},
                     {"outTangent", TangentToJson(key.outTangent)}};
}

void from_json(const ordered_json& j, Keyframe& key) {
    Keyframe parsed;
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4) {
            throw ordered_json::type_error::create(
                302, "a compact key is [time, value] or [time, value, inTangent, outTangent]", &j);
        }
        parsed.time = NumberFromJson(j[0], "time");
        parsed.value = NumberFromJson(j[1], "value");
        if (j.size() == 4) {
            parsed.inTangent = TangentFromJson(j[2]);
            parsed.outTangent = TangentFromJson(j[3]);
        }
    } else if (j.is_object()) {
        parsed.time = NumberFromJson(j.at("time"), "time");
        parsed.value = NumberFromJson(j.at("value"), "value");
        if (const auto it = j.find("inTangent"); it != j.end()) {
            parsed.inTangent = TangentFromJson(*it);
        }
        if (const auto it = j.find("outTangent"); it != j.end()) {
            parsed.outTangent = TangentFromJson(*it);
        }
    } else {
        throw ordered_json::type_error::create(302, "a key must be an object or an array", &j);
    }
    key = parsed;
}

void to_json(ordered_json& j, const AnimationCurve& curve) {
    ordered_json keys = ordered_json::array();
    for (const Keyframe& key : curve.Keys()) {
        keys.push_back(key);
    }
    j = ordered_json{{"keys", std::move(keys)}};
}

void from_json(const ordered_json& j, AnimationCurve& curve) {
    const ordered_json& keys = j.is_object() ? j.at("keys") : j;
    if (!keys.is_array()) {
        throw ordered_json::type_error::create(
            302, "a curve must be {\"keys\": [...]} or an array of keys", &j);
    }
    AnimationCurve parsed;
    for (const ordered_json& item : keys) {
        if (parsed.AddKey(item.get<Keyframe>()) < 0) {
            throw ordered_json::other_error::create(
                501, "key time repeats an earlier key or is out of range", &item);
        }
    }
    curve = std::move(parsed);
}

}  // namespace platform
