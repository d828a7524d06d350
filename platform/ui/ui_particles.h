#pragma once
// A small particle effect on a canvas: sprites emitted from the element's
// pivot in a burst at the start of each cycle and at a steady rate while it
// plays, each flying, turning, growing or shrinking and changing colour over
// its life. Draws come from the global random generator, so seeded runs
// repeat exactly.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_sprite.h"

namespace platform {

class UiParticleSystem : public Graphic {
public:
    // Particles catch no touches unless asked to.
    UiParticleSystem() { raycastTarget_ = false; }

    struct Particle {
        glm::vec2 position{0.0f};  // in the element's space, from its pivot
        glm::vec2 velocity{0.0f};
        float rotation = 0;  // degrees
        float angularVelocity = 0;
        float size = 0;
        float age = 0;
        float lifetime = 1;
    };

    // Seconds per cycle; with loop, cycles repeat until Stop.
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    // Emitted at the start of each cycle, and per second while it plays.
    int burstCount = 10;
    float rateOverTime = 0.0f;
    int maxParticles = 100;
    glm::vec2 lifetime{1.0f, 1.0f};   // min, max seconds
    glm::vec2 speed{100.0f, 200.0f};  // canvas units per second
    glm::vec2 angle{0.0f, 360.0f};    // direction of flight in degrees, 0 = right, 90 = up
    glm::vec2 startSize{20.0f, 20.0f};
    float endSizeFactor = 1.0f;             // size at the end of life, times the start size
    glm::vec2 angularVelocity{0.0f, 0.0f};  // degrees per second
    glm::vec2 gravity{0.0f, 0.0f};          // canvas units per second squared
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool useUnscaledTime = false;

    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

    // Starts a cycle (with its burst).
    void Play();
    // Stops emitting; live particles finish unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }

    // Advances by dt seconds (Update does this with the frame time).
    void Simulate(float dt);

    void Draw(UiDrawContext& context) override;

    // Graphic's fields, the public fields above under their names (ranges as
    // [min, max]), and "sprite": sprite path.
    void LoadFields(FieldReader& reader) override;

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    std::shared_ptr<const Sprite> sprite_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
};

}  // namespace platform
