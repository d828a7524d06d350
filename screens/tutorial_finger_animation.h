#pragma once
// The tutorial's pointing finger: a hand icon on a view's canvas that fades
// in at a target and out again. The game's own moments steer it to the card
// the tutorial forces and to the pass button; other screens steer every live
// finger through the three class-wide events, so they need no reference to
// one.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "game/game_types.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace platform {
class Image;
class RectTransform;
}  // namespace platform

namespace hearts {

class Card;
class HeartsGame;
class PassCommand;

class TutorialFingerAnimation : public platform::Component {
public:
    static constexpr float fadeDuration = 0.15f;

    // A point of the world, seen through the main camera.
    static platform::Event<const glm::vec3&>& SetFingerToWorldPosition();
    // A canvas position and an offset added to it.
    static platform::Event<const glm::vec2&, const glm::vec2&>& SetFingerToScreenPosition();
    static platform::Event<bool>& SetFingerVisible();

    // Set by the in-game score view when it initialises.
    static platform::RectTransform* PassButtonRectTransform();
    static void SetPassButtonRectTransform(platform::RectTransform* rect);

    void Initialize();
    void Uninitialize();

    void PointAtWorldPosition(const glm::vec3& worldPoint);
    void PointAtCard(Card& card);
    void PointAtScreenPosition(const glm::vec2& position, const glm::vec2& offset);
    void SetFingerIsVisible(bool visible);

    float Alpha() const;
    void SetAlpha(float alpha);
    bool Visible() const { return visible_; }
    glm::vec2 AnchoredPosition() const;
    Card* TargetCard() const { return targetCard_.Get(); }
    const std::optional<TutorialMessageData>& PendingMessage() const { return pendingMessage_; }

    platform::RectTransform* FingerRect() const { return rectTransform_; }
    platform::Image* Icon() const { return icon_; }
    platform::RectTransform* CanvasRect() const { return canvasRectTransform_; }
    std::vector<const char*> MissingReferences() const;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    // The canvas position under a screen point (pixels from the bottom left).
    glm::vec2 ScreenToCanvas(const glm::vec2& screenPoint) const;
    void SetAnchoredPosition(const glm::vec2& position);
    void OnGameInitialized(HeartsGame& game);
    void ListenToHumanHand();
    void OnTutorialMessage(const TutorialMessageData& message);
    void OnPassStateCheck(bool showPass, bool goldenHand, bool pause);
    void OnCardsPassed(const PassCommand& pass);
    void OnPlayStart();
    void OnCardsSelected(const std::vector<Card*>& cards);
    void OnCardDragStarted(Card& card);
    void OnCardDragCanceled(Card& card);

    platform::RectTransform* rectTransform_ = nullptr;
    platform::Image* icon_ = nullptr;
    platform::RectTransform* canvasRectTransform_ = nullptr;
    glm::vec2 offsetFromCards_{0.0f};
    glm::vec2 offsetFromPassButton_{0.0f};

    platform::WeakRef<Card> targetCard_;
    std::optional<std::vector<platform::WeakRef<Card>>> passTutorialCards_;
    std::optional<TutorialMessageData> pendingMessage_;
    bool visible_ = false;
    platform::SubscriptionSet subscriptions_;
    platform::SubscriptionSet handSubscriptions_;
};

}  // namespace hearts
