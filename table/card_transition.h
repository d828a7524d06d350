#pragma once
// One move of a batch of cards into a destination container. The container
// initialises and starts it when it takes the cards in, then advances it
// once per frame until it reports complete. While a transition holds a card
// the card's own easing is paused and the transition places it directly.
//
// Transitions are shared objects (make them with std::make_shared): their
// routines run on the destination container and keep the transition alive
// for as long as they run.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/object.h"
#include "table/transition_settings.h"

namespace hearts {

class Card;
class CardContainer;

class CardTransition : public std::enable_shared_from_this<CardTransition> {
public:
    CardTransition() = default;
    virtual ~CardTransition() = default;
    CardTransition(const CardTransition&) = delete;
    CardTransition& operator=(const CardTransition&) = delete;

    virtual void Start() {}
    virtual void Update(float deltaTime) { (void)deltaTime; }
    // Puts every card on its final place and rotation, whatever its phase.
    virtual void Cancel();
    // Whether Start puts every card on its final local place and rotation:
    // the container then skips keeping their world poses as they change
    // parent.
    virtual bool PlacesCardsAtStart() const { return false; }

    // A transition serves one move: its lists only grow.
    void Initialize(CardContainer* from, CardContainer* to, const std::vector<Card*>& cards);
    bool IsComplete() const { return isComplete_; }
    void Complete() { isComplete_ = true; }

    void MoveCard(int index, float moveTime, const TransitionCurves& curves);
    void RotateCard(int index, const SmoothTransitionSettings& settings,
                    const TransitionCurves& curves);

    CardContainer* From() const { return from_.Get(); }
    CardContainer* To() const { return to_.Get(); }
    const std::vector<Card*>& Cards() const { return cards_; }
    const std::vector<glm::vec3>& OrigPositions() const { return origPositions_; }
    const std::vector<glm::vec3>& FinalPositions() const { return finalPositions_; }
    const std::vector<float>& MoveTimers() const { return moveTimers_; }
    const std::vector<glm::quat>& OrigRotations() const { return origRotations_; }
    const std::vector<glm::quat>& FinalRotations() const { return finalRotations_; }
    const std::vector<float>& RotationTimers() const { return rotationTimers_; }

protected:
    friend class TransitionFactory;
    int IndexOf(const Card* card) const;
    // Back to how a new one starts, keeping the lists' room: the factory
    // hands out its snaps again once nobody holds them.
    void Recycle();

    platform::WeakRef<CardContainer> from_;
    platform::WeakRef<CardContainer> to_;
    std::vector<Card*> cards_;
    std::vector<glm::vec3> origPositions_;
    std::vector<glm::vec3> finalPositions_;
    std::vector<float> moveTimers_;
    std::vector<glm::quat> origRotations_;
    std::vector<glm::quat> finalRotations_;
    std::vector<float> rotationTimers_;
    bool isComplete_ = false;
    // A move that eases its cards needs where each started and its timers;
    // one that places them at once keeps only the final poses.
    bool notesStartingPoses_ = true;
};

// Every card on its place the moment the move starts. Its cards change
// parent without keeping their world poses where the container allows (see
// PlacesCardsAtStart), so it notes no starting poses: only the final ones,
// and its lists of starting poses and timers stay empty.
class SnapTransition final : public CardTransition {
public:
    SnapTransition() { notesStartingPoses_ = false; }
    void Start() override { Cancel(); }
    bool PlacesCardsAtStart() const override { return true; }
};

}  // namespace hearts
