#pragma once
// Pseudo-random numbers that replay exactly from a seed on every platform:
// ranges and shuffles are computed here rather than by the standard
// distributions, whose output differs between standard libraries.
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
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
    Engine& Generator();

    template <std::random_access_iterator It>
    void Shuffle(It first, It last) {
        const auto count = static_cast<int>(last - first);
        for (int i = count - 1; i > 0; --i) {
            using std::swap;
            swap(first[i], first[Range(0, i + 1)]);
        }
    }

private:
    // The engine's next output.
    std::uint32_t Next();
    // Builds the engine where the outputs drawn so far have left it.
    void Materialize();

    // A seeded generator draws its first outputs without the engine: seeding
    // the engine fills all 624 words of its state and its first output
    // twists them all, while a deck shuffle draws 52 outputs of a fresh seed
    // at every deal. Each of the first outputs reads three words of the
    // seeded state; these are worked out as far as needed, and the engine
    // is built (seeded and advanced past what was drawn) only when a draw
    // goes beyond them or the engine itself is asked for.
    static constexpr int kStateSize = 624;
    static constexpr int kShift = 397;
    static constexpr int kLazyDraws = kStateSize - kShift;
    std::optional<Engine> engine_;
    std::uint32_t seed_ = 0;
    int seededWords_ = 0;
    int drawn_ = 0;
    std::array<std::uint32_t, kStateSize> seeded_;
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
