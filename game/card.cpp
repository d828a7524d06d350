/*
 * Eases a card toward the placement its container asks for and keeps its looks and touches in
 * order. The target comes either from a followed container or from four stored callbacks, and one
 * replaces the other; Update feeds it to Glide, which shares one set of velocities between both
 * sources. Looks pass through ApplyMaterials, which remembers the last pair of materials handed to
 * the two atlas setters so that repeated requests cost nothing. Initialize has to come first: it
 * records the glow and collider state that ReturnToNewState later restores for another game.
 */
#include "game/card.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "table/card_animation.h"
#include "table/card_atlas_setter.h"
#include "table/card_container.h"
#include "table/touch_input_object.h"

namespace hearts {

// Component references may stay null, so the methods below test them before use. The materials
// need no such test here, being only compared and handed on to the setters.
void Card::LoadFields(platform::FieldReader& reader) {
    reader.Ref("cardAnimation", cardAnimation_);
    reader.Ref("inputObject", inputObject_);
    reader.Ref("boxCollider", boxCollider_);
    reader.Field("smoothTime", smoothTime_);
    reader.Field("maxSpeed", maxSpeed_);
    reader.Field("moveMultiplier", moveMultiplier_);
    reader.Ref("meshRendererAtlasSetter", meshRendererAtlasSetter_);
    reader.Ref("skinnedMeshRendererAtlasSetter", skinnedMeshRendererAtlasSetter_);
    reader.Asset("heartsData", heartsData_);
    reader.Asset("diamondsData", diamondsData_);
    reader.Asset("normalMaterial", normalMaterial_);
    reader.Asset("blackMaterial", blackMaterial_);
    reader.Asset("redMaterial", redMaterial_);
    reader.Asset("bronzeMaterial", bronzeMaterial_);
    reader.Asset("goldMaterial", goldMaterial_);
    reader.Asset("redDarkenedMaterial", redDarkenedMaterial_);
    reader.Asset("blackDarkenedMaterial", blackDarkenedMaterial_);
    reader.Asset("bronzeDarkenedMaterial", bronzeDarkenedMaterial_);
    reader.Asset("goldDarkenedMaterial", goldDarkenedMaterial_);
    reader.Asset("normalDarkenedMaterial", normalDarkenedMaterial_);
    reader.Ref("glowSprite", glowSprite_);
}

void Card::Initialize(std::shared_ptr<const CardData> cardData) {
    // Recorded on the first call alone, before a glow or a glide can have changed the sprite or
    // the collider; a later call must not take a used card's state for the new one.
    if (!newStateKnown_) {
        newStateKnown_ = true;
        if (glowSprite_ != nullptr) {
            newGlowScale_ = glowSprite_->GetTransform().LocalScale();
            newGlowEnabled_ = glowSprite_->Enabled();
        }
        if (boxCollider_ != nullptr) {
            newColliderCenter_ = boxCollider_->Center();
        }
    }
    cardData_ = std::move(cardData);
    // Reads the member, because the parameter is empty after the move above.
    cardID_ = cardData_ ? cardData_->ID() : std::string();
    if (inputObject_ != nullptr) {
        // Keyed by this card's handlers, so a second Initialize adds nothing.
        touchUp_ = inputObject_->OnUp().Add(this, &Card::OnTouchUp);
        touchDown_ = inputObject_->OnDown().Add(this, &Card::OnTouchDown);
        touchStay_ = inputObject_->OnStay().Add(this, &Card::OnTouchStay);
    }
    if (cardAnimation_ != nullptr) {
        cardAnimation_->Initialize(this);
    }
    if (meshRendererAtlasSetter_ != nullptr) {
        meshRendererAtlasSetter_->Initialize(cardData_);
    }
    if (skinnedMeshRendererAtlasSetter_ != nullptr) {
        skinnedMeshRendererAtlasSetter_->Initialize(cardData_);
    }
    SetToStatic();
    // Forgets the remembered pair, so the next ApplyMaterials reaches the setters even if it is
    // given the same two materials.
    lookShown_ = false;
    SetColourSuit();
    if (boxCollider_ != nullptr) {
        // Unlike the centre, the size is read on every call, so the collider should be at its rest
        // size by then. ReturnToNewState puts this size back.
        defaultColliderSize_ = boxCollider_->Size();
    }
}

// Ends any following and takes over with the given callbacks. Each may be empty, and Glide then
// leaves that property as it is. The velocities are kept, so a card retargeted in mid-glide
// carries its speed into the new course.
void Card::PositionCard(GetCardTargetPosition position, GetCardTargetRotation rotation,
                        GetCardTargetColliderCenter colliderCenter,
                        GetCardTargetColliderSize colliderSize) {
    followsContainer_ = false;
    followed_.Reset();
    currentCardTargetPosition_ = std::move(position);
    currentCardTargetRotation_ = std::move(rotation);
    currentCardTargetColliderCenter_ = std::move(colliderCenter);
    currentCardTargetColliderSize_ = std::move(colliderSize);
}

void Card::FollowContainer(CardContainer& container) {
    // Every move re-binds the whole hand it took a card from.
    if (followsContainer_) {
        if (followed_.Get() == &container) {
            return;
        }
    } else {
        // A card that follows a container holds no callbacks of its own
        // (PositionCard gives them and stops the following), so only a card
        // that had some lets them go.
        currentCardTargetPosition_ = nullptr;
        currentCardTargetRotation_ = nullptr;
        currentCardTargetColliderCenter_ = nullptr;
        currentCardTargetColliderSize_ = nullptr;
        followsContainer_ = true;
    }
    followed_ = platform::WeakRef<CardContainer>(&container);
}

// While the card follows, the callback holds its own weak reference to the container and not the
// card, so it stays bound to the container followed at the time of this call. With that container
// gone it answers the card's present position, which means no movement. Otherwise this is a copy
// of the stored callback and may be empty.
GetCardTargetPosition Card::CurrentCardTargetPosition() const {
    if (!followsContainer_) {
        return currentCardTargetPosition_;
    }
    return [self = followed_](Card& c) {
        return self ? self->GetTargetCardPosition(c) : c.GetTransform().LocalPosition();
    };
}

GetCardTargetRotation Card::CurrentCardTargetRotation() const {
    if (!followsContainer_) {
        return currentCardTargetRotation_;
    }
    return [self = followed_](Card& c) {
        return self ? self->GetTargetCardRotation(c) : c.GetTransform().LocalRotation();
    };
}

GetCardTargetColliderCenter Card::CurrentCardTargetColliderCenter() const {
    if (!followsContainer_) {
        return currentCardTargetColliderCenter_;
    }
    return [self = followed_](Card& c) {
        if (self) {
            return self->GetTargetCardColliderCenter(c);
        }
        return c.GetBoxCollider() != nullptr ? c.GetBoxCollider()->Center() : glm::vec3(0.0f);
    };
}

GetCardTargetColliderSize Card::CurrentCardTargetColliderSize() const {
    if (!followsContainer_) {
        return currentCardTargetColliderSize_;
    }
    return [self = followed_](Card& c) {
        if (self) {
            return self->GetTargetCardColliderSize(c);
        }
        return c.GetBoxCollider() != nullptr ? c.GetBoxCollider()->Size() : glm::vec3(1.0f);
    };
}

// Makes the same choice of source as Glide. Without a container or callback the target is the
// card's own position, so IsCardInPosition then answers true.
glm::vec3 Card::TargetPosition() {
    if (followsContainer_) {
        CardContainer* container = followed_.Get();
        return container != nullptr ? container->GetTargetCardPosition(*this)
                                    : GetTransform().LocalPosition();
    }
    return currentCardTargetPosition_ ? currentCardTargetPosition_(*this)
                                      : GetTransform().LocalPosition();
}

// Looks at position alone; rotation and collider may still differ. The tolerance is there because
// easing closes in on the target gradually: 0.0005 away counts as arrived, 0.002 does not.
bool Card::IsCardInPosition() {
    const glm::vec3 current = GetTransform().LocalPosition();
    return platform::Distance(current, TargetPosition()) <= 0.001f;
}

// During a transition the glide is skipped but its targets and velocities stay, so easing resumes
// from wherever the transition left the card. The multiplier stretches time for the glide only: at
// 2, a 0.016 s frame eases like 0.032 s, while the glow keeps normal time.
void Card::Update(float deltaTime) {
    if (!isTransitioning_) {
        Glide(deltaTime * moveMultiplier_);
    }
    UpdateGlow(deltaTime);
}

// Both branches do the same motion; the first asks the container directly, without going through
// function objects. Position and collider are eased, with the velocity members carrying their
// speed from frame to frame, while rotation is set to its target at once.
void Card::Glide(float deltaTime) {
    platform::Transform& t = GetTransform();
    if (followsContainer_) {
        // A card whose container is gone keeps its placement.
        CardContainer* container = followed_.Get();
        if (container == nullptr) {
            return;
        }
        t.SetLocalPosition(
            platform::SmoothDamp(t.LocalPosition(), container->GetTargetCardPosition(*this),
                                 positionVelocity_, smoothTime_, deltaTime, maxSpeed_));
        t.SetLocalRotation(container->GetTargetCardRotation(*this));
        if (boxCollider_ != nullptr) {
            boxCollider_->SetCenter(platform::SmoothDamp(
                boxCollider_->Center(), container->GetTargetCardColliderCenter(*this),
                colliderCenterVelocity_, smoothTime_, deltaTime, maxSpeed_));
            boxCollider_->SetSize(platform::SmoothDamp(
                boxCollider_->Size(), container->GetTargetCardColliderSize(*this),
                colliderSizeVelocity_, smoothTime_, deltaTime, maxSpeed_));
        }
        return;
    }
    if (currentCardTargetPosition_) {
        const glm::vec3 target = currentCardTargetPosition_(*this);
        t.SetLocalPosition(platform::SmoothDamp(t.LocalPosition(), target, positionVelocity_,
                                                smoothTime_, deltaTime, maxSpeed_));
    }
    if (currentCardTargetRotation_) {
        t.SetLocalRotation(currentCardTargetRotation_(*this));
    }
    // Position and rotation are already done by now, so a card without a collider still moves.
    if (boxCollider_ == nullptr) {
        return;
    }
    if (currentCardTargetColliderCenter_) {
        const glm::vec3 target = currentCardTargetColliderCenter_(*this);
        boxCollider_->SetCenter(platform::SmoothDamp(boxCollider_->Center(), target,
                                                     colliderCenterVelocity_, smoothTime_,
                                                     deltaTime, maxSpeed_));
    }
    if (currentCardTargetColliderSize_) {
        const glm::vec3 target = currentCardTargetColliderSize_(*this);
        boxCollider_->SetSize(platform::SmoothDamp(boxCollider_->Size(), target,
                                                   colliderSizeVelocity_, smoothTime_, deltaTime,
                                                   maxSpeed_));
    }
}

void Card::UpdateGlow(float deltaTime) {
    if (glowSprite_ == nullptr) {
        return;
    }
    platform::Transform& glow = glowSprite_->GetTransform();
    if (isGlowing_) {
        // The pulse runs between 0 and 1 and repeats every 2 / PulseSpeed seconds. With PulseSpeed
        // 1, MinSize 0.25 and MaxSize 0.75, the scale is 1.5 at time 0, 1.75 at 0.5 s and 1.25 at
        // 1.5 s. The phase comes from the game clock and not from when the glow began, so cards of
        // equal PulseSpeed beat together.
        const float pulse = 0.5f + 0.5f * std::sin(platform::kPi * glowStyle_.PulseSpeed *
                                                   platform::Time::GameTime());
        const float scale = minimumGlowScale + glowStyle_.MinSize +
                            (glowStyle_.MaxSize - glowStyle_.MinSize) * pulse;
        glow.SetLocalScale(glm::vec3(scale));
    } else if (glowSprite_->Enabled()) {
        // After DisableGlow the sprite shrinks at a steady rate: from 1.75 it needs 0.75 s to
        // reach the minimum of 1, where it is switched off and this branch stops running. Reading
        // x is enough, as the pulse scales all axes alike.
        const float scale = glow.LocalScale().x - glowShrinkSpeed * deltaTime;
        glow.SetLocalScale(glm::vec3(scale));
        if (scale <= minimumGlowScale) {
            glowSprite_->SetEnabled(false);
        }
    }
}

// The size is left to the next UpdateGlow. Calling this on a card that already glows just swaps
// the style.
void Card::EnableGlow(const GlowStyle& style) {
    isGlowing_ = true;
    glowStyle_ = style;
    if (glowSprite_ != nullptr) {
        glowSprite_->SetColor(style.Color);
        glowSprite_->SetEnabled(true);
    }
}

// The two renderers are swapped as whole objects. Both are given the same materials and back
// whichever is showing, so a swap does not change the card's look.
void Card::SetToStatic() {
    if (meshRendererAtlasSetter_ != nullptr) {
        meshRendererAtlasSetter_->GetGameObject().SetActive(true);
    }
    if (skinnedMeshRendererAtlasSetter_ != nullptr) {
        skinnedMeshRendererAtlasSetter_->GetGameObject().SetActive(false);
    }
}

void Card::SetToAnimated() {
    if (skinnedMeshRendererAtlasSetter_ != nullptr) {
        skinnedMeshRendererAtlasSetter_->GetGameObject().SetActive(true);
    }
    if (meshRendererAtlasSetter_ != nullptr) {
        meshRendererAtlasSetter_->GetGameObject().SetActive(false);
    }
}

bool Card::IsRedSuit() const {
    const SuitData* suit = Suit();
    // Suits are compared by address, so the card data must refer to the same suit objects as these
    // fields. The null test keeps a card without a suit from matching a field that was never
    // filled; it counts as black.
    return suit != nullptr && (suit == heartsData_.get() || suit == diamondsData_.get());
}

void Card::ApplyMaterials(const std::shared_ptr<const platform::Material>& normal,
                          const std::shared_ptr<const platform::Material>& suit) {
    // The flag tells "nothing shown yet" from a pair of null materials. The remembered pointers
    // are only compared, never followed.
    if (lookShown_ && normal.get() == shownNormal_ && suit.get() == shownSuit_) {
        return;
    }
    if (meshRendererAtlasSetter_ != nullptr) {
        meshRendererAtlasSetter_->SetColourMaterial(normal, suit);
    }
    if (skinnedMeshRendererAtlasSetter_ != nullptr) {
        skinnedMeshRendererAtlasSetter_->SetColourMaterial(normal, suit);
    }
    shownNormal_ = normal.get();
    shownSuit_ = suit.get();
    lookShown_ = true;
}

void Card::ApplyBack(bool gold) {
    // The casts bring both setters to their common base so one loop can serve them.
    for (CardAtlasSetter* setter :
         {static_cast<CardAtlasSetter*>(meshRendererAtlasSetter_),
          static_cast<CardAtlasSetter*>(skinnedMeshRendererAtlasSetter_)}) {
        if (setter == nullptr) {
            continue;
        }
        if (gold) {
            setter->SetUVOffsetGold();
        } else {
            setter->SetUVOffsetNormal();
        }
    }
}

void Card::SetColourSuit() {
    // A card that has no look yet must get one, even when no suit material
    // was authored (two null materials would otherwise read as "already set").
    if (currentMaterial_ &&
        (currentMaterial_ == redMaterial_ || currentMaterial_ == blackMaterial_)) {
        return;
    }
    const auto& suitMaterial = IsRedSuit() ? redMaterial_ : blackMaterial_;
    ApplyMaterials(normalMaterial_, suitMaterial);
    currentMaterial_ = suitMaterial;
    ApplyBack(false);
}

// The gold counterpart of SetColourSuit, with the same early return: red suits take the gold
// material, the others bronze, and the back changes too.
void Card::SetColourGold() {
    if (currentMaterial_ &&
        (currentMaterial_ == goldMaterial_ || currentMaterial_ == bronzeMaterial_)) {
        return;
    }
    const auto& suitMaterial = IsRedSuit() ? goldMaterial_ : bronzeMaterial_;
    ApplyMaterials(normalMaterial_, suitMaterial);
    currentMaterial_ = suitMaterial;
    ApplyBack(true);
}

const std::shared_ptr<const platform::Material>& Card::DarkenedTwin(
    const platform::Material* material) const {
    // Static because a reference is returned; a local null pointer would be gone by the time the
    // caller reads it.
    static const std::shared_ptr<const platform::Material> kNone;
    if (material == redMaterial_.get()) {
        return redDarkenedMaterial_;
    }
    if (material == blackMaterial_.get()) {
        return blackDarkenedMaterial_;
    }
    if (material == goldMaterial_.get()) {
        return goldDarkenedMaterial_;
    }
    if (material == bronzeMaterial_.get()) {
        return bronzeDarkenedMaterial_;
    }
    return kNone;
}

// currentMaterial_ keeps the undarkened material throughout, so darkening twice looks up the same
// twin and lightening finds its way back. A card that has no suit material yet is left alone.
void Card::SetDarkened(bool darkened) {
    if (!currentMaterial_) {
        return;
    }
    if (darkened) {
        ApplyMaterials(normalDarkenedMaterial_, DarkenedTwin(currentMaterial_.get()));
    } else {
        ApplyMaterials(normalMaterial_, currentMaterial_);
    }
}

// Drops only those who listen to this card. The card's own subscriptions to the input object
// remain, so later listeners are still served.
void Card::ClearTouchEvents() {
    onTouchObjectUp_.Clear();
    onTouchObjectDown_.Clear();
    onTouchObjectStay_.Clear();
}

void Card::ReturnToNewState() {
    // Movement is stopped before anything is reset, so the placement set below has the last word.
    // Routines are stopped on each component of the object, since one of the others could be
    // running them too.
    for (const auto& component : GetGameObject().Components()) {
        component->StopAllRoutines();
    }
    if (cardAnimation_ != nullptr) {
        cardAnimation_->CancelAnimation();
    }
    ClearTouchEvents();
    // This only forgets the container; it does not take the card out of the container's own list.
    currentContainer_ = nullptr;
    isTransitioning_ = false;
    PositionCard({}, {}, {}, {});
    // Leftover speed would otherwise push the card off course at the start of its next glide.
    positionVelocity_ = glm::vec3(0.0f);
    colliderCenterVelocity_ = glm::vec3(0.0f);
    colliderSizeVelocity_ = glm::vec3(0.0f);

    isGlowing_ = false;
    glowStyle_ = GlowStyle{};
    if (glowSprite_ != nullptr) {
        // Restored at once, without the shrinking that DisableGlow leads to.
        glowSprite_->GetTransform().SetLocalScale(newGlowScale_);
        glowSprite_->SetEnabled(newGlowEnabled_);
    }
    if (boxCollider_ != nullptr) {
        boxCollider_->SetCenter(newColliderCenter_);
        boxCollider_->SetSize(defaultColliderSize_);
    }
    // Darkened or gold, a card gets its plain suit look again.
    currentMaterial_.reset();
    lookShown_ = false;
    SetColourSuit();
    SetToStatic();

    GetGameObject().SetActive(true);
    platform::Transform& t = GetTransform();
    // The parent goes first, so that the local placement written next counts from the scene root.
    t.SetParent(nullptr, false);
    t.SetLocalPosition(glm::vec3(0.0f));
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
}

// Passes the card along with the point, so one handler can listen to many cards and still tell
// which was touched.
void Card::OnTouchUp(const glm::vec3& point) {
    onTouchObjectUp_.Invoke(*this, point);
}

void Card::OnTouchDown(const glm::vec3& point) {
    onTouchObjectDown_.Invoke(*this, point);
}

void Card::OnTouchStay(const glm::vec3& point) {
    onTouchObjectStay_.Invoke(*this, point);
}

// A card without data equals no other card, not even another one without data.
bool Card::CompareCard(const Card& other) const {
    return cardData_ && other.cardData_ && cardData_->CompareCard(*other.cardData_);
}

bool Card::CompareSuit(const Card& other) const {
    // Compared by address; the null test keeps two cards without a suit from counting as the same
    // suit. CompareRank works the same way.
    return Suit() != nullptr && Suit() == other.Suit();
}

bool Card::CompareRank(const Card& other) const {
    return Rank() != nullptr && Rank() == other.Rank();
}

}  // namespace hearts
