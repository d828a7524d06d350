/*
 * Turns game, hand and backend events into guidance for the human player. Messages take a round
 * trip: the view raises them on the game's OnTutorialMessage event, receives them back through its
 * own subscription, stores them and sets an animator trigger, and a cue in the clip then swaps the
 * text. Glow guidance has two modes, chosen by whether passTutorialCards_ holds a value: a set of
 * cards to pass, or a single card to play. Initialize has to run before any of this works, and
 * Uninitialize drops every subscription it or the handlers made.
 */
#include "screens/in_game_tutorial_state.h"

#include <algorithm>

#include "backend/backend_manager.h"
#include "backend/hearts_records.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_pawn.h"
#include "meta/player_records.h"
#include "meta/souvenir_unlock_screen.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/ui/ui_text.h"
#include "screens/tutorial_finger_animation.h"
#include "screens/tutorial_support.h"
#include "services/analytics_manager.h"
#include "table/card_container.h"
#include "table/level_info.h"

namespace hearts {

using view_helpers::Play;
namespace {

// A glow style as the template spells it.
struct GlowStyleRecord {
    glm::vec4 Color{1.0f};
    float PulseSpeed = 1.0f;
    float MinSize = 0.0f;
    float MaxSize = 0.0f;

    // The keys are the names used in the template, so changing one here means changing the
    // authored data too.
    void Serialize(platform::json::Archive& ar) {
        ar("Color", Color);
        ar("PulseSpeed", PulseSpeed);
        ar("MinSize", MinSize);
        ar("MaxSize", MaxSize);
    }
};

// The style is replaced as a whole, and only when the reader reports the field; otherwise it keeps
// the value it had. The braces fill Card::GlowStyle by position, so their order must follow that
// type's members.
void ReadGlowStyle(platform::FieldReader& reader, std::string_view name, Card::GlowStyle& style) {
    GlowStyleRecord record;
    if (reader.Field(name, record)) {
        style = Card::GlowStyle{record.Color, record.PulseSpeed, record.MinSize, record.MaxSize};
    }
}

// Addresses the message to the human seat. The finger stays off unless asked for; in this file
// only the souvenir gift message asks.
TutorialMessageData Message(const char* text, bool finger = false) {
    return TutorialMessageData{text, 0.0f, tutorial::humanSeat, finger};
}

// Gives null for a missing manager or level and for a seat out of range. With four players, seats
// -1 and 4 both give null. The sign is tested before the cast because a negative int becomes a
// huge unsigned number.
PlayerPawn* PawnOf(int seat) {
    auto* games = GameInstanceManager::Instance();
    LevelInfo* level = games != nullptr ? games->GetLevelInfo() : nullptr;
    if (level == nullptr || seat < 0 || static_cast<std::size_t>(seat) >= level->Players().size()) {
        return nullptr;
    }
    return level->Players()[static_cast<std::size_t>(seat)];
}

}  // namespace

void InGameTutorialStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("messageText", messageText_);
    reader.Ref("fingerAnimation", fingerAnimation_);
    ReadGlowStyle(reader, "highlightedCardGlowStyle", highlightedCardGlowStyle_);
    ReadGlowStyle(reader, "queenOfSpadesGlowStyle", queenOfSpadesGlowStyle_);
    reader.Field("playButtonClickedAudio", playButtonClickedAudio_);
    reader.Field("dialogueIntroAudio", dialogueIntroAudio_);
    reader.Field("dialogueOutroAudio", dialogueOutroAudio_);
}

// Reports the same names that LoadFields reads, so an entry can be looked up directly in the
// template.
std::vector<std::string> InGameTutorialStateView::MissingReferences() const {
    std::vector<std::string> missing;
    if (animator_ == nullptr) {
        missing.emplace_back("animator");
    }
    if (messageText_ == nullptr) {
        missing.emplace_back("messageText");
    }
    if (fingerAnimation_ == nullptr) {
        missing.emplace_back("fingerAnimation");
    } else {
        // The finger's own gaps are listed with a prefix, so a missing "x" inside it shows up as
        // "fingerAnimation.x".
        for (const char* name : fingerAnimation_->MissingReferences()) {
            missing.emplace_back(std::string("fingerAnimation.") + name);
        }
    }
    return missing;
}

