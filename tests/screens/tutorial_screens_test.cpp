// The tutorial's screens over the real app: the guide's intro before tutorial
// game one, the overlay's messages and glowing cards, and the pointing
// finger, driven through scripted touches on the table and the buttons.
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/playfab_progression.h"
#include "game/card.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/local_player_controller.h"
#include "game/player_pawn.h"
#include "meta/player_records.h"
#include "meta/souvenir_unlock_screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/in_game_tutorial_state.h"
#include "screens/round_end_screen.h"
#include "screens/tutorial_finger_animation.h"
#include "screens/tutorial_intro_state.h"
#include "screens/tutorial_support.h"
#include "table/level_info.h"
#include "table/local_hand.h"
#include "table/transition_factory.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

using platform::Input;

// SetUp gives the screen this size, so the touch points, the rectangles and the 40-unit finger
// tolerances below are all measured in it.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// Keeps order and repeats and drops just the empty texts. An empty message is how the guide hides
// its box, so it is no part of what the player reads.
std::vector<std::string> NonEmpty(const std::vector<std::string>& texts) {
    std::vector<std::string> shown;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(shown),
                 [](const std::string& t) { return !t.empty(); });
    return shown;
}

// Drives the tutorial as a player would. A test boots to the intro, closes it, then repeats
// WaitForHumanTurn, CardToPlay and TapCard. The static accessors look up the current view or game
// at each call, because leaving a table and starting another replaces them.
class TutorialScreensTest : public AppTest {
protected:
    // The size is set after the base SetUp, since the engine starts there with its own default
    // size and would otherwise overrule it.
    void SetUp() override {
        AppTest::SetUp();
        platform::Application::SetScreenSize(kWidth, kHeight);
    }

    // The recorded subscriptions capture this fixture, so they are dropped first, while the app
    // whose events they hang on is still up.
    void TearDown() override {
        hub_.Clear();
        AppTest::TearDown();
    }

    static InGameStateMachine& InGame() { return *App().GetInGameStateMachine(); }
    static TutorialIntroStateView* Intro() { return InGame().GetTutorialIntroState()->View(); }
    static InGameTutorialStateView* Overlay() { return InGame().GetTutorialState()->View(); }
    // Null as long as the overlay has no view. The other overlay helpers dereference it directly,
    // so they need a table that is already running.
    static TutorialFingerAnimation* Finger() {
        return Overlay() != nullptr ? Overlay()->FingerAnimation() : nullptr;
    }
    static bool IntroShown() { return InGame().IsStateActive(*InGame().GetTutorialIntroState()); }
    static HeartsGame* Game() { return Games().CurrentGame(); }
    // The cast must succeed: call this only once the human's LocalHand is on the table.
    static LocalHand& HumanHand() { return *dynamic_cast<LocalHand*>(tutorial::HumanHand()); }
    // The box is found by the name of its object, so renaming "MessageBox" in the overlay breaks
    // the tests that ask for it.
    static platform::GameObject* MessageBox() {
        return &Overlay()->GetGameObject().GetTransform().Find("MessageBox")->GetGameObject();
    }
    static bool MessageShown() { return MessageBox()->ActiveSelf(); }

    // Records the text as it was sent, before any placeholder is filled, and the empty hiding
    // messages too. Call it before the step that sends the first message of interest; it goes on
    // recording until TearDown clears hub_.
    void RecordMessages() {
        hub_ += Games().GetGameEvents().OnTutorialMessage.Add(
            [this](const TutorialMessageData& m) { messages_.push_back(m.TutorialMessage); });
    }

    // Press and release fall in separate engine steps, so each is seen by a frame of its own. A
    // tap therefore advances the game by two frames.
    void Tap(glm::vec2 point) {
        Input::PointerDown(point);
        engine_->Step();
        Input::PointerUp(point);
        engine_->Step();
    }
    static glm::vec2 Centre(const platform::RectTransform& rect) {
        return rect.ScreenRect().Center();
    }
    // Goes through the pointer at the middle of the button instead of calling Click(), so the test
    // also depends on the button being on screen and reachable.
    void TapButton(platform::Button& button) {
        Tap(Centre(*button.GetGameObject().GetComponent<platform::RectTransform>()));
    }

