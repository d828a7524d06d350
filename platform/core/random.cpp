#include "platform/core/random.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;

}  // namespace

Rng::Rng() : engine_(std::random_device{}()) {}

Rng::Rng(std::uint32_t seed) : engine_(seed) {}

void Rng::InitState(std::uint32_t seed) {
    engine_.seed(seed);
}

int Rng::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // 64-bit so that the full int range neither overflows nor truncates.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Rejecting the top partial block removes the modulo bias.
    const std::uint64_t limit = kTwoTo32 - kTwoTo32 % span;
    std::uint64_t draw = 0;
    do {
        draw = static_cast<std::uint64_t>(engine_()) & (kTwoTo32 - 1);
    } while (draw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(draw % span));
}

float Rng::Range(float minInclusive, float maxInclusive) {
    const float r = minInclusive + (maxInclusive - minInclusive) * Value();
    // Rounding in the product may land a hair outside the bounds.
    return std::clamp(r, std::min(minInclusive, maxInclusive),
                      std::max(minInclusive, maxInclusive));
}

float Rng::Value() {
    const auto draw = static_cast<std::uint64_t>(engine_()) & (kTwoTo32 - 1);
    return static_cast<float>(static_cast<double>(draw) / static_cast<double>(kTwoTo32 - 1));
}

Rng& Random::Global() {
    static Rng global;
    return global;
}

}  // namespace platform