// The strings are the cue names the clips use. OnTutorialChangeText is the one that puts new words
// on screen; the other two only play sounds.
void InGameTutorialStateView::RegisterCues(platform::CueTable<InGameTutorialStateView>& table) {
    table.Add("OnTutorialChangeText", &InGameTutorialStateView::OnTutorialChangeText);
    table.Add("OnAnimationPlayIntroAudio", &InGameTutorialStateView::OnAnimationPlayIntroAudio);
    table.Add("OnAnimationPlayOutroAudio", &InGameTutorialStateView::OnAnimationPlayOutroAudio);
}

void InGameTutorialStateView::Initialize() {
    if (fingerAnimation_ != nullptr) {
        fingerAnimation_->Initialize();
    }
    // Clearing first means a second Initialize does not leave each handler subscribed twice.
    subscriptions_.Clear();
    if (auto* games = GameInstanceManager::Instance()) {
        GameEvents& events = games->GetGameEvents();
        subscriptions_ +=
            events.OnGameInitialized.Add(this, &InGameTutorialStateView::OnGameInitialized);
        subscriptions_ +=
            events.OnTutorialMessage.Add(this, &InGameTutorialStateView::OnTutorialShowMessage);
        subscriptions_ +=
            events.OnPassStateCheck.Add(this, &InGameTutorialStateView::OnPassStateCheck);
        subscriptions_ += events.OnPlayStart.Add(this, &InGameTutorialStateView::OnPlayStart);
        subscriptions_ += events.OnCardPlayed.Add(this, &InGameTutorialStateView::OnCardPlayed);
    }
    if (auto* backend = BackendManager::Instance()) {
        BackendEvents& events = backend->Events();
        subscriptions_ +=
            events.OnLocationXPChanged.Add(this, &InGameTutorialStateView::OnLocationXPChanged);
        subscriptions_ +=
            events.OnSouvenirGranted.Add(this, &InGameTutorialStateView::OnSouvenirGranted);
    }
    // This event belongs to the class, not to a manager, so it is subscribed even when neither
    // manager exists.
    subscriptions_ += SouvenirUnlockStateView::OnSouvenirUnlockScreenOpen().Add(
        this, &InGameTutorialStateView::OnSouvenirUnlockScreenOpen);
    passConfirmationMessage_ = Message(passConfirmationText);
    // A game may already be running when the view is set up, and its OnGameInitialized may have
    // passed. If the event does come later, ListenToHumanHand clears its set first, so nothing is
    // doubled.
    if (tutorial::RunningGame() != nullptr) {
        ListenToHumanHand();
    }
}

// Besides the two sets, the two single handles must go as well: their lambdas capture this and
// could otherwise be called after the view has shut down.
void InGameTutorialStateView::Uninitialize() {
    subscriptions_.Clear();
    handSubscriptions_.Clear();
    cardsPassed_.Reset();
    queenPlaced_.Reset();
    if (fingerAnimation_ != nullptr) {
        fingerAnimation_->Uninitialize();
    }
}

void InGameTutorialStateView::OnEnabled() {
    // Replays the last message, since its triggers may have been set while the view was not
    // enabled. The argument is the stored message itself, so the assignment in the handler copies
    // it onto itself.
    if (pendingTutorialMessage_) {
        OnTutorialShowMessage(*pendingTutorialMessage_);
    }
}

// ---- messages ----