    // A point on the card that its right neighbour does not cover.
    static glm::vec2 PointOn(const Card& card) {
        // The card's origin is its middle, so minus half the width is its left edge. The point
        // lies 0.15 inside that edge and 0.3 off the middle along the card's height.
        const glm::vec3 local(-Card::Width() * 0.5f + 0.15f, 0.0f, -0.3f);
        const glm::vec3 screen =
            platform::Camera::Main()->WorldToScreenPoint(card.GetTransform().TransformPoint(local));
        return {screen.x, screen.y};
    }
    void TapCard(const Card& card) { Tap(PointOn(card)); }

    // The first boot takes the player into tutorial game one, whose intro
    // popup has moved in.
    bool BootToIntro() {
        return BootTo(Scenes::Game) && RunUntil([]() { return IntroShown(); }, 300);
    }
    // Waits for two things: the popup leaving the state stack and the round counter going from 0
    // to 1. With the popup gone but the round not yet begun, the later waits would start too
    // early.
    bool CloseIntro() {
        // Once the popup has moved in, as a player would.
        Frames(30);
        TapButton(*Intro()->ContinueButton());
        return RunUntil([]() { return !IntroShown() && Game()->CurrentRound() == 1; }, 300);
    }

    // The human's turn, with nothing left to run before it and the hand at
    // rest; false when the game ended first.
    bool WaitForHumanTurn() {
        // The wait ends both on the human's turn and on the end of the game, so that a finished
        // game doesn't use up the whole limit. The return value below tells the two apart.
        const bool turn = RunUntil(
            [this]() {
                // Runs at each check of this wait and nowhere else: the settling frames below, the
                // taps and WaitForRoundStart do not call it.
                if (everyFrame_) {
                    everyFrame_();
                }
                HeartsGame* game = Game();
                // Seat 0 is the human. The turn alone is not enough: the hand must accept a play,
                // and no queued or pending action may remain, or a tap could arrive while the
                // table is still busy.
                return game == nullptr || Games().LastGameCompleted() ||
                       (game->IsPlayActiveState() && game->CurrentPlayerIndex() == 0 &&
                        HumanHand().IsPlaying() && game->QueuedActionCount() == 0 &&
                        !game->HasPendingAction());
            },
            6000);
        // Gives the cards time to come to rest, since PointOn works from where the card lies at
        // that moment.
        Frames(20);
        return turn && Game() != nullptr && !Games().LastGameCompleted();
    }
    // A round's start: the human's pass, or in a hold round its first
    // play; false when the game ended first.
    bool WaitForRoundStart() {
        // The condition also acts: it answers whatever stands between two rounds and returns
        // false, so the next check looks at the state its own taps have led to.
        const bool start = RunUntil(
            [this]() {
                // Between rounds: the round-end board's continue, and the
                // free souvenir when one is owed.
                if (AnswerSouvenirChoice()) {
                    return false;
                }
                // The board must be on the stack, have a view and accept a continue. Until all
                // three hold, the wait just goes on, without tapping a button that is not ready.
                if (RoundEndState* board = InGame().GetRoundEndState();
                    board != nullptr && InGame().IsStateActive(*board) &&
                    board->View() != nullptr && board->View()->TakesContinue()) {
                    TapButton(*board->View()->CurrentContinueButton());
                    return false;
                }
                HeartsGame* game = Game();
                // An active play state counts as a start because a hold round has no pass. In a
                // pass round the hand itself must also have entered passing, or the first card
                // taps could come too soon.
                return game != nullptr &&
                       (Games().LastGameCompleted() || game->IsPlayActiveState() ||
                        (game->IsPassActiveState() && HumanHand().IsPassing()));
            },
            6000);
        Frames(20);
        return start && !Games().LastGameCompleted();
    }

