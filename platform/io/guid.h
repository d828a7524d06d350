#pragma once
// 128-bit identifiers for games, players and saved objects, written in the
// usual lower-case 8-4-4-4-12 hex form.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Rng;

class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil id, all zero.
    constexpr Guid() = default;
    constexpr explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    // Random (version 4) id. Drawn from std::random_device rather than the
    // global Random, so seeding that for a reproducible run does not hand out
    // the same ids again.
    static Guid NewGuid();
    // Random (version 4) id whose bits come from the given generator: for ids
    // that must come out the same on a run replayed from a seed.
    static Guid NewGuid(Rng& source);
    // Exactly 8-4-4-4-12 hex digits with hyphens, either case; nothing else
    // (no braces, no surrounding spaces).
    static std::optional<Guid> Parse(std::string_view text);

    std::string ToString() const;
    const Bytes& GetBytes() const { return bytes_; }
    bool IsNil() const { return *this == Guid(); }

    // Mixes all 16 bytes. The same on every run and platform, so it can seed
    // an Rng that has to replay (std::hash gives no such promise).
    std::int32_t HashCode() const;

    auto operator<=>(const Guid&) const = default;

private:
    Bytes bytes_{};
};

}  // namespace platform

template <>
struct std::hash<platform::Guid> {
    std::size_t operator()(const platform::Guid& guid) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(guid.HashCode()));
    }
};