void InGameTutorialStateView::RaiseTutorialMessage(const TutorialMessageData& message) {
    auto* games = GameInstanceManager::Instance();
    // Raised as an event instead of calling the handler directly, so that other listeners hear it
    // too. Without a listener the message is dropped and not stored.
    if (games != nullptr && games->GetGameEvents().OnTutorialMessage.HasListeners()) {
        games->GetGameEvents().OnTutorialMessage.Invoke(message);
    }
}

void InGameTutorialStateView::OnTutorialShowMessage(const TutorialMessageData& message) {
    // Stored before the animator check, because OnTutorialChangeText reads it later, when the clip
    // reaches its cue.
    pendingTutorialMessage_ = message;
    if (animator_ == nullptr) {
        return;
    }
    // Both triggers are cleared so that an earlier request still waiting cannot fire beside the
    // new one. An empty text means hide, which is why TutorialMessageData{} serves as the "close"
    // message elsewhere.
    animator_->ResetTrigger(tutorialMessageHideAnimatorTrigger);
    animator_->ResetTrigger(tutorialMessageShowAnimatorTrigger);
    animator_->SetTrigger(message.TutorialMessage.empty() ? tutorialMessageHideAnimatorTrigger
                                                          : tutorialMessageShowAnimatorTrigger);
}

// Runs from the clip and not on arrival of the message, so the words change at the moment the
// animation chooses. With no message stored, the text is formatted from an empty string.
void InGameTutorialStateView::OnTutorialChangeText() {
    if (messageText_ != nullptr) {
        messageText_->SetText(FormatTutorialMessage(
            pendingTutorialMessage_ ? pendingTutorialMessage_->TutorialMessage : std::string()));
    }
}

void InGameTutorialStateView::OnAnimationPlayIntroAudio() {
    Play(dialogueIntroAudio_);
}

void InGameTutorialStateView::OnAnimationPlayOutroAudio() {
    Play(dialogueOutroAudio_);
}

// ---- the human's hand ----

void InGameTutorialStateView::OnGameInitialized(HeartsGame& /*game*/) {
    ListenToHumanHand();
}

void InGameTutorialStateView::ListenToHumanHand() {
    // Cleared before the null check, so when there is no hand the view also stops listening to the
    // previous one.
    handSubscriptions_.Clear();
    Hand* hand = tutorial::HumanHand();
    if (hand == nullptr) {
        return;
    }
    handSubscriptions_ +=
        hand->OnCardsSelected().Add(this, &InGameTutorialStateView::OnCardsSelected);
    handSubscriptions_ +=
        hand->OnCardDragStarted().Add(this, &InGameTutorialStateView::OnCardDragStarted);
    handSubscriptions_ +=
        hand->OnCardDragCanceled().Add(this, &InGameTutorialStateView::OnCardDragCanceled);
}

// ---- pass guidance ----

void InGameTutorialStateView::OnPassStateCheck(bool /*showPass*/, bool /*goldenHand*/,
                                               bool /*pause*/) {
    auto* games = GameInstanceManager::Instance();
    HeartsGame* game = tutorial::RunningGame();
    Hand* hand = tutorial::HumanHand();
    // Pass guidance belongs to the second game only. The event's own arguments play no part in the
    // decision.
    if (games == nullptr || !games->IsActiveGameSecondGame() || game == nullptr ||
        game->Rules() == nullptr || hand == nullptr) {
        return;
    }
    auto forced = game->Rules()->GetForcedCardsToPass(hand->Cards(), tutorial::humanSeat);
    if (!forced || forced->empty()) {
        return;
    }
    // Each check rebuilds the list from the hand as it is now. Giving the optional a value also
    // switches OnCardsSelected to its pass mode.
    passTutorialCards_.emplace(forced->begin(), forced->end());
    // Replacing the handle keeps one subscription however often the check
    // comes; each pass must be handled once.
    cardsPassed_ = games->GetGameEvents().OnCardsPassed.Add(
        [this](const PassCommand& pass) { OnCardsPassed(pass); });
    for (Card* card : *forced) {
        card->EnableGlow(highlightedCardGlowStyle_);
    }
}