    // The card the tutorial forces on the human now, else the first legal one.
    static Card* CardToPlay() {
        // Follows the script where it forces a card and otherwise takes the first valid choice,
        // which keeps the run repeatable. Null means that there is no legal card, and the callers
        // assert against that.
        HeartsGame* game = Game();
        const auto& cards = HumanHand().Cards();
        if (Card* forced = game->Rules()->GetForcedCardToPlay(cards, 0)) {
            return forced;
        }
        const auto choices = game->Rules()->GetValidChoices(cards);
        return choices.empty() ? nullptr : choices.front();
    }

    // Where the finger's tip is on the screen.
    static glm::vec2 FingerTip() {
        // The tip is the pivot of the rectangle, given as a fraction of its size. With a corner at
        // (100, 200), a size of (80, 120) and a pivot of (0.25, 1), the tip is at (120, 320).
        return Finger()->FingerRect()->ScreenRect().min +
               Finger()->FingerRect()->Pivot() * Finger()->FingerRect()->ScreenRect().Size();
    }

    // Raw texts in the order sent, with the empty ones. Compare through NonEmpty when just the
    // visible messages matter.
    std::vector<std::string> messages_;
    // Watches the table while the tests wait for the human's turn.
    std::function<void()> everyFrame_;
    // Holds the subscriptions made by the tests; their callbacks write to messages_ or read the
    // fixture's settings.
    platform::SubscriptionSet hub_;
};

// The round counter shows who is waiting for whom: it stays 0 while the popup is up, however long
// that takes, and becomes 1 once the popup has gone.
TEST_F(TutorialScreensTest, TheIntroHoldsTheFirstRoundUntilItsContinueHasMovedOut) {
    ASSERT_TRUE(BootToIntro());
    EXPECT_EQ(Intro()->IntroText1()->GetText(), "Hi, I'm Zelphie.\nLet's play Hearts!");
    EXPECT_EQ(Intro()->IntroText2()->GetText(),
              "I'll grab the cards.\nTry to get the lowest score!");
    Frames(240);
    EXPECT_EQ(Game()->CurrentRound(), 0) << "the round started behind the popup";

    // A second press while the popup leaves changes nothing.
    TapButton(*Intro()->ContinueButton());
    // The first tap took two frames, and the popup is still on the stack while it moves out. That
    // leaves a window for the second press.
    EXPECT_TRUE(IntroShown()) << "the popup closed before its move-out";
    TapButton(*Intro()->ContinueButton());
    ASSERT_TRUE(RunUntil([]() { return !IntroShown(); }, 120));
    ASSERT_TRUE(RunUntil([]() { return Game()->CurrentRound() == 1; }, 300));
    // Extra time after the round has begun, so that a second start caused by the double press
    // would show up in the counter.
    Frames(120);
    EXPECT_EQ(Game()->CurrentRound(), 1);
}

TEST_F(TutorialScreensTest, TheEndScorePlaceholderIsFilledOnlyWhileAGameRuns) {
    const std::string text = "Game ends when one player gets _GAME_END_SCORE_ hearts.";
    EXPECT_EQ(FormatTutorialMessage(text), text) << "no game runs yet";
    ASSERT_TRUE(BootToIntro());
    Game()->Model()->SetGameEndScore(100);
    // The cases cover one placeholder, two in the same text, an empty text and a text without any.
    // The second shows that each occurrence is replaced, not just the first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {text, "Game ends when one player gets 100 hearts."},
        {"_GAME_END_SCORE_/_GAME_END_SCORE_", "100/100"},
        {"", ""},
        {"No placeholder.", "No placeholder."},
    };
    for (const auto& [raw, shown] : cases) {
        EXPECT_EQ(FormatTutorialMessage(raw), shown) << raw;
    }
}

