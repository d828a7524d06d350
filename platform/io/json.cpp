/*
 * Converts floats, vectors and UTC dates between their C++ and JSON forms, and wraps the JSON
 * parser and printer. The vector and quaternion readers share ReadComponents, which takes an
 * object or an array. Bad vectors and bad JSON text throw Error, while ParseUtc returns nullopt
 * and leaves the throw to the date Serializer.
 */
#include "platform/io/json.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/io/log.h"

namespace platform::json {

Json FloatToJson(float f) {
    if (!std::isfinite(f)) {
        // JSON has no infinities; the common engines write them as text.
        return std::isnan(f) ? Json("NaN") : Json(f > 0 ? "Infinity" : "-Infinity");
    }
    char buf[32];
    // Widening 0.1f straight to double would print 0.10000000149011612; going through the text
    // "0.1" gives the double that prints as 0.1. to_chars writes no terminator, so one is added
    // for strtod.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof(buf), f);
    (void)ec;
    *ptr = '\0';
    // The shortest float text read back as a double prints the same way.
    return Json(std::strtod(buf, nullptr));
}

namespace {

// An absent or null component counts as zero, so {"x":1} read as a vec3 gives (1, 0, 0).
float ReadFloatMember(const Json& in, const char* name) {
    auto it = in.find(name);
    if (it == in.end() || it->is_null()) {
        return 0.0f;
    }
    if (!it->is_number()) {
        throw Error(std::string("member \"") + name + "\" is not a number");
    }
    return it->get<float>();
}

void ExpectObjectOrArray(const Json& in) {
    if (!in.is_object() && !in.is_array()) {
        throw Error("expected a vector, got " + std::string(in.type_name()));
    }
}

// Vectors are objects {x,y,z}; authored data may also write them as arrays.
template <int N>
void ReadComponents(const Json& in, float* out) {
    ExpectObjectOrArray(in);
    static const char* names[4] = {"x", "y", "z", "w"};
    if (in.is_array()) {
        // An array has no names to show which component is absent, so its length must match
        // exactly; an object may leave members out.
        if (in.size() != static_cast<std::size_t>(N)) {
            throw Error("expected " + std::to_string(N) + " numbers");
        }
        for (int i = 0; i < N; ++i) {
            if (!in[i].is_number()) {
                throw Error("vector element is not a number");
            }
            out[i] = in[i].get<float>();
        }
        return;
    }
    for (int i = 0; i < N; ++i) {
        out[i] = ReadFloatMember(in, names[i]);
    }
}

}  // namespace

void Serializer<glm::vec2>::Read(Archive&, const Json& in, glm::vec2& v) {
    ReadComponents<2>(in, &v.x);
}
void Serializer<glm::vec3>::Read(Archive&, const Json& in, glm::vec3& v) {
    ReadComponents<3>(in, &v.x);
}
void Serializer<glm::vec4>::Read(Archive&, const Json& in, glm::vec4& v) {
    ReadComponents<4>(in, &v.x);
}
void Serializer<glm::quat>::Read(Archive&, const Json& in, glm::quat& q) {
    float c[4] = {0, 0, 0, 1};
    if (in.is_object() && in.find("w") == in.end()) {
        c[3] = 1;
    }
    ReadComponents<4>(in, c);
    // ReadComponents has stored 0 for a missing w, so the 1 must go in afterwards. An empty object
    // thus reads as the identity rotation.
    if (in.is_object() && in.find("w") == in.end()) {
        c[3] = 1;
    }
    // The glm constructor takes w first, while the JSON array order is x, y, z, w.
    q = glm::quat(c[3], c[0], c[1], c[2]);
}

void DroppedElement(std::string_view reason) {
    Log::Warning(std::string("JSON list element dropped: ") + std::string(reason));
}

std::string FormatUtc(const UtcDateTime& t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.value.time_since_epoch()).count();
    auto secs = static_cast<std::time_t>(ms / 1000);
    int frac = static_cast<int>(ms % 1000);
    // Division truncates toward zero, so instants before 1970 leave a negative remainder. One
    // millisecond before the epoch gives secs 0 and frac -1, which become -1 and 999: 23:59:59.999
    // on the day before.
    if (frac < 0) {
        frac += 1000;
        --secs;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    return buf;
}

std::optional<UtcDateTime> ParseUtc(std::string_view text) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    std::string str(text);
    int consumed = 0;
    // %n stores how many characters were read and is not counted in the result, hence 6 fields. A
    // bare date falls through to the second scan and keeps midnight.
    if (std::sscanf(str.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) <
        6) {
        consumed = 0;
        if (std::sscanf(str.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) < 3) {
            return std::nullopt;
        }
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    std::size_t pos = static_cast<std::size_t>(consumed);
    long long fracNs = 0;
    if (pos < str.size() && str[pos] == '.') {
        ++pos;
        // The first digit is worth 100,000,000 ns, so ".5" gives 500,000,000. After nine digits
        // scale is 0 and further digits are skipped without effect.
        long long scale = 100000000;
        while (pos < str.size() && std::isdigit(static_cast<unsigned char>(str[pos]))) {
            fracNs += (str[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
    }
    int offsetMinutes = 0;
    if (pos < str.size()) {
        const char c = str[pos];
        if (c == 'Z' || c == 'z') {
            ++pos;
        } else if (c == '+' || c == '-') {
            int oh = 0, om = 0;
            if (std::sscanf(str.c_str() + pos + 1, "%2d:%2d", &oh, &om) != 2) {
                return std::nullopt;
            }
            offsetMinutes = (oh * 60 + om) * (c == '+' ? 1 : -1);
            pos += 6;
        } else {
            return std::nullopt;
        }
    }
    if (pos != str.size()) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // The range check above lets 30 February through; the calendar check rejects it.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    // The text is local time ahead of UTC by the offset, so the offset is subtracted: 12:00+02:00
    // becomes 10:00 UTC. A second of 60 carries into the next minute.
    auto tp = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - minutes{offsetMinutes};
    UtcDateTime out;
    out.value = time_point_cast<system_clock::duration>(tp) +
                duration_cast<system_clock::duration>(nanoseconds{fracNs});
    return out;
}

std::string Dump(const Json& value, bool indented) {
    return indented ? value.dump(2) : value.dump();
}

Json Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // Callers need to catch only Error, not the library's own exception types.
        throw Error(e.what());
    }
}

}  // namespace platform::json
