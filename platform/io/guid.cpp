/*
 * Makes, reads and prints 16-byte ids. Both NewGuid overloads hand a source of 32-bit words to
 * FromWords, which packs them into bytes and stamps the version bits, so they differ only in where
 * the bits come from. Parse and ToString share the hyphen positions and the text length, so
 * printed text parses back to the same bytes.
 */
#include "platform/io/guid.h"

#include <random>

#include "platform/core/hex.h"
#include "platform/core/random.h"

namespace platform {

namespace {

constexpr std::array<std::size_t, 4> kHyphens = {8, 13, 18, 23};
constexpr std::size_t kTextLength = 36;

bool IsHyphenPosition(std::size_t i) {
    for (std::size_t h : kHyphens) {
        if (i == h) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// Four words fill the 16 bytes, low byte first by shifting, so the result does not depend on the
// host's byte order: 0x11223344 is stored as 44 33 22 11.
template <typename WordSource>
Guid FromWords(WordSource&& nextWord) {
    Guid::Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = nextWord();
        for (std::size_t b = 0; b < 4; ++b) {
            bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Guid(bytes);
}

}  // namespace

Guid Guid::NewGuid() {
    std::random_device device;
    return FromWords([&device]() { return static_cast<std::uint32_t>(device()); });
}

Guid Guid::NewGuid(Rng& source) {
    // The engine's raw 32-bit words: no distribution in between, so the id
    // is the same on every standard library.
    return FromWords([&source]() { return static_cast<std::uint32_t>(source.Generator()()); });
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != kTextLength) {
        return std::nullopt;
    }
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHyphenPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = HexDigitValue(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        // The first digit of a pair is the high half: "a7" stores 0xA0, then ors in 7. Hyphens do
        // not advance nibble, so the 32 digits fill exactly 16 bytes.
        auto& byte = bytes[nibble / 2];
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? value << 4 : byte | value);
        ++nibble;
    }
    return Guid(bytes);
}

std::string Guid::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(kTextLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // The length so far is the position of the next character; at 8, after four bytes, a
        // hyphen goes in first.
        if (IsHyphenPosition(out.size())) {
            out.push_back('-');
        }
        out.push_back(kDigits[bytes_[i] >> 4]);
        out.push_back(kDigits[bytes_[i] & 0x0F]);
    }
    return out;
}

std::int32_t Guid::HashCode() const {
    // FNV-1a, then a murmur-style finalizer so that ids differing in one byte
    // land far apart as seeds.
    std::uint32_t h = 2166136261u;
    // The multiplications rely on unsigned wrap-around; overflow in a signed type would be
    // undefined.
    for (std::uint8_t b : bytes_) {
        h = (h ^ b) * 16777619u;
    }
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return static_cast<std::int32_t>(h);
}

}  // namespace platform