TEST_F(TutorialScreensTest, TheOverlayShowsHidesAndReshowsTheLastMessage) {
    ASSERT_TRUE(BootToIntro());
    ASSERT_TRUE(CloseIntro());
    ASSERT_TRUE(RunUntil([]() { return InGame().IsStateActive(*InGame().GetTutorialState()); }));
    Game()->Model()->SetGameEndScore(100);
    GameEvents& events = Games().GetGameEvents();

    // The end score was set to 100 before this message, and the overlay fills the placeholder when
    // it shows the text, so the box reads 100.
    events.OnTutorialMessage.Invoke(
        TutorialMessageData{"First to _GAME_END_SCORE_ loses.", 0.0f, 0, false});
    Frames(40);
    EXPECT_TRUE(MessageShown());
    EXPECT_EQ(Overlay()->MessageText()->GetText(), "First to 100 loses.");

    events.OnTutorialMessage.Invoke(TutorialMessageData{});
    Frames(40);
    EXPECT_FALSE(MessageShown()) << "an empty message hides the box";

    // Back on the stack, the overlay shows its last message anew.
    events.OnTutorialMessage.Invoke(TutorialMessageData{"Back again.", 0.0f, 0, false});
    Frames(40);
    InGame().RemoveState(*InGame().GetTutorialState());
    Frames(2);
    // Overwrites the label while the overlay is off the stack. The old text can then return only
    // if the overlay writes its last message again when pushed.
    Overlay()->MessageText()->SetText("stale");
    InGame().PushState(*InGame().GetTutorialState());
    Frames(40);
    EXPECT_TRUE(MessageShown());
    EXPECT_EQ(Overlay()->MessageText()->GetText(), "Back again.");
}

TEST_F(TutorialScreensTest, TheFingerFadesFromWhereItIsAndComesBackAfterACancelledDrag) {
    ASSERT_TRUE(BootToIntro());
    ASSERT_TRUE(CloseIntro());
    ASSERT_TRUE(WaitForHumanTurn());
    TutorialFingerAnimation& finger = *Finger();
    Card* kingOfClubs = Game()->Deck().at("KC");
    ASSERT_EQ(finger.TargetCard(), kingOfClubs);
    ASSERT_EQ(finger.Alpha(), 1.0f);
    // The change of alpha in one frame at 60 frames a second. With a fade of 0.15 s it is about
    // 0.111, so five frames take alpha from 1 to about 0.444.
    const float step = 1.0f / 60.0f / TutorialFingerAnimation::fadeDuration;

    // Hidden halfway through a fade, it fades back from the alpha reached.
    TutorialFingerAnimation::SetFingerVisible().Invoke(false);
    Frames(5);
    const float reached = finger.Alpha();
    EXPECT_NEAR(reached, 1.0f - 5.0f * step, 0.02f);
    TutorialFingerAnimation::SetFingerVisible().Invoke(true);
    Frames(1);
    // One frame back up from about 0.444 gives about 0.556. A fade that restarted from 0 or 1
    // would miss this by far more than the tolerance.
    EXPECT_NEAR(finger.Alpha(), reached + step, 0.02f);
    // Together with the frame before, ten frames would add about 1.11. Alpha must stop at exactly
    // 1, not overshoot.
    Frames(9);
    EXPECT_EQ(finger.Alpha(), 1.0f) << "a whole fade takes 0.15 s";

    // A drag of the pointed-at card hides it; let go where it was taken, the
    // drag is cancelled and the finger shows again at the same place.
    const glm::vec2 at = finger.AnchoredPosition();
    const glm::vec2 point = PointOn(*kingOfClubs);
    // The press is held without moving. Two frames are enough for Visible() to turn false, even
    // though the fade itself takes longer.
    Input::PointerDown(point);
    Frames(2);
    EXPECT_FALSE(finger.Visible());
    Frames(30);
    Input::PointerUp(point);
    Frames(2);
    // A negative index means that the card has left the hand, so this makes sure the release
    // cancelled the drag and did not play the card.
    ASSERT_GE(HumanHand().GetIndexOfCard(kingOfClubs), 0) << "the held card was played";
    EXPECT_TRUE(finger.Visible());
    EXPECT_EQ(finger.AnchoredPosition(), at);
    EXPECT_TRUE(kingOfClubs->IsGlowing()) << "the cancelled drag left the card dark";

    // The second argument is an offset added to the first: 100 + 10 and -200 + 5 give (110, -195).
    // No frame runs before the check, so the move can't be animated.
    TutorialFingerAnimation::SetFingerToScreenPosition().Invoke(glm::vec2(100.0f, -200.0f),
                                                                glm::vec2(10.0f, 5.0f));
    EXPECT_EQ(finger.AnchoredPosition(), glm::vec2(110.0f, -195.0f)) << "it moves at once";
}