void InGameTutorialStateView::OnCardsPassed(const PassCommand& pass) {
    if (animator_ != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*animator_, tutorialMessageHideAnimatorTrigger);
    }
    if (HeartsGame* game = tutorial::RunningGame()) {
        // Covers the passes of all seats in the command, not just the human's. The command carries
        // card IDs, so each card is looked up in the deck; find leaves the deck unchanged when an
        // ID is unknown.
        for (const auto& seatPass : pass.PassCardCommands()) {
            if (seatPass == nullptr) {
                continue;
            }
            for (const std::string& id : seatPass->CardIDs()) {
                if (auto it = game->Deck().find(id); it != game->Deck().end() && it->second) {
                    it->second->DisableGlow();
                }
            }
        }
    }
    // The handler may be running inside this very subscription: let it go
    // after the call.
    auto done = std::move(cardsPassed_);
    // Ends pass mode, so the next selection is handled as a play.
    passTutorialCards_.reset();
}

void InGameTutorialStateView::OnCardsSelected(const std::vector<Card*>& cards) {
    // In pass mode the glow marks what is still to be picked. With A, B and C forced and only A
    // selected, A goes dark while B and C glow; dropping A again lights it, because every
    // selection event works through the whole list.
    if (passTutorialCards_) {
        for (const auto& weak : *passTutorialCards_) {
            Card* card = weak.Get();
            if (card == nullptr) {
                continue;
            }
            if (std::find(cards.begin(), cards.end(), card) != cards.end()) {
                card->DisableGlow();
            } else {
                card->EnableGlow(highlightedCardGlowStyle_);
            }
        }
        // Compares counts: with three forced cards, the message comes when the selection reaches
        // three. The flag is set before raising and is not cleared here, so later selections do
        // not repeat it.
        if (cards.size() == passTutorialCards_->size() && !passConfirmationMessageShown_) {
            passConfirmationMessageShown_ = true;
            RaiseTutorialMessage(passConfirmationMessage_);
        }
        // Leaves before the single-card branch, which is meant for play.
        return;
    }
    // Only the first selected card is compared. Forgetting the card after dimming it matters: a
    // later cancelled drag then no longer matches and cannot light it again.
    if (Card* card = highlightedCard_.Get();
        card != nullptr && !cards.empty() && cards.front() == card) {
        card->DisableGlow();
        highlightedCard_.Reset();
    }
}

// ---- play guidance ----

void InGameTutorialStateView::OnPlayStart() {
    HeartsGame* game = tutorial::RunningGame();
    if (game == nullptr || game->Rules() == nullptr) {
        return;
    }
    // The forced card is looked up for whichever seat is to play, because the queen of spades is
    // followed for opponents too.
    const int seat = game->CurrentPlayerIndex();
    PlayerPawn* pawn = PawnOf(seat);
    Hand* hand = pawn != nullptr ? pawn->HandContainer() : nullptr;
    Card* forced =
        hand != nullptr ? game->Rules()->GetForcedCardToPlay(hand->Cards(), seat) : nullptr;
    // Only the human gets a highlight, so an opponent's forced card is not given away before it is
    // played.
    if (forced != nullptr && seat == tutorial::humanSeat) {
        forced->EnableGlow(highlightedCardGlowStyle_);
        highlightedCard_ = forced;
    }
    if (forced != nullptr && forced->CardID() == queenOfSpadesID) {
        queenOfSpades_ = forced;
        queenOfSpadesPlayerPawn_ = pawn;
        // The pawn needs no null check here: a forced card implies a hand, and a hand implies a
        // pawn.
        if (pawn->PlayContainer() != nullptr) {
            // The queen gets her own glow only once a transition into the play container has
            // ended. Assigning the handle replaces any earlier wait.
            queenPlaced_ =
                pawn->PlayContainer()->OnTransitionEnded.Add([this]() { OnQueenOfSpadesPlaced(); });
        }
    } else if (Card* queen = queenOfSpades_.Get(); queen != nullptr && queen->IsGlowing()) {
        // A later play start that does not force the queen ends her glow. If the card no longer
        // exists, the weak reference gives null and nothing happens.
        queen->DisableGlow();
    }
}

