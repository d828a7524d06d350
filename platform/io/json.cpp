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
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof(buf), f);
    (void)ec;
    *ptr = '\0';
    // The shortest float text read back as a double prints the same way.
    return Json(std::strtod(buf, nullptr));
}

namespace {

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
    if (in.is_object() && in.find("w") == in.end()) {
        c[3] = 1;
    }
    q = glm::quat(c[3], c[0], c[1], c[2]);
}

void DroppedElement(std::string_view reason) {
    Log::Warning(std::string("JSON list element dropped: ") + std::string(reason));
}

namespace {

constexpr std::string_view kNoDateText = "0001-01-01T00:00:00.000Z";

// Reads exactly `digits` decimal digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, int digits, int& out) {
    if (pos + static_cast<std::size_t>(digits) > text.size()) {
        return false;
    }
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(digits);
    out = value;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::string FormatUtc(const UtcDateTime& t) {
    using namespace std::chrono;
    if (t.IsMin()) {
        return std::string(kNoDateText);
    }
    // Floor, so instants before 1970 keep their calendar second.
    const auto ms = floor<milliseconds>(t.value.time_since_epoch());
    const auto day = floor<days>(ms);
    const year_month_day ymd{sys_days{day}};
    const hh_mm_ss<milliseconds> time{ms - day};
    char buf[96];
    std::snprintf(
        buf, sizeof(buf), "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return buf;
}

std::optional<UtcDateTime> ParseUtc(std::string_view text) {
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, mo) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d)) {
        return std::nullopt;
    }
    long long fracNs = 0;
    bool allFractionZero = true;
    if (Expect(text, pos, 'T')) {
        if (!ReadDigits(text, pos, 2, h) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, mi) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, s)) {
            return std::nullopt;
        }
        if (Expect(text, pos, '.')) {
            long long scale = 100000000;
            const std::size_t first = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                fracNs += (text[pos] - '0') * scale;
                allFractionZero = allFractionZero && text[pos] == '0';
                scale /= 10;
                ++pos;
            }
            if (pos == first) {
                return std::nullopt;
            }
        }
    }
    int offsetMinutes = 0;
    if (pos < text.size()) {
        const char c = text[pos];
        if (c == 'Z' || c == 'z') {
            ++pos;
        } else if (c == '+' || c == '-') {
            ++pos;
            int oh = 0, om = 0;
            if (!ReadDigits(text, pos, 2, oh) || !Expect(text, pos, ':') ||
                !ReadDigits(text, pos, 2, om) || oh > 23 || om > 59) {
                return std::nullopt;
            }
            offsetMinutes = (oh * 60 + om) * (c == '+' ? 1 : -1);
        } else {
            return std::nullopt;
        }
    }
    // A leap second, as ISO 8601 writes it, reads as the next second.
    if (pos != text.size() || h > 23 || mi > 59 || s > 60) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) {
        return std::nullopt;
    }
    if (y == 1 && mo == 1 && d == 1 && h == 0 && mi == 0 && s == 0 && allFractionZero &&
        offsetMinutes == 0) {
        return UtcDateTime::Min();
    }
    // In seconds first: years 0 to 9999 fit, the clock's nanoseconds do not.
    const auto secs = sys_days{ymd}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s} -
                      minutes{offsetMinutes};
    const auto total = duration_cast<seconds>(secs).count();
    using Clock = system_clock::duration;
    const auto lowest = duration_cast<seconds>(Clock::min()).count() + 1;
    const auto highest = duration_cast<seconds>(Clock::max()).count() - 1;
    if (total < lowest || total > highest) {
        return std::nullopt;
    }
    UtcDateTime out;
    out.value = system_clock::time_point{duration_cast<Clock>(seconds{total})} +
                duration_cast<Clock>(nanoseconds{fracNs});
    return out;
}

std::string Dump(const Json& value, bool indented) {
    return indented ? value.dump(2) : value.dump();
}

Json Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw Error(e.what());
    }
}

}  // namespace platform::json