TEST_F(TutorialScreensTest, TheSouvenirTutorialSpeaksOnceAndNeverAfterItWasSeen) {
    ASSERT_TRUE(BootToIntro());
    RecordMessages();
    UserFlagsData& flags = *Backend().UserData().UserFlagsData;
    BackendEvents& backend = Backend().Events();
    const std::string bar = InGameTutorialStateView::souvenirBarFilledText;
    const std::string gift = InGameTutorialStateView::souvenirGiftText;

    // The bar counts as full when the first value reaches the third: 40 of 50 says nothing, 50 of
    // 50 speaks, and 60 of 50 is silent because the message has already been given.
    backend.OnLocationXPChanged.Invoke(40, 10, 50);
    EXPECT_TRUE(messages_.empty()) << "the bar is not full yet";
    backend.OnLocationXPChanged.Invoke(50, 10, 50);
    backend.OnLocationXPChanged.Invoke(60, 10, 50);
    EXPECT_EQ(messages_, std::vector<std::string>{bar}) << "the full bar speaks once";

    SouvenirUnlockStateView::OnSouvenirUnlockScreenOpen().Invoke();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_.back(), gift);
    EXPECT_TRUE(Finger()->PendingMessage()->ShowTutorialFinger);
    // The grant does two things: it stores the seen flag in the user's data and sends an empty
    // message, which is why the last recorded text is empty.
    backend.OnSouvenirGranted.Invoke(SouvenirOption{});
    EXPECT_TRUE(flags.SouvenirTutorialSeen());
    EXPECT_EQ(messages_.back(), "") << "the granted souvenir hides the message";

    // Seen: a new table (a new view) says nothing of souvenirs again.
    messages_.clear();
    // Going through the lobby gives a fresh overlay, which can't remember having spoken. Silence
    // now has to come from the stored flag.
    ASSERT_TRUE(LeaveGame());
    Menu()->PlayButton()->Click();
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game) && Game() != nullptr; }));
    backend.OnLocationXPChanged.Invoke(60, 10, 50);
    SouvenirUnlockStateView::OnSouvenirUnlockScreenOpen().Invoke();
    EXPECT_TRUE(NonEmpty(messages_).empty());
}

// What the human meets at each of its turns in tutorial game one: the card
// the script forces (glowing, the finger on it when the message asks), and
// the guide's messages over the whole game, in order.
struct ForcedTurn {
    // Counted from zero, as CurrentTrick() counts, so 4 is the fifth trick.
    int trick;
    const char* card;
};
// In the tricks not listed here the choice is free, and the test then expects no highlighted card
// and no finger.
constexpr ForcedTurn kGameOneForced[] = {{0, "KC"}, {1, "JD"}, {4, "AH"}, {5, "QH"}};

// Compared with the whole non-empty recording, so an extra, missing, repeated or reordered message
// fails the test.
const std::vector<std::string> kGameOneMessages = {
    "Play a card, and make sure to match the suit.",
    "Great job! The highest club card took the pile.",
    "Play another card and be sure to match the suit that led.",
    "Take the fewest hearts to win.\nKeep avoiding cards!",
    "No clubs? Play any card. There is no risk of taking any cards.",
    "Avoid taking hearts cards.\nTry to give them to other players.",
    "The Queen of Spades is worth 13 points! Avoid collecting her.",
    "Avoid hearts and the Queen of Spades. Lowest score wins.",
    "Fantastic job! You took 0 points and are the winner of this round!",
};