void InGameTutorialStateView::OnQueenOfSpadesPlaced() {
    if (Card* queen = queenOfSpades_.Get()) {
        queen->EnableGlow(queenOfSpadesGlowStyle_);
    }
    // Makes the wait one-shot: the handle is released when this local goes out of scope. Otherwise
    // each later transition in that container would light the queen again.
    auto done = std::move(queenPlaced_);
}

void InGameTutorialStateView::OnCardDragStarted(Card& card) {
    // The card stays remembered while it is dragged, so that a cancelled drag can bring the glow
    // back.
    if (&card == highlightedCard_.Get()) {
        card.DisableGlow();
    }
}

void InGameTutorialStateView::OnCardDragCanceled(Card& card) {
    if (&card == highlightedCard_.Get()) {
        card.EnableGlow(highlightedCardGlowStyle_);
    }
}

// ---- souvenir tutorial ----

bool InGameTutorialStateView::SouvenirTutorialSeen() {
    auto* backend = BackendManager::Instance();
    // Missing user data counts as "not seen", so the tutorial is shown rather than skipped.
    if (backend == nullptr || backend->UserData().UserFlagsData == nullptr) {
        return false;
    }
    return backend->UserData().UserFlagsData->SouvenirTutorialSeen();
}

void InGameTutorialStateView::OnLocationXPChanged(int currentXP, int /*changedAmount*/,
                                                  int requiredXPToNextLevel) {
    // Goes on only when the bar is full: 80 of 100 returns, while 100 of 100 or more continues.
    // The first flag limits the message to once per view, however many XP changes follow.
    if (souvenirBarFilledTriggered_ || SouvenirTutorialSeen() ||
        currentXP < requiredXPToNextLevel) {
        return;
    }
    souvenirBarFilledTriggered_ = true;
    waitingForPlayAfterSouvenirBarFilled_ = true;
    RaiseTutorialMessage(Message(souvenirBarFilledText));
}

void InGameTutorialStateView::OnCardPlayed(const PlayCardCommand& play, bool /*heartsBroken*/) {
    // Opponents' cards leave the message up; the human's next card closes it, and plays after that
    // return here at once.
    if (!waitingForPlayAfterSouvenirBarFilled_ || play.PlayerID() != tutorial::humanSeat) {
        return;
    }
    waitingForPlayAfterSouvenirBarFilled_ = false;
    RaiseTutorialMessage(TutorialMessageData{});
}

void InGameTutorialStateView::OnSouvenirUnlockScreenOpen() {
    if (SouvenirTutorialSeen()) {
        return;
    }
    // Remembers that this opening started the tutorial, so that OnSouvenirGranted ignores grants
    // that come without it.
    isSouvenirTutorial_ = true;
    AnalyticsManager::LogFTUEMakeChoiceDisplay();
    RaiseTutorialMessage(Message(souvenirGiftText, true));
}

void InGameTutorialStateView::OnSouvenirGranted(const SouvenirOption& /*option*/) {
    if (!isSouvenirTutorial_) {
        return;
    }
    isSouvenirTutorial_ = false;
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->UserData().UserFlagsData != nullptr) {
        // Marked as seen on the grant and not on opening, so a screen left without a grant does
        // not use up the tutorial. From then on both the bar message and the gift message are held
        // back.
        backend->UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
    }
    AnalyticsManager::LogFTUEMakeChoiceDismiss();
    RaiseTutorialMessage(TutorialMessageData{});
}

void InGameTutorialState::LoadCanvasView(bool /*loadChildren*/) {
    // LoadView fills the member that View() returns.
    LoadView<InGameTutorialStateView>(inGameTutorialStateView_, nullptr);
}

}  // namespace hearts
