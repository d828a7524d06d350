#pragma once
// Pseudo-random numbers that replay exactly from a seed on every platform:
// ranges and shuffles are computed here rather than by the standard
// distributions, whose output differs between standard libraries.
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

namespace platform {

// A generator with its own stream, for callers that must not disturb (or be
// disturbed by) the global one, e.g. a deck shuffle seeded from a game's id.
class Rng {
public:
    using Engine = std::mt19937;

    // Seeded from std::random_device.
    Rng();
    explicit Rng(std::uint32_t seed);

    void InitState(std::uint32_t seed);

    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is
    // empty, without drawing.
    int Range(int minInclusive, int maxExclusive);
    // Uniform between the bounds, both reachable; the order may be reversed.
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    float Value();

    // For standard algorithms; note std::shuffle's result differs between
    // standard libraries, Shuffle's does not.
    Engine& Generator() { return engine_; }

    template <std::random_access_iterator It>
    void Shuffle(It first, It last) {
        const auto count = static_cast<int>(last - first);
        for (int i = count - 1; i > 0; --i) {
            using std::swap;
            swap(first[i], first[Range(0, i + 1)]);
        }
    }

private:
    Engine engine_;
};

// The process-wide generator game code draws from. The host seeds it at
// start-up and tests seed it for reproducible runs; until then it is seeded
// from std::random_device.
class Random {
public:
    static void InitState(std::uint32_t seed) { Global().InitState(seed); }
    static int Range(int minInclusive, int maxExclusive) {
        return Global().Range(minInclusive, maxExclusive);
    }
    static float Range(float minInclusive, float maxInclusive) {
        return Global().Range(minInclusive, maxInclusive);
    }
    static float Value() { return Global().Value(); }
    static Rng::Engine& Generator() { return Global().Generator(); }
    template <std::random_access_iterator It>
    static void Shuffle(It first, It last) {
        Global().Shuffle(first, last);
    }

    static Rng& Global();
};

}  // namespace platform
