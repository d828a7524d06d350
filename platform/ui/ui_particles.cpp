/*
 * Runs a small particle simulation and draws each live particle as a turned, tinted quad. Play
 * starts a cycle and its burst; Update then calls Simulate, which ages and moves particles,
 * removes expired ones and emits new ones through Emit, and Draw reads the result without changing
 * it. Positions are kept in the element's own space and transformed at draw time, so moving the
 * element carries its live particles along.
 */
#include "platform/ui/ui_particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/random.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui_fields.h"

namespace platform {

namespace {

// Equal ends return without drawing a random number, so widening a fixed range shifts the sequence
// that later draws see in a seeded run.
float Between(const glm::vec2& range) {
    return range.x == range.y ? range.x : Random::Range(range.x, range.y);
}

}  // namespace

// Live particles are kept, so playing again restarts the cycle and adds another burst on top of
// them, up to maxParticles.
void UiParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    Emit(burstCount);
}

void UiParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) {
        particles_.clear();
    }
}

// Works whether or not the system is playing. Particles beyond maxParticles are dropped, not
// queued for later, and a negative count emits none.
void UiParticleSystem::Emit(int count) {
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        // The order of these random draws is part of a seeded run's result; reordering them
        // changes every particle that follows.
        const float direction = glm::radians(Between(angle));
        const float s = Between(speed);
        p.velocity = glm::vec2(std::cos(direction), std::sin(direction)) * s;
        // The floor keeps the lifetime above zero, because Draw divides the age by it.
        p.lifetime = std::max(Between(lifetime), 1e-3f);
        p.size = Between(startSize);
        p.angularVelocity = Between(angularVelocity);
        particles_.push_back(p);
    }
}

void UiParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) {
        return;
    }
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so gravity already acts on this step's movement.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // Expired particles go before new ones are emitted, which frees their places under
    // maxParticles. New particles start at age 0 and first move in the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    // Checked only after the particles have moved, so those alive after Stop still finish their
    // flight.
    if (!playing_) {
        return;
    }
    cycleTime_ += dt;
    if (rateOverTime > 0.0f) {
        // The fraction of a particle left over is carried to the next step. At 10 per second and
        // steps of 0.016 the carry grows by 0.16, reaches 1.12 on the seventh step, emits one and
        // keeps 0.12.
        emitCarry_ += rateOverTime * dt;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    if (cycleTime_ >= duration) {
        // The overshoot is kept so cycles don't drift: 1.05 seconds into a 1 second cycle becomes
        // 0.05. A step spanning several cycles still gives one burst. A zero duration ends the
        // cycle even with loop set, as fmod needs a nonzero divisor.
        if (loop && duration > 0.0f) {
            cycleTime_ = std::fmod(cycleTime_, duration);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

void UiParticleSystem::Update(float dt) {
    Simulate(useUnscaledTime ? Time::UnscaledDeltaTime() : dt);
}

void UiParticleSystem::Awake() {
    if (playOnAwake) {
        Play();
    }
}

void UiParticleSystem::Draw(UiDrawContext& context) {
    const glm::vec4 tint = DrawColor();
    if (particles_.empty() || tint.a <= 0.0f) {
        return;
    }
    const Texture* texture = sprite_ ? sprite_->GetTexture() : nullptr;
    const glm::vec2 uvMin = sprite_ ? sprite_->UvMin() : glm::vec2(0.0f);
    const glm::vec2 uvMax = sprite_ ? sprite_->UvMax() : glm::vec2(1.0f);
    // Matches the corner order below, from bottom-left round by the top; v runs down the picture,
    // so the bottom corners take uvMax.y.
    const std::array<glm::vec2, 4> uvs{glm::vec2(uvMin.x, uvMax.y), uvMin,
                                       glm::vec2(uvMax.x, uvMin.y), uvMax};
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    for (const auto& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Half the side, since the corners are measured from the particle's centre. Size 20 with
        // an end factor of 0.5 is 15 across at mid-life, so half is 7.5.
        const float half = p.size * (1.0f + (endSizeFactor - 1.0f) * t) * 0.5f;
        const glm::vec4 color = (startColor + (endColor - startColor) * t) * tint;
        const float r = glm::radians(p.rotation);
        const glm::vec2 ax(std::cos(r) * half, std::sin(r) * half);
        // The sideways axis turned a quarter anticlockwise, which keeps the quad square at any
        // rotation.
        const glm::vec2 ay(-ax.y, ax.x);
        auto world = [&](glm::vec2 local) { return glm::vec3(m * glm::vec4(local, 0.0f, 1.0f)); };
        const std::array<glm::vec3, 4> corners{
            world(p.position - ax - ay), world(p.position - ax + ay), world(p.position + ax + ay),
            world(p.position + ax - ay)};
        context.Quad(texture, corners, uvs, color);
    }
}

// Values are stored as read; the limits are applied where they are used, such as the lifetime
// floor in Emit and the duration test in Simulate.
void UiParticleSystem::LoadFields(FieldReader& reader) {
    Graphic::LoadFields(reader);
    ui_fields::SpritePath(reader, "sprite", sprite_);
    reader.Field("duration", duration);
    reader.Field("loop", loop);
    reader.Field("playOnAwake", playOnAwake);
    reader.Field("burstCount", burstCount);
    reader.Field("rateOverTime", rateOverTime);
    reader.Field("maxParticles", maxParticles);
    reader.Field("lifetime", lifetime);
    reader.Field("speed", speed);
    reader.Field("angle", angle);
    reader.Field("startSize", startSize);
    reader.Field("endSizeFactor", endSizeFactor);
    reader.Field("angularVelocity", angularVelocity);
    reader.Field("gravity", gravity);
    ui_fields::Color(reader, "startColor", startColor);
    ui_fields::Color(reader, "endColor", endColor);
    reader.Field("useUnscaledTime", useUnscaledTime);
}

}  // namespace platform
