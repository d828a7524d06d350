#pragma once
// One card on the table. A card never decides where it goes: the container
// that holds it answers where it should rest, through four target callbacks,
// and each frame the card eases toward those targets unless a transition is
// moving it. It also carries the card's looks (suit colour, gold, darkened,
// glow) and forwards touches on it to whoever listens.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/card_data.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/physics.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"

namespace hearts {

class Card;
class CardContainer;
class CardAnimation;
class TouchInputObject;
class MeshRendererAtlasSetter;
class SkinnedMeshRendererAtlasSetter;

// Target placement of a card, in its container's local space.
using GetCardTargetPosition = std::function<glm::vec3(Card&)>;
using GetCardTargetRotation = std::function<glm::quat(Card&)>;
using GetCardTargetColliderCenter = std::function<glm::vec3(Card&)>;
using GetCardTargetColliderSize = std::function<glm::vec3(Card&)>;

class Card : public platform::Component {
public:
    struct GlowStyle {
        glm::vec4 Color{1.0f};
        float PulseSpeed = 1.0f;
        float MinSize = 0.0f;
        float MaxSize = 0.0f;
    };

    using TouchEvent = platform::Event<Card&, const glm::vec3&>;

    static constexpr float width = 1.42875f;
    static constexpr float height = 1.798812f;
    static constexpr float minimumGlowScale = 1.0f;
    static constexpr float glowShrinkSpeed = 1.0f;

    void Initialize(std::shared_ptr<const CardData> cardData);

    // Replaces the four target callbacks.
    void PositionCard(GetCardTargetPosition position, GetCardTargetRotation rotation,
                      GetCardTargetColliderCenter colliderCenter,
                      GetCardTargetColliderSize colliderSize);
    // Rests where the container's own target methods say, as four callbacks
    // onto it would, without making them: every move re-binds every card it
    // carries. Once the container is gone the card keeps its placement.
    void FollowContainer(CardContainer& container);
    bool IsCardInPosition();

    void SetToStatic();
    void SetToAnimated();

    void SetColourSuit();
    void SetColourGold();
    void SetDarkened(bool darkened);

    void EnableGlow(const GlowStyle& style);
    // The glow then shrinks away by itself.
    void DisableGlow() { isGlowing_ = false; }

    void ClearTouchEvents();

    // Puts a card that played a game back as the card factory leaves a new
    // one: out of every container, at the scene root with identity
    // placement, suit-coloured, not darkened, glowing or moving, with no
    // target callbacks and no touch listeners. Its container must have let
    // go of it first (CardContainer::ReleaseCards).
    void ReturnToNewState();

    bool CompareCard(const Card& other) const;
    bool CompareSuit(const Card& other) const;
    bool CompareRank(const Card& other) const;

    const std::shared_ptr<const CardData>& GetCardData() const { return cardData_; }
    const SuitData* Suit() const { return cardData_ ? cardData_->Suit() : nullptr; }
    const RankData* Rank() const { return cardData_ ? cardData_->Rank() : nullptr; }

    CardContainer* CurrentContainer() const { return currentContainer_; }
    void SetCurrentContainer(CardContainer* container) { currentContainer_ = container; }

    CardAnimation* GetCardAnimation() const { return cardAnimation_; }
    TouchInputObject* InputObject() const { return inputObject_; }
    platform::BoxCollider* GetBoxCollider() const { return boxCollider_; }
    MeshRendererAtlasSetter* MeshAtlasSetter() const { return meshRendererAtlasSetter_; }
    SkinnedMeshRendererAtlasSetter* SkinnedMeshAtlasSetter() const {
        return skinnedMeshRendererAtlasSetter_;
    }
    platform::SpriteRenderer* GlowSprite() const { return glowSprite_; }

    float SmoothTime() const { return smoothTime_; }
    void SetSmoothTime(float value) { smoothTime_ = value; }
    float MaxSpeed() const { return maxSpeed_; }
    void SetMaxSpeed(float value) { maxSpeed_ = value; }
    float MoveMultiplier() const { return moveMultiplier_; }
    void SetMoveMultiplier(float value) { moveMultiplier_ = value; }

    TouchEvent& OnTouchObjectUp() { return onTouchObjectUp_; }
    TouchEvent& OnTouchObjectDown() { return onTouchObjectDown_; }
    TouchEvent& OnTouchObjectStay() { return onTouchObjectStay_; }

    const glm::vec3& DefaultColliderSize() const { return defaultColliderSize_; }
    void SetDefaultColliderSize(const glm::vec3& size) { defaultColliderSize_ = size; }
    bool IsTransitioning() const { return isTransitioning_; }
    void SetIsTransitioning(bool value) { isTransitioning_ = value; }
    const std::string& CardID() const { return cardID_; }
    void SetCardID(std::string id) { cardID_ = std::move(id); }
    bool IsGlowing() const { return isGlowing_; }
    const GlowStyle& CurrentGlowStyle() const { return glowStyle_; }
    const glm::vec3& PositionVelocity() const { return positionVelocity_; }