TEST_F(TutorialScreensTest, TutorialOnePlayedByTapsGlowsAndPointsAtEveryForcedCard) {
    ASSERT_TRUE(BootToIntro());
    // Recording starts before the popup closes, because closing it starts the round and with it
    // the guide's messages.
    RecordMessages();
    ASSERT_TRUE(CloseIntro());
    bool queenGlowed = false;
    const glm::vec4 queenColour = Overlay()->QueenOfSpadesGlowStyle().Color;
    // Watches the queen of spades while other seats play, when the test body has no turn of its
    // own. The flag latches, so a glow that has ended by the human's turn still counts. The lambda
    // refers to locals of this test and must not run after it.
    everyFrame_ = [&]() {
        if (HeartsGame* game = Game()) {
            if (auto it = game->Deck().find("QS"); it != game->Deck().end()) {
                queenGlowed = queenGlowed || (it->second->IsGlowing() &&
                                              it->second->CurrentGlowStyle().Color == queenColour);
            }
        }
    };
    std::map<int, std::string> forcedSeen;
    int turns = 0;
    while (WaitForHumanTurn()) {
        // A round has 13 tricks, so the human has at most 13 turns. The bound stops a game that
        // keeps handing over the turn.
        ASSERT_LT(++turns, 14) << "more turns than a round has";
        const int trick = Game()->CurrentTrick();
        SCOPED_TRACE("trick " + std::to_string(trick));
        Card* card = CardToPlay();
        ASSERT_NE(card, nullptr);
        const auto* forced =
            std::find_if(std::begin(kGameOneForced), std::end(kGameOneForced),
                         [trick](const ForcedTurn& t) { return t.trick == trick; });
        if (forced != std::end(kGameOneForced)) {
            forcedSeen[trick] = card->CardID();
            EXPECT_EQ(card->CardID(), forced->card);
            EXPECT_TRUE(card->IsGlowing());
            EXPECT_EQ(Overlay()->HighlightedCard(), card);
            EXPECT_EQ(Finger()->TargetCard(), card);
            EXPECT_TRUE(Finger()->Visible());
            EXPECT_EQ(Finger()->Alpha(), 1.0f);
            // The projected point also carries a depth, which the conversion to two dimensions
            // below drops before the distance is taken.
            const glm::vec3 centre =
                platform::Camera::Main()->WorldToScreenPoint(card->GetTransform().Position());
            EXPECT_LT(glm::length(FingerTip() - glm::vec2(centre)), 40.0f)
                << "the finger's tip is off the card";
        } else {
            EXPECT_EQ(Overlay()->HighlightedCard(), nullptr);
            EXPECT_FALSE(Finger()->Visible());
        }
        TapCard(*card);
        ASSERT_TRUE(RunUntil([&]() { return HumanHand().GetIndexOfCard(card) < 0; }, 60))
            << card->CardID() << " was not played by the tap";
        EXPECT_FALSE(card->IsGlowing());
        EXPECT_FALSE(Finger()->Visible()) << "the finger stays after its card was played";
    }
    // The loop also ends when the wait runs out, so the end of the game is checked separately.
    ASSERT_TRUE(Games().LastGameCompleted());
    EXPECT_EQ(turns, 13);
    // Each forced trick must really have come up with its card; the checks inside the loop can't
    // notice a trick that was skipped.
    EXPECT_EQ(forcedSeen.size(), std::size(kGameOneForced));
    EXPECT_TRUE(queenGlowed) << "the forced queen of spades never glowed once played";
    EXPECT_EQ(NonEmpty(messages_), kGameOneMessages);
}

// The placeholder stays in the last text because recording takes the message as sent, before the
// overlay puts in the score.
const std::vector<std::string> kGameTwoFirstRoundMessages = {
    "Rounds start by passing 3 cards.\nPass high cards.",
    "Great choices! Now pass them to the player on your left.",
    "Cards worth points can't be played on the first round.",
    "Because you played the highest card, you play first.",
    "Game ends when one player gets _GAME_END_SCORE_ hearts.",
};

