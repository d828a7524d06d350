#include "platform/core/random.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;

}  // namespace

Rng::Rng() : engine_(std::in_place, std::random_device{}()) {}

Rng::Rng(std::uint32_t seed) {
    InitState(seed);
}

void Rng::InitState(std::uint32_t seed) {
    engine_.reset();
    seed_ = seed;
    seeded_[0] = seed;
    seededWords_ = 1;
    drawn_ = 0;
}

Rng::Engine& Rng::Generator() {
    if (!engine_) {
        Materialize();
    }
    return *engine_;
}

void Rng::Materialize() {
    engine_.emplace(seed_);
    engine_->discard(static_cast<unsigned long long>(drawn_));
}

std::uint32_t Rng::Next() {
    if (engine_) {
        return static_cast<std::uint32_t>((*engine_)());
    }
    if (drawn_ >= kLazyDraws) {
        Materialize();
        return static_cast<std::uint32_t>((*engine_)());
    }
    // The engine's seeding and its twist of word k, which reads words k,
    // k + 1 and k + 397 as seeded, then its tempering: std::mt19937 exactly.
    const int k = drawn_++;
    while (seededWords_ <= k + kShift) {
        const std::uint32_t previous = seeded_[static_cast<std::size_t>(seededWords_ - 1)];
        seeded_[static_cast<std::size_t>(seededWords_)] =
            1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(seededWords_);
        ++seededWords_;
    }
    const auto word = [this](int i) { return seeded_[static_cast<std::size_t>(i)]; };
    const std::uint32_t y = (word(k) & 0x80000000u) | (word(k + 1) & 0x7fffffffu);
    std::uint32_t z = word(k + kShift) ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    z ^= z >> 18;
    return z;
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
        draw = Next();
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
    const auto draw = static_cast<std::uint64_t>(Next());
    return static_cast<float>(static_cast<double>(draw) / static_cast<double>(kTwoTo32 - 1));
}

Rng& Random::Global() {
    static Rng global;
    return global;
}

}  // namespace platform
