#pragma once
// A timed move: the cards leave one after another along shaped paths, turn,
// may play their flip animation, and the move's sounds play at their delays.
// A card that has moved, turned and flipped is released at once and eases
// toward its container's target by itself while the others still move.
#include <memory>
#include <vector>

#include "foundation/audio_manager.h"
#include "platform/core/event.h"
#include "platform/engine/routine.h"
#include "table/card_transition.h"
#include "table/transition_settings.h"

namespace hearts {

class AudioClipTimestampTracker {
public:
    explicit AudioClipTimestampTracker(AudioClipData audioClipData)
        : audioClipData_(std::move(audioClipData)) {}

    const AudioClipData& GetAudioClipData() const { return audioClipData_; }
    bool HasPlayed() const { return hasPlayed_; }
    void SetHasPlayed(bool value) { hasPlayed_ = value; }
    float Timer() const { return timer_; }
    void SetTimer(float value) { timer_ = value; }

private:
    AudioClipData audioClipData_;
    bool hasPlayed_ = false;
    float timer_ = 0.0f;
};

class SmoothTransition final : public CardTransition {
public:
    SmoothTransition(SmoothTransitionSettings settings, TransitionCurves positionCurves,
                     TransitionCurves rotationCurves);

    void Start() override;
    void Update(float deltaTime) override;
    // Stops the move's routines on the destination container first.
    void Cancel() override;

    const SmoothTransitionSettings& Settings() const { return settings_; }
    const TransitionCurves& PositionCurves() const { return positionCurves_; }
    const TransitionCurves& RotationCurves() const { return rotationCurves_; }
    const std::vector<Card*>& MovingCardsFinished() const { return movingCardsFinished_; }
    const std::vector<Card*>& RotatingCardsFinished() const { return rotatingCardsFinished_; }
    const std::vector<Card*>& AnimatingCardsFinished() const { return animatingCardsFinished_; }
    const std::vector<AudioClipTimestampTracker>& AudioTimeStamps() const {
        return audioTimeStamps_;
    }

private:
    using Self = std::shared_ptr<SmoothTransition>;

    // Each takes the transition itself so that it outlives every routine.
    platform::Routine Deal(Self self);
    platform::Routine Move(int index, Self self);
    platform::Routine Rotate(int index, Self self);
    void OnCardFlipAnimationFinished(Card& card);
    void OnCardFlipAnimationOrTransitionFinished(Card& card);
    void PlaySound(AudioClipTimestampTracker& tracker);
    Self SharedSelf();

    SmoothTransitionSettings settings_;
    TransitionCurves positionCurves_;
    TransitionCurves rotationCurves_;
    std::vector<Card*> movingCardsFinished_;
    std::vector<Card*> rotatingCardsFinished_;
    std::vector<Card*> animatingCardsFinished_;
    std::vector<AudioClipTimestampTracker> audioTimeStamps_;
    // One per card while its flip is awaited.
    std::vector<platform::Subscription> flipSubscriptions_;
};

}  // namespace hearts