// Adds the way into the second game and the handling of its pass. A test sets skipTransitions_ and
// endScore_ before StartTutorialTwo, as they are read when the new game is initialized.
class TutorialTwoTest : public TutorialScreensTest {
protected:
    // From tutorial game one's table to the lobby, then play: tutorial two.
    bool StartTutorialTwo() {
        if (!BootTo(Scenes::Game) || !LeaveGame() || !MenuReady()) {
            return false;
        }
        RecordMessages();
        // The souvenir screen's own guide has its test above; here the
        // messages are the games'.
        Backend().UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
        // Subscribed before the play button is clicked, so the settings reach the new game at its
        // initialization, before its first round. An endScore_ of 0 keeps the game's own end
        // score.
        hub_ += Games().GetGameEvents().OnGameInitialized.Add([this](HeartsGame& game) {
            game.GetTransitionFactory()->SetSkipTransitions(skipTransitions_);
            if (endScore_ > 0) {
                game.Model()->SetGameEndScore(endScore_);
            }
        });
        Menu()->PlayButton()->Click();
        return RunUntil([]() {
            return SettledIn(Scenes::Game) && Game() != nullptr && Games().IsActiveGameSecondGame();
        });
    }

    // The HUD's pass button, which the finger knows by its rectangle.
    static platform::RectTransform& PassButton() {
        platform::RectTransform* rect = TutorialFingerAnimation::PassButtonRectTransform();
        EXPECT_NE(rect, nullptr) << "the HUD did not hand the finger its pass button";
        return *rect;
    }
    // A failed ASSERT in here leaves this helper, not the calling test. The callers then wait for
    // the pass to end, and that wait fails.
    void PressPass() {
        auto* button = PassButton().GetGameObject().GetComponent<platform::Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Interactable()) << "the pass button is not ready";
        TapButton(*button);
    }

    bool skipTransitions_ = false;
    // A nearer end keeps the whole game short; its scripted rounds still run.
    int endScore_ = 0;
};

TEST_F(TutorialTwoTest, TheForcedPassGlowsConfirmsOnceAndPointsAtThePassButton) {
    ASSERT_TRUE(StartTutorialTwo());
    ASSERT_TRUE(WaitForRoundStart());
    ASSERT_TRUE(Game()->IsPassActiveState());
    // Stops the test at this point if the button was never handed over, before PassButton() needs
    // it.
    ASSERT_NE(TutorialFingerAnimation::PassButtonRectTransform(), nullptr);
    GameEvents& events = Games().GetGameEvents();
    const std::vector<std::string> forcedIds = {"AS", "KD", "KH"};
    std::vector<Card*> forced;
    for (const std::string& id : forcedIds) {
        forced.push_back(Game()->Deck().at(id));
        EXPECT_TRUE(forced.back()->IsGlowing()) << id;
    }
    // Another pass check must not make the overlay handle the pass twice.
    const std::size_t passListeners = events.OnCardsPassed.Count();
    events.OnPassStateCheck.Invoke(true, false, false);
    EXPECT_EQ(events.OnCardsPassed.Count(), passListeners);

    auto confirmations = [this]() {
        return std::count(messages_.begin(), messages_.end(), kGameTwoFirstRoundMessages[1]);
    };
    for (std::size_t i = 0; i < forced.size(); ++i) {
        TapCard(*forced[i]);
        Frames(15);
        for (std::size_t j = 0; j < forced.size(); ++j) {
            // The cards selected so far go dark and the rest keep glowing. After the first tap AS
            // is dark while KD and KH glow; after the third all are dark.
            EXPECT_EQ(forced[j]->IsGlowing(), j > i) << "after selecting " << i + 1;
        }
        // The confirmation belongs to the completed selection, so the expected counts over the
        // three taps are 0, 0 and 1.
        EXPECT_EQ(confirmations(), i + 1 == forced.size() ? 1 : 0);
    }
    EXPECT_TRUE(Finger()->Visible());
    EXPECT_LT(glm::length(FingerTip() - Centre(PassButton())), 40.0f)
        << "the finger is not on the pass button";

    // One deselected: it glows again and the finger goes; selected again,
    // no second confirmation.
    TapCard(*forced[1]);
    Frames(15);
    EXPECT_TRUE(forced[1]->IsGlowing());
    EXPECT_FALSE(Finger()->Visible());
    // Fifteen frames are 0.25 s, longer than the 0.15 s fade, so alpha must have reached exactly
    // 0.
    EXPECT_EQ(Finger()->Alpha(), 0.0f);
    TapCard(*forced[1]);
    Frames(15);
    EXPECT_TRUE(Finger()->Visible());
    EXPECT_EQ(confirmations(), 1);

    PressPass();
    ASSERT_TRUE(RunUntil([]() { return !Game()->IsPassActiveState(); }, 600));
    Frames(30);
    for (Card* card : forced) {
        EXPECT_FALSE(card->IsGlowing()) << card->CardID();
    }
    EXPECT_FALSE(Finger()->Visible());
    EXPECT_FALSE(MessageShown());
    // The overlay's handler takes itself off once the pass is done. If it stayed, the next round's
    // pass would be handled by an old listener as well.
    EXPECT_EQ(events.OnCardsPassed.Count(), passListeners - 1) << "the pass handler stayed";
}

