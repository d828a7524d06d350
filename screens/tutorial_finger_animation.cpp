/*
 * Moves a finger icon over a canvas and fades it in and out. Orders come from three static events
 * that other code may raise, and from the running game and the human player's hand. Handlers only
 * set the position and the visible_ flag, and Update then moves the icon's alpha towards that
 * flag. Two memories give a card selection its meaning: targetCard_ for a forced play and
 * passTutorialCards_ for a forced pass. Initialize makes the subscriptions and Uninitialize drops
 * them, with the hand's kept in a set of their own because they are renewed for each game.
 */
#include "screens/tutorial_finger_animation.h"

#include <algorithm>

#include "foundation/game_instance_manager.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect_transform.h"
#include "screens/tutorial_support.h"

namespace hearts {
namespace {

// One rectangle shared by all fingers, created on first use. The reference is weak and does not
// keep the button alive, so a reader has to test the result of Get for null.
platform::WeakRef<platform::RectTransform>& PassButtonRect() {
    static platform::WeakRef<platform::RectTransform> rect;
    return rect;
}

}  // namespace

// The event lives inside the function, so it is built on the first call and is ready whichever
// side comes first, the listener or the raiser. All fingers share it.
platform::Event<const glm::vec3&>& TutorialFingerAnimation::SetFingerToWorldPosition() {
    static platform::Event<const glm::vec3&> event;
    return event;
}

platform::Event<const glm::vec2&, const glm::vec2&>&
TutorialFingerAnimation::SetFingerToScreenPosition() {
    static platform::Event<const glm::vec2&, const glm::vec2&> event;
    return event;
}

platform::Event<bool>& TutorialFingerAnimation::SetFingerVisible() {
    static platform::Event<bool> event;
    return event;
}

platform::RectTransform* TutorialFingerAnimation::PassButtonRectTransform() {
    return PassButtonRect().Get();
}

// The latest call wins, for every finger at once.
void TutorialFingerAnimation::SetPassButtonRectTransform(platform::RectTransform* rect) {
    PassButtonRect() = rect;
}

// These keys must match the template's field names. The offsets may be left out and then stay
// zero, which is why MissingReferences does not ask for them.
void TutorialFingerAnimation::LoadFields(platform::FieldReader& reader) {
    reader.Ref("rectTransform", rectTransform_);
    reader.Ref("icon", icon_);
    reader.Ref("canvasRectTransform", canvasRectTransform_);
    reader.Field("offsetFromCards", offsetFromCards_);
    reader.Field("offsetFromPassButton", offsetFromPassButton_);
}

// A missing reference does not stop the finger, since each use tests for null. Without the icon
// the alpha reads 0, without its rectangle the position cannot change, and without the canvas each
// screen point maps to the centre.
std::vector<const char*> TutorialFingerAnimation::MissingReferences() const {
    std::vector<const char*> missing;
    if (rectTransform_ == nullptr) {
        missing.push_back("rectTransform");
    }
    if (icon_ == nullptr) {
        missing.push_back("icon");
    }
    if (canvasRectTransform_ == nullptr) {
        missing.push_back("canvasRectTransform");
    }
    return missing;
}

void TutorialFingerAnimation::Initialize() {
    // Clearing first keeps a second Initialize from subscribing twice, which would run each
    // handler twice per event.
    subscriptions_.Clear();
    subscriptions_ +=
        SetFingerToWorldPosition().Add(this, &TutorialFingerAnimation::PointAtWorldPosition);
    subscriptions_ +=
        SetFingerToScreenPosition().Add(this, &TutorialFingerAnimation::PointAtScreenPosition);
    subscriptions_ += SetFingerVisible().Add(this, &TutorialFingerAnimation::SetFingerIsVisible);
    // Without a game manager the finger still obeys the three static events above.
    if (auto* games = GameInstanceManager::Instance()) {
        GameEvents& events = games->GetGameEvents();
        subscriptions_ +=
            events.OnTutorialMessage.Add(this, &TutorialFingerAnimation::OnTutorialMessage);
        subscriptions_ +=
            events.OnPassStateCheck.Add(this, &TutorialFingerAnimation::OnPassStateCheck);
        subscriptions_ += events.OnCardsPassed.Add(this, &TutorialFingerAnimation::OnCardsPassed);
        subscriptions_ += events.OnPlayStart.Add(this, &TutorialFingerAnimation::OnPlayStart);
        subscriptions_ +=
            events.OnGameInitialized.Add(this, &TutorialFingerAnimation::OnGameInitialized);
    }
    // A view made while a game already runs would otherwise miss its hand.
    if (tutorial::RunningGame() != nullptr) {
        ListenToHumanHand();
    }
}

// Both sets go, so neither the game nor the hand calls this view afterwards, and the cards it was
// following are forgotten.
void TutorialFingerAnimation::Uninitialize() {
    subscriptions_.Clear();
    handSubscriptions_.Clear();
    targetCard_.Reset();
    passTutorialCards_.reset();
}

void TutorialFingerAnimation::Update(float deltaTime) {
    // The share of a full fade that this frame covers. A frame of 0.03 s over a fadeDuration of
    // 0.15 s gives 0.2, so a fade from 0 to 1 takes five such frames.
    const float step = deltaTime / fadeDuration;
    const float alpha = Alpha();
    if (visible_ && alpha < 1.0f) {
        // The clamp stops the fade exactly at its end: 0.9 plus a step of 0.2 gives 1.0 and not
        // 1.1, and the branch is then skipped on later frames.
        SetAlpha(std::min(1.0f, alpha + step));
    } else if (!visible_ && alpha > 0.0f) {
        SetAlpha(std::max(0.0f, alpha - step));
    }
}

float TutorialFingerAnimation::Alpha() const {
    return icon_ != nullptr ? icon_->Alpha() : 0.0f;
}

void TutorialFingerAnimation::SetAlpha(float alpha) {
    if (icon_ != nullptr) {
        icon_->SetAlpha(alpha);
    }
}

glm::vec2 TutorialFingerAnimation::AnchoredPosition() const {
    return rectTransform_ != nullptr ? rectTransform_->AnchoredPosition() : glm::vec2(0.0f);
}

void TutorialFingerAnimation::SetAnchoredPosition(const glm::vec2& position) {
    if (rectTransform_ != nullptr) {
        rectTransform_->SetAnchoredPosition(position);
    }
}

// Scales the point from screen size to canvas size, then moves the origin from the bottom left to
// the centre. On a 1000 by 500 screen with a 2000 by 1000 canvas, the point (750, 250) becomes
// (1500, 500) and then (500, 0).
glm::vec2 TutorialFingerAnimation::ScreenToCanvas(const glm::vec2& screenPoint) const {
    // A screen size of 0 is raised to 1, so the division below cannot divide by zero.
    const glm::vec2 screen(static_cast<float>(std::max(1, platform::Application::ScreenWidth())),
                           static_cast<float>(std::max(1, platform::Application::ScreenHeight())));
    const glm::vec2 canvas =
        canvasRectTransform_ != nullptr ? canvasRectTransform_->Size() : glm::vec2(0.0f);
    return screenPoint / screen * canvas - canvas * 0.5f;
}

void TutorialFingerAnimation::PointAtWorldPosition(const glm::vec3& worldPoint) {
    // Set before the camera is looked up, so without a main camera the finger still fades in, at
    // the place where it already stands.
    visible_ = true;
    platform::Camera* camera = platform::Camera::Main();
    if (camera == nullptr) {
        return;
    }
    const glm::vec3 screen = camera->WorldToScreenPoint(worldPoint);
    SetAnchoredPosition(ScreenToCanvas(glm::vec2(screen)));
}

// Remembers the card so that selecting or dragging it can hide the finger later. The offset is
// added after the projection, in canvas units, so its size does not depend on the card's distance
// from the camera: (100, -200) with an offset of (0, 40) ends at (100, -160).
void TutorialFingerAnimation::PointAtCard(Card& card) {
    targetCard_ = &card;
    PointAtWorldPosition(card.GetTransform().Position());
    SetAnchoredPosition(AnchoredPosition() + offsetFromCards_);
}

// The position is already in canvas units despite the name. A caller that holds pixels converts
// them with ScreenToCanvas first, as OnCardsSelected does.
void TutorialFingerAnimation::PointAtScreenPosition(const glm::vec2& position,
                                                    const glm::vec2& offset) {
    visible_ = true;
    SetAnchoredPosition(position + offset);
}

// Only the flag changes here. Update does the fading over the following frames.
void TutorialFingerAnimation::SetFingerIsVisible(bool visible) {
    visible_ = visible;
}

// ---- the game's moments ----

void TutorialFingerAnimation::OnGameInitialized(HeartsGame& /*game*/) {
    ListenToHumanHand();
}

void TutorialFingerAnimation::ListenToHumanHand() {
    // Drops the previous hand before looking for the new one, so a finger never listens to two
    // hands. If there is no hand yet, it listens to none until the next OnGameInitialized.
    handSubscriptions_.Clear();
    Hand* hand = tutorial::HumanHand();
    if (hand == nullptr) {
        return;
    }
    handSubscriptions_ +=
        hand->OnCardsSelected().Add(this, &TutorialFingerAnimation::OnCardsSelected);
    handSubscriptions_ +=
        hand->OnCardDragStarted().Add(this, &TutorialFingerAnimation::OnCardDragStarted);
    handSubscriptions_ +=
        hand->OnCardDragCanceled().Add(this, &TutorialFingerAnimation::OnCardDragCanceled);
}

void TutorialFingerAnimation::OnTutorialMessage(const TutorialMessageData& message) {
    // Only stored here; OnPlayStart reads it when play begins. It stays until another message
    // replaces it.
    pendingMessage_ = message;
}

void TutorialFingerAnimation::OnPassStateCheck(bool showPass, bool /*goldenHand*/, bool /*pause*/) {
    if (!showPass) {
        return;
    }
    // Cleared before the checks below, so an early return cannot leave the cards of an earlier
    // pass behind.
    passTutorialCards_.reset();
    HeartsGame* game = tutorial::RunningGame();
    Hand* hand = tutorial::HumanHand();
    if (game == nullptr || game->Rules() == nullptr || hand == nullptr) {
        return;
    }
    // When the rules force no cards, passTutorialCards_ stays unset and the selection and pass
    // handlers treat this as an ordinary pass.
    if (auto forced = game->Rules()->GetForcedCardsToPass(hand->Cards(), tutorial::humanSeat)) {
        passTutorialCards_.emplace(forced->begin(), forced->end());
    }
}

void TutorialFingerAnimation::OnCardsPassed(const PassCommand& /*pass*/) {
    // Hides the finger only if a forced pass was under way, so an ordinary pass does not hide a
    // finger that something else has shown.
    if (passTutorialCards_) {
        passTutorialCards_.reset();
        SetFingerIsVisible(false);
    }
}

void TutorialFingerAnimation::OnPlayStart() {
    HeartsGame* game = tutorial::RunningGame();
    // The finger points only when the last message asks for it and the human seat is to play. The
    // order matters: pendingMessage_ and game are tested before they are dereferenced.
    if (!pendingMessage_ || !pendingMessage_->ShowTutorialFinger || game == nullptr ||
        game->CurrentPlayerIndex() != tutorial::humanSeat || game->Rules() == nullptr) {
        return;
    }
    Hand* hand = tutorial::HumanHand();
    if (hand == nullptr) {
        return;
    }
    if (Card* forced = game->Rules()->GetForcedCardToPlay(hand->Cards(), tutorial::humanSeat)) {
        PointAtCard(*forced);
    }
}

void TutorialFingerAnimation::OnCardsSelected(const std::vector<Card*>& cards) {
    // Once the forced card is the first one selected, the finger has done its work. Forgetting the
    // target also keeps a later drag cancel of that card from bringing the finger back.
    if (Card* target = targetCard_.Get();
        target != nullptr && !cards.empty() && cards.front() == target) {
        SetFingerIsVisible(false);
        targetCard_.Reset();
    }
    if (!passTutorialCards_) {
        return;
    }
    // Counts are compared here, not cards. With three forced cards, selecting one or two keeps the
    // finger hidden, the third sends it to the pass button, and taking one back hides it again.
    if (cards.size() == passTutorialCards_->size()) {
        // The pass button's own rectangle, seen on this canvas: its anchors
        // need not be those of the finger.
        if (platform::RectTransform* button = PassButtonRectTransform()) {
            PointAtScreenPosition(ScreenToCanvas(button->ScreenRect().Center()),
                                  offsetFromPassButton_);
        }
    } else {
        SetFingerIsVisible(false);
    }
}

// Hides the finger but keeps targetCard_, so that OnCardDragCanceled can recognise the same card
// and show the finger again at its unchanged position.
void TutorialFingerAnimation::OnCardDragStarted(Card& card) {
    if (&card == targetCard_.Get()) {
        SetFingerIsVisible(false);
    }
}

void TutorialFingerAnimation::OnCardDragCanceled(Card& card) {
    if (&card == targetCard_.Get()) {
        SetFingerIsVisible(true);
    }
}

}  // namespace hearts
