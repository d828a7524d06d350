/*
 * Declares the view that does the guiding and the thin state object that loads it. The view owns
 * no cards: it keeps weak references to those it has lit and undoes the glow when the player
 * selects, drags or passes them. A few flags limit some messages to one showing or tie a message
 * to the action that closes it. Subscriptions are split by lifetime, into those for the whole
 * view, those for the current hand and two that end after a single call.
 */
#pragma once
// The guide over the table in every game: it shows the messages the game
// raises, makes the cards the tutorial forces glow, confirms a finished pass
// selection in tutorial game two, runs the one-time souvenir tutorial, and
// owns the pointing finger.
#include <optional>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "game/card.h"
#include "game/game_types.h"
#include "platform/core/event.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Text;
}  // namespace platform

namespace hearts {

class HeartsGame;
class PassCommand;
class PlayCardCommand;
class PlayerPawn;
class SouvenirOption;
class TutorialFingerAnimation;

class InGameTutorialStateView : public UIView {
public:
    static constexpr const char* tutorialMessageHideAnimatorTrigger = "tutorialMessageHide";
    static constexpr const char* tutorialMessageShowAnimatorTrigger = "tutorialMessageShow";
    // Compared with Card::CardID(), so it has to follow the spelling the deck uses.
    static constexpr const char* queenOfSpadesID = "QS";
    static constexpr const char* passConfirmationText =
        "Great choices! Now pass them to the player on your left.";
    static constexpr const char* souvenirBarFilledText =
        "You filled the souvenir bar! Complete this round to collect your reward!";
    static constexpr const char* souvenirGiftText =
        "This one\u2019s on me. Collect souvenirs to customize New York City!";

    void Initialize() override;
    void Uninitialize() override;
    void OnEnabled() override;

    // An empty text is a request to hide the message.
    void OnTutorialShowMessage(const TutorialMessageData& message);
    // Cues of the clips.
    void OnTutorialChangeText();
    void OnAnimationPlayIntroAudio();
    void OnAnimationPlayOutroAudio();
    static void RegisterCues(platform::CueTable<InGameTutorialStateView>& table);

    // Empty until the first message arrives. A hide request is stored as well, so a value here
    // does not mean that a message is visible.
    const std::optional<TutorialMessageData>& PendingTutorialMessage() const {
        return pendingTutorialMessage_;
    }
    platform::Text* MessageText() const { return messageText_; }
    TutorialFingerAnimation* FingerAnimation() const { return fingerAnimation_; }
    // Null when nothing is highlighted, and also when the card has since been destroyed.
    Card* HighlightedCard() const { return highlightedCard_.Get(); }
    Card* QueenOfSpades() const { return queenOfSpades_.Get(); }
    // True while pass guidance is running, from a pass check with forced cards until the pass is
    // made.
    bool HasPassTutorialCards() const { return passTutorialCards_.has_value(); }
    const Card::GlowStyle& HighlightedCardGlowStyle() const { return highlightedCardGlowStyle_; }
    const Card::GlowStyle& QueenOfSpadesGlowStyle() const { return queenOfSpadesGlowStyle_; }

    std::vector<std::string> MissingReferences() const override;
    // Names the cue that swaps the text, the same string that RegisterCues binds.
    std::vector<std::string> EndCues() const override { return {"OnTutorialChangeText"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void RaiseTutorialMessage(const TutorialMessageData& message);
    void OnGameInitialized(HeartsGame& game);
    void ListenToHumanHand();
    void OnPassStateCheck(bool showPass, bool goldenHand, bool pause);
    void OnCardsPassed(const PassCommand& pass);
    void OnPlayStart();
    void OnCardPlayed(const PlayCardCommand& play, bool heartsBroken);
    void OnCardsSelected(const std::vector<Card*>& cards);
    void OnCardDragStarted(Card& card);
    void OnCardDragCanceled(Card& card);
    void OnQueenOfSpadesPlaced();
    void OnLocationXPChanged(int currentXP, int changedAmount, int requiredXPToNextLevel);
    void OnSouvenirUnlockScreenOpen();
    void OnSouvenirGranted(const SouvenirOption& option);
    static bool SouvenirTutorialSeen();

    platform::Animator* animator_ = nullptr;
    platform::Text* messageText_ = nullptr;
    TutorialFingerAnimation* fingerAnimation_ = nullptr;
    Card::GlowStyle highlightedCardGlowStyle_;
    Card::GlowStyle queenOfSpadesGlowStyle_;
    AudioClipData playButtonClickedAudio_;
    AudioClipData dialogueIntroAudio_;
    AudioClipData dialogueOutroAudio_;

    std::optional<TutorialMessageData> pendingTutorialMessage_;
    // Weak because the view does not own the card: once it is destroyed, Get() gives null instead
    // of a dangling pointer.
    platform::WeakRef<Card> highlightedCard_;
    platform::WeakRef<PlayerPawn> queenOfSpadesPlayerPawn_;
    platform::WeakRef<Card> queenOfSpades_;
    // Having a value is itself the mode switch: with one, selections are read as pass choices, and
    // without one, as a play. Reset it when the pass ends, or play selections would go on lighting
    // the old cards.
    std::optional<std::vector<platform::WeakRef<Card>>> passTutorialCards_;
    TutorialMessageData passConfirmationMessage_;
    // Set once and not cleared, so one view confirms a pass at most once, even over several
    // rounds.
    bool passConfirmationMessageShown_ = false;
    bool souvenirBarFilledTriggered_ = false;
    // True between the bar-filled message and the human's next card, which closes that message.
    bool waitingForPlayAfterSouvenirBarFilled_ = false;
    // True from the opening of the unlock screen, if the tutorial is still unseen, until a
    // souvenir is granted.
    bool isSouvenirTutorial_ = false;

    platform::SubscriptionSet subscriptions_;
    // A set of its own because the hand is listened to afresh for each game, while subscriptions_
    // has to survive that.
    platform::SubscriptionSet handSubscriptions_;
    // One at a time, however many pass checks a round raises.
    platform::Subscription cardsPassed_;
    // Lives from a forced queen's play start to the first transition that ends in the play
    // container.
    platform::Subscription queenPlaced_;
};

class InGameTutorialState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::TutorialStateView; }
    void LoadCanvasView(bool loadChildren) override;
    // Null until LoadCanvasView has run.
    InGameTutorialStateView* View() const { return inGameTutorialStateView_; }

private:
    InGameTutorialStateView* inGameTutorialStateView_ = nullptr;
};

}  // namespace hearts