// Plays a whole shortened game. The outer loop takes one round per turn and handles its pass, and
// the inner loop plays the human's cards until the hand is empty.
TEST_F(TutorialTwoTest, TutorialTwoPlayedByTapsToItsEndShowsTheGuideInOrder) {
    skipTransitions_ = true;
    endScore_ = 24;
    ASSERT_TRUE(StartTutorialTwo());
    int rounds = 0;
    while (WaitForRoundStart()) {
        ++rounds;
        // A bound against a game that never reaches its end score, which would otherwise keep the
        // loop going.
        ASSERT_LT(rounds, 40);
        // A hold round passes nothing; the game moves on by itself.
        if (Game()->IsPassActiveState()) {
            const auto& cards = HumanHand().Cards();
            auto forced = Game()->Rules()->GetForcedCardsToPass(cards, 0);
            // The choice is copied into its own vector, so the loop below does not walk the hand's
            // list while its taps change the selection. Without forced cards the first three are
            // passed.
            std::vector<Card*> pick =
                forced ? *forced : std::vector<Card*>(cards.begin(), cards.begin() + 3);
            for (Card* card : pick) {
                TapCard(*card);
                Frames(12);
            }
            PressPass();
            ASSERT_TRUE(RunUntil([]() { return !Game()->IsPassActiveState(); }, 600));
        }
        while (WaitForHumanTurn()) {
            Card* card = CardToPlay();
            ASSERT_NE(card, nullptr);
            TapCard(*card);
            ASSERT_TRUE(RunUntil([&]() { return HumanHand().GetIndexOfCard(card) < 0; }, 60))
                << card->CardID() << " was not played by the tap, round " << rounds;
            // After the last card no further turn comes in this round. WaitForHumanTurn does not
            // press the round-end board's continue, so staying in this loop would use up its
            // limit; the outer loop has to take over.
            if (HumanHand().Cards().empty()) {
                break;
            }
        }
        if (Games().LastGameCompleted()) {
            break;
        }
    }
    ASSERT_TRUE(Games().LastGameCompleted());
    EXPECT_GE(rounds, 2);
    const auto shown = NonEmpty(messages_);
    // Must come before the comparisons, which step that many entries into the recording and would
    // run past the end of a shorter one.
    ASSERT_GE(shown.size(), kGameTwoFirstRoundMessages.size());
    EXPECT_EQ(
        std::vector<std::string>(shown.begin(), shown.begin() + kGameTwoFirstRoundMessages.size()),
        kGameTwoFirstRoundMessages);
    // Later on only the souvenir bar's first filling may speak, once.
    const std::vector<std::string> later(shown.begin() + kGameTwoFirstRoundMessages.size(),
                                         shown.end());
    // Whatever follows the first round's texts must be at most one message, and the loop below
    // accepts a single text for it.
    EXPECT_LE(later.size(), 1u);
    for (const std::string& text : later) {
        EXPECT_EQ(text, InGameTutorialStateView::souvenirBarFilledText);
    }
}

}  // namespace
}  // namespace hearts::test_support