    static constexpr float Width() { return width; }
    static constexpr float Height() { return height; }

    // The suit-coloured material last applied: red, black, gold or bronze.
    const platform::Material* CurrentMaterial() const { return currentMaterial_.get(); }

    // The four targets as callbacks; a card that follows its container
    // answers with callbacks onto it (made on each call, for inspection).
    GetCardTargetPosition CurrentCardTargetPosition() const;
    GetCardTargetRotation CurrentCardTargetRotation() const;
    GetCardTargetColliderCenter CurrentCardTargetColliderCenter() const;
    GetCardTargetColliderSize CurrentCardTargetColliderSize() const;

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    void OnTouchUp(const glm::vec3& point);
    void OnTouchDown(const glm::vec3& point);
    void OnTouchStay(const glm::vec3& point);
    void Glide(float deltaTime);
    glm::vec3 TargetPosition();
    void UpdateGlow(float deltaTime);
    bool IsRedSuit() const;
    void ApplyMaterials(const std::shared_ptr<const platform::Material>& normal,
                        const std::shared_ptr<const platform::Material>& suit);
    void ApplyBack(bool gold);
    const std::shared_ptr<const platform::Material>& DarkenedTwin(
        const platform::Material* material) const;

    std::shared_ptr<const CardData> cardData_;
    CardContainer* currentContainer_ = nullptr;
    CardAnimation* cardAnimation_ = nullptr;
    TouchInputObject* inputObject_ = nullptr;
    platform::BoxCollider* boxCollider_ = nullptr;
    float smoothTime_ = 0.1f;
    float maxSpeed_ = 15.0f;
    float moveMultiplier_ = 1.0f;
    TouchEvent onTouchObjectUp_;
    TouchEvent onTouchObjectDown_;
    TouchEvent onTouchObjectStay_;
    glm::vec3 defaultColliderSize_{1.0f};
    bool isTransitioning_ = false;
    std::string cardID_;
    MeshRendererAtlasSetter* meshRendererAtlasSetter_ = nullptr;
    SkinnedMeshRendererAtlasSetter* skinnedMeshRendererAtlasSetter_ = nullptr;
    std::shared_ptr<const SuitData> heartsData_;
    std::shared_ptr<const SuitData> diamondsData_;
    std::shared_ptr<const platform::Material> normalMaterial_;
    std::shared_ptr<const platform::Material> blackMaterial_;
    std::shared_ptr<const platform::Material> redMaterial_;
    std::shared_ptr<const platform::Material> bronzeMaterial_;
    std::shared_ptr<const platform::Material> goldMaterial_;
    std::shared_ptr<const platform::Material> redDarkenedMaterial_;
    std::shared_ptr<const platform::Material> blackDarkenedMaterial_;
    std::shared_ptr<const platform::Material> bronzeDarkenedMaterial_;
    std::shared_ptr<const platform::Material> goldDarkenedMaterial_;
    std::shared_ptr<const platform::Material> normalDarkenedMaterial_;
    platform::SpriteRenderer* glowSprite_ = nullptr;
    bool isGlowing_ = false;
    GlowStyle glowStyle_;
    std::shared_ptr<const platform::Material> currentMaterial_;
    // The pair the setters were last given: darkening runs over whole hands
    // and the deck at every move, and mostly asks for the look already shown.
    // Only the setters write a card's slots; a new game hands them over again.
    const platform::Material* shownNormal_ = nullptr;
    const platform::Material* shownSuit_ = nullptr;
    bool lookShown_ = false;
    GetCardTargetPosition currentCardTargetPosition_;
    GetCardTargetRotation currentCardTargetRotation_;
    GetCardTargetColliderCenter currentCardTargetColliderCenter_;
    GetCardTargetColliderSize currentCardTargetColliderSize_;
    bool followsContainer_ = false;
    platform::WeakRef<CardContainer> followed_;
    glm::vec3 positionVelocity_{0.0f};
    // The template's glow and collider, as the first Initialize found them.
    bool newStateKnown_ = false;
    glm::vec3 newGlowScale_{1.0f};
    bool newGlowEnabled_ = false;
    glm::vec3 newColliderCenter_{0.0f};
    glm::vec3 colliderCenterVelocity_{0.0f};
    glm::vec3 colliderSizeVelocity_{0.0f};
    platform::Subscription touchUp_;
    platform::Subscription touchDown_;
    platform::Subscription touchStay_;
};

}  // namespace hearts
