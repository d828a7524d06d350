// Whole games at the table, played as a player plays them: taps on the cards
// and on the HUD's buttons go through Input, the table's ray casts and the
// UI's event system. The round-end board and the game-end screen are
// answered by taps on their buttons too, so a finished game goes back to the
// lobby.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "game/card.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "meta/player_records.h"
#include "meta/store_state_machine.h"
#include "platform/engine/animator.h"
#include "platform/engine/physics.h"
#include "platform/input/input.h"
#include "platform/io/storage.h"
#include "platform/render/camera.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/game_end_screen.h"
#include "screens/pause_menu_screen.h"
#include "screens/player_stats_view.h"
#include "screens/round_end_screen.h"
#include "screens/round_state.h"
#include "screens/score_state.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"
#include "table/local_hand.h"
#include "table/transition_factory.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

using platform::Input;

// With HEARTS_HUD_SHOTS set to a folder, the whole game is drawn offscreen
// and a picture of each of its HUD moments is written there once.
class Shots {
public:
    // An unset or empty variable returns before device_ is made, and Take treats that null as its
    // off switch, so tests can call Take without asking whether pictures are wanted.
    Shots(platform::Engine& engine) {
        const char* dir = std::getenv("HEARTS_HUD_SHOTS");
        if (dir == nullptr || *dir == '\0') {
            return;
        }
        dir_ = dir;
        std::filesystem::create_directories(dir_);
        // The same 720 by 1280 that SetUp gives the application, so the frame has the shape the
        // HUD is laid out for.
        device_ = std::make_unique<platform::SoftwareRenderDevice>(720, 1280);
        renderer_ = std::make_unique<platform::SceneRenderer>(*device_);
        renderer_->SetClearColor({0.04f, 0.16f, 0.09f, 1.0f});
        // The subscription is kept as a member because the renderer draws the engine's frames
        // through it; as a local it would end with the constructor.
        drawing_ = renderer_->AttachTo(engine);
    }
    void Take(const std::string& name) {
        // Callers ask again on each frame in which their condition holds, so the first picture
        // under a name wins and later requests cost nothing.
        if (!device_ || taken_.contains(name)) {
            return;
        }
        // Recorded before the frame is read, so a failed read is not tried again under the same
        // name.
        taken_.insert(name);
        std::vector<std::uint8_t> pixels;
        const auto size = device_->FrameSize();
        if (device_->ReadFrame(pixels)) {
            platform::WritePng(dir_ / (name + ".png"), size.x, size.y, pixels);
        }
    }

private:
    std::filesystem::path dir_;
    // Members are destroyed from the last to the first: the drawing subscription ends, then the
    // renderer goes, then the device it was built on. Keep this order when adding fields.
    std::unique_ptr<platform::SoftwareRenderDevice> device_;
    std::unique_ptr<platform::SceneRenderer> renderer_;
    platform::Subscription drawing_;
    std::set<std::string> taken_;
};

// Puts each test in the lobby with the tutorial flags out of the way, then offers the player's
// moves. Helpers turn buttons and cards into screen points, and Tap sends those through Input, so
// a test fails if something covers what it wants to touch. Game state is read directly, but moves
// are made by touch.
class HudGameTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        platform::Application::SetScreenSize(720, 1280);
        // The first boot plays tutorial game one; leave it for the lobby and
        // let the next game be a normal one.
        ASSERT_TRUE(BootTo(Scenes::Game));
        // Leaving comes before the flags are set, because the game running at this moment is still
        // the tutorial one.
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(MenuReady());
        Backend().UserData().UserFlagsData->SetGameTwoStarted(true);
        // The souvenir screen's one-time guide is the tutorial's to test.
        Backend().UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
        // Made last, so the boot and the tutorial game are not drawn.
        shots_ = std::make_unique<Shots>(*engine_);
    }
    void TearDown() override {
        // The renderer is attached to the fixture's engine, so it has to let go before the base
        // class takes the application down.
        shots_.reset();
        AppTest::TearDown();
    }

    // These accessors look their object up on each call instead of keeping it, because scene
    // changes and Restart replace the table and its HUD. A reference taken from them is good for
    // the current table at most.
    static InGameStateMachine& InGame() { return *App().GetInGameStateMachine(); }
    static ScoreStateView* Hud() { return InGame().GetHUDState()->View(); }
    static LocalHand& Hand() {
        // Needs a loaded table: seat 0 is the human's, and its container has to be a LocalHand, as
        // the result of the cast is dereferenced directly.
        return *dynamic_cast<LocalHand*>(Games().GetLevelInfo()->Players()[0]->HandContainer());
    }

    // The frame between down and up lets the engine handle the press before the release arrives;
    // the frame after it handles the release. A tap therefore moves the game on by two frames, and
    // anything read before it may be out of date.
    void Tap(glm::vec2 point) {
        Input::PointerDown(point);
        Frames(1);
        Input::PointerUp(point);
        Frames(1);
    }
    static glm::vec2 CentreOf(const platform::Component& component) {
        return component.GetGameObject()
            .GetComponent<platform::RectTransform>()
            ->ScreenRect()
            .Center();
    }
    static bool Shown(const platform::Component* component) {
        // A missing component counts as not shown, and so does one whose own object is active
        // under an inactive parent.
        return component != nullptr && component->GetGameObject().ActiveInHierarchy();
    }
    void TapButton(const platform::Button& button) { Tap(CentreOf(button)); }

    // A point on the card's left part, which its right neighbour leaves
    // uncovered; null when something else would take the touch.
    static std::optional<glm::vec2> PointOn(const Card& card, bool lifted) {
        // Card space, measured from the centre: 0.15 inside the left edge, so a card of width 1
        // would be touched at x = -0.35. The z offset changes sign for a lifted card, which moves
        // the point to the other half of its face.
        const glm::vec3 local(-Card::Width() * 0.5f + 0.15f, 0.0f, lifted ? 0.3f : -0.3f);
        auto* camera = platform::Camera::Main();
        // Going through the card's own transform makes the point follow the card's place and turn
        // in the fan.
        const glm::vec3 s = camera->WorldToScreenPoint(card.GetTransform().TransformPoint(local));
        const glm::vec2 point{s.x, s.y};
        // Casts back through the same pixel. The first thing hit must be this very card; a
        // neighbour, another object or no hit within 100 units all give null.
        const auto hit = platform::Physics::Raycast(camera->ScreenPointToRay(point), 100.0f);
        if (!hit || hit->gameObject != &card.GetGameObject()) {
            return std::nullopt;
        }
        return point;
    }
    // False means that no touch was sent and no frame has run, so a caller can go straight on to
    // another card.
    bool TapCard(const Card& card, bool lifted = false) {
        const auto point = PointOn(card, lifted);
        if (!point) {
            return false;
        }
        Tap(*point);
        return true;
    }
    void Settle(int frames = 20) { Frames(frames); }

    // The pass through the HUD: two cards leave the button disabled, the
    // third enables it, and its press sends them.
    void PassThroughTheButton(HeartsGame& game) {
        Settle();
        ScoreStateView& hud = *Hud();
        // A fatal assertion in this helper leaves the helper alone; the calling test goes on,
        // already marked as failed.
        ASSERT_TRUE(Shown(hud.PassButton())) << "round " << game.CurrentRound();
        const std::string direction[] = {"LEFT", "RIGHT", "ACROSS"};
        // The direction is used as an index into three names, so this may be called in a passing
        // round only. The callers make sure of that by waiting for IsPassing.
        const std::string name = direction[static_cast<int>(game.CurrentPassDirection())];
        // Kept for the whole-game test, which checks the order of the directions at the end.
        passDirections_.push_back(name);
        EXPECT_FALSE(hud.PassButton()->Interactable());
        // A copy of the list, so the loop keeps its footing whatever picking a card does to the
        // hand's own order.
        std::vector<Card*> cards = Hand().Cards();
        int selected = 0;
        for (Card* card : cards) {
            if (selected == 3) {
                break;
            }
            // A covered card is passed over without being counted, so selected stays equal to the
            // number of taps that landed.
            if (!TapCard(*card)) {
                continue;
            }
            Settle(8);
            ++selected;
            ASSERT_EQ(static_cast<int>(Hand().PassState().SelectedCards().size()), selected);
            // In a round that passes right, the second pick must read "PASS RIGHT 2/3" at alpha
            // 0.8 with the button disabled, and the third "PASS RIGHT 3/3" at full alpha with the
            // button enabled.
            EXPECT_EQ(hud.PassText()->GetText(),
                      "PASS " + name + " " + std::to_string(selected) + "/3");
            EXPECT_EQ(hud.PassButton()->Interactable(), selected == 3);
            EXPECT_FLOAT_EQ(hud.PassText()->Color().a, selected == 3 ? 1.0f : 0.8f);
        }
        ASSERT_EQ(selected, 3);
        shots_->Take("hud_pass_three_picked");
        // A fourth card takes the oldest one's place: still three, still enabled.
        for (Card* card : Hand().Cards()) {
            const auto& chosen = Hand().PassState().SelectedCards();
            if (std::find(chosen.begin(), chosen.end(), card) == chosen.end() && TapCard(*card)) {
                break;
            }
        }
        Settle(8);
        EXPECT_EQ(Hand().PassState().SelectedCards().size(), 3u);
        EXPECT_TRUE(hud.PassButton()->Interactable());
        // Copied before the button is pressed, because the selection belongs to the pass state and
        // need not outlast the pass, while the wait below still has to look for these three cards.
        const auto passed = Hand().PassState().SelectedCards();
        TapButton(*hud.PassButton());
        Settle(2);
        EXPECT_FALSE(Shown(hud.PassButton())) << "the pass panel leaves with the pass";
        EXPECT_TRUE(RunUntil(
            [&passed]() {
                // A negative index means the card is no longer in the hand; the wait ends when
                // that holds for all three.
                return std::none_of(passed.begin(), passed.end(), [](const Card* card) {
                    return Hand().GetIndexOfCard(card) >= 0;
                });
            },
            600))
            << "the three cards did not leave the hand";
    }

    void PlayOneCard() {
        for (Card* card : Hand().Cards()) {
            // Legality is asked first, so an illegal card is not touched. If no legal card can be
            // reached, nothing is played and the whole-game loop simply tries again later.
            if (Hand().IsValidPlay(*card) && TapCard(*card)) {
                return;
            }
        }
    }

    // Every panel shows its seat's points once its count has run.
    void ExpectPanelsOnTheScores(HeartsGame& game) {
        const std::vector<int> round = game.GetPlayerRoundPoints();

        for (int seat = 0; seat < 4; ++seat) {
            PlayerStatsView* panel = Hud()->PlayerStats(seat);
            ASSERT_NE(panel, nullptr);
            // A panel still counting shows a value on its way, so neither of its numbers is
            // compared now. The whole-game test calls this before each attempt to play, which
            // gives the panel further chances to be checked.
            if (panel->IsIncrementing()) {
                continue;
            }
            EXPECT_EQ(panel->ShownRoundPoints(), round[static_cast<std::size_t>(seat)])
                << "seat " << seat;
            EXPECT_EQ(panel->GamePoints(),
                      game.PlayerInfos()[static_cast<std::size_t>(seat)]->CurrentGameScore())
                << "seat " << seat;
        }
    }

    // Presses play in the lobby and waits for the table's game.
    HeartsGame* StartGame() {
        TapButton(*Menu()->PlayButton());
        // Null reports that the wait ran out. The function returns a value, so it cannot use a
        // fatal assertion itself and leaves that to its callers.
        if (!RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame(); })) {
            return nullptr;
        }
        return Games().CurrentGame();
    }
    static std::vector<std::string> Ids(const std::vector<Card*>& cards) {
        std::vector<std::string> ids;
        for (const Card* card : cards) {
            ids.push_back(card->CardID());
        }
        // Sorted, so two hands compare equal whatever order their cards lie in. Ids rather than
        // pointers also allow a comparison with a hand built after Restart.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static PlayFabInventory& Inventory() { return *Backend().Inventory(); }
    bool Grant(const std::string& item, int amount) {
        // Read before the request, because the wait below recognises the grant by its sum: with
        // none owned and one granted, it waits for exactly 1. The callbacks are null, so the
        // inventory itself is the signal.
        const int before = Inventory().GetConsumableAmount(item);
        Backend().PlayFab().RequestGrantItems(
            item, amount,
            APIActionData("PlayerLevelUp", false, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::AutoRetry),
            nullptr, nullptr);
        return RunUntil([&]() { return Inventory().GetConsumableAmount(item) == before + amount; },
                        600);
    }
    static void Unlock(const PowerupData& powerUp) {
        // Tests call this before they start the game, so the power-up is already unlocked when the
        // table comes up.
        Backend().UserData().UnlockedPowerupsData->Unlocked().push_back(powerUp.PowerupID);
    }
    // Three cards picked, so that only the Golden Hand rule can hold a pass.
    void PickThree() {
        int picked = 0;
        for (Card* card : Hand().Cards()) {
            // A card that cannot be reached does not use up one of the three picks.
            if (picked < 3 && TapCard(*card)) {
                Settle(8);
                ++picked;
            }
        }
    }

    // One entry for each pass made, in order; rounds without a pass add nothing.
    std::vector<std::string> passDirections_;
    std::unique_ptr<Shots> shots_;
};

// The condition given to RunUntil acts as the player: on each call it finds what the table is
// waiting for, answers with at most one kind of action and returns false until the lobby has
// settled. Subscriptions on the side count banners and deals and copy the final scores, which are
// compared after the game has gone.
TEST_F(HudGameTest, AWholeGamePlayedByTapsEndsInTheLobbyWithTheExperience) {
    std::optional<PlayerLevelUpdatedData> report;
    // Subscribed before the game starts and kept in an optional, so the report is caught whether
    // it comes before or after the return to the lobby.
    platform::Subscription levelReport = Backend().Events().OnPlayerLevelUpdated.Add(
        [&report](const PlayerLevelUpdatedData& d) { report = d; });
    // The cards move at once: their flights are the transitions' tests, and
    // a whole game of them would be most of this one's frames. Every tap still
    // goes through the table's ray casts and the UI's event system.
    platform::Subscription instantMoves = Games().GetGameEvents().OnGameInitialized.Add(
        [](HeartsGame& started) { started.GetTransitionFactory()->SetSkipTransitions(true); });
    TapButton(*Menu()->PlayButton());
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame(); }));
    HeartsGame& game = *Games().CurrentGame();
    ASSERT_FALSE(Games().IsActiveGameTutorial());
    GameEvents& events = Games().GetGameEvents();

    int banners = 0;
    int releases = 0;
    int dealsOnBanner = 0;
    platform::SubscriptionSet watch;
    watch += InGame().GetRoundState()->OnShowRound.Add([&]() {
        ++banners;
        EXPECT_EQ(InGame().GetRoundState()->View()->RoundText()->GetText(),
                  "Round " + std::to_string(game.CurrentRound()));
    });
    watch += events.OnRoundStartContinue.Add([&]() {
        ++releases;
        EXPECT_FALSE(InGame().IsStateActive(*InGame().GetRoundState()))
            << "the banner leaves the stack before the deal";
    });
    // Stores how many banners had been released at the latest deal. If the fourth deal came before
    // the fourth release, this would stay at 3 while releases went on to 4, and the comparison at
    // the end would fail.
    watch += events.OnCardsDealt.Add([&](const SeatCardIDs&) { dealsOnBanner = releases; });
    std::vector<int> finalTotals;
    std::vector<int> panelTotals;
    // Both sets of totals are copied inside the event, while the game and its HUD still exist; by
    // the time the lobby has settled they can no longer be asked.
    watch += events.OnGameOverCheck.Add([&](bool over) {
        if (over) {
            for (const auto& info : game.PlayerInfos()) {
                finalTotals.push_back(info->CurrentGameScore());
            }
            for (int seat = 0; seat < 4; ++seat) {
                panelTotals.push_back(Hud()->PlayerStats(seat)->GamePoints());
            }
        }
    });

    int holdRounds = 0;
    // No round has the number -1, so the first pass and the first hold are both taken as new.
    int lastPassRound = -1;
    int lastHoldRound = -1;
    int idle = 0;
    int bannerFrames = 0;
    int endFrames = 0;
    watch += InGame().GetRoundState()->OnShowRound.Add([&]() { bannerFrames = 0; });
    const bool finished = RunUntil(
        [&]() {
            // Asked first, because nothing below makes sense once the table is gone.
            if (SettledIn(Scenes::Lobby)) {
                return true;
            }
            // Compares addresses without touching the game, so the frames in which the table is
            // being loaded or taken down are waited out before anything reads the HUD or the hand.
            if (Games().CurrentGame() != &game || Hud() == nullptr) {
                return false;
            }
            ScoreStateView& hud = *Hud();
            // The counter goes up only while the banner is active and restarts with each banner;
            // the picture is taken on its fortieth frame.
            if (InGame().IsStateActive(*InGame().GetRoundState()) && ++bannerFrames == 40) {
                shots_->Take("hud_round_banner");
            }
            if (hud.GetAnimator()->IsInState("ShootTheMoon")) {
                shots_->Take("hud_moon_shot");
            }
            // Nine cards left of thirteen means four have been played. An idle count of 19 is the
            // last call before the next card is tapped.
            if (Hand().IsPlaying() && Hand().Cards().size() == 9 && idle == 19) {
                shots_->Take("hud_trick_mid_play");
            }
            if (AnswerSouvenirChoice()) {
                return false;
            }
            // The view is tested before it is used, and the board must be ready to take its
            // button. After the tap the call ends, because the tap has run frames and the states
            // read above may have changed.
            if (auto* board = InGame().GetRoundEndState()->View();
                board != nullptr && InGame().IsStateActive(*InGame().GetRoundEndState()) &&
                board->TakesContinue()) {
                TapButton(*board->CurrentContinueButton());
                return false;
            }
            // The count sits last in the condition, so it runs only while the screen is up with no
            // reward chosen. It equals 90 once, which gives a single tap.
            if (auto* end = InGame().GetGameEndState()->View();
                end != nullptr && InGame().IsStateActive(*InGame().GetGameEndState()) &&
                !end->RewardChosen() && ++endFrames == 90) {
                TapButton(*end->NormalRewardButton());
                return false;
            }
            if (Hand().IsPassing() && game.CurrentRound() != lastPassRound) {
                // Noted before the pass is made, so a pass that fails halfway is not started again
                // in the same round.
                lastPassRound = game.CurrentRound();
                PassThroughTheButton(game);
                return false;
            }
            if (Shown(hud.ContinueButton()) && game.CurrentRound() != lastHoldRound) {
                lastHoldRound = game.CurrentRound();
                // No hold is expected here, yet the button is still pressed, so an unexpected one
                // shows up as a failed count at the end instead of a game that hangs until the
                // limit.
                ++holdRounds;
                Settle();
                TapButton(*hud.ContinueButton());
                return false;
            }
            if (Hand().IsPlaying()) {
                // Twenty calls in a row with the hand in play come before each attempt, and the
                // count restarts even when no card could be reached.
                if (++idle >= 20) {
                    ExpectPanelsOnTheScores(game);
                    PlayOneCard();
                    idle = 0;
                }
            } else {
                idle = 0;
            }
            return false;
        },
        60 * 60 * 20);
    ASSERT_TRUE(finished) << "the game did not come back to the lobby";
    ASSERT_FALSE(finalTotals.empty()) << "the game never ended";
    EXPECT_EQ(panelTotals, finalTotals) << "the panels end on the game's totals";
    EXPECT_GE(*std::max_element(finalTotals.begin(), finalTotals.end()), 100);
    EXPECT_EQ(banners, releases) << "every banner released its deal";
    EXPECT_GE(banners, 2);
    EXPECT_EQ(dealsOnBanner, releases) << "the last deal came after its banner";
    // Left, right, across, then a round without passing, and so on.
    ASSERT_GE(passDirections_.size(), 3u);
    for (std::size_t i = 0; i < passDirections_.size(); ++i) {
        // Rounds without a pass are not recorded, so entry 3 belongs to round five and is LEFT
        // again. With nine banners there must be 9 - 9 / 4 = 7 entries.
        const char* expected[] = {"LEFT", "RIGHT", "ACROSS"};
        EXPECT_EQ(passDirections_[i], expected[i % 3]) << "pass " << i;
    }
    // Every fourth round keeps its cards; without a Golden Hand to offer it
    // goes on by itself.
    EXPECT_EQ(static_cast<int>(passDirections_.size()), banners - banners / 4);
    EXPECT_EQ(holdRounds, 0);
    ASSERT_TRUE(RunUntil([&report]() { return report.has_value(); }, 600));
    EXPECT_GT(report->XPGained, 0);
}

// Follows one Golden Hand from none owned, through a refused use and an accepted one, to a resumed
// game. The steps build on each other: the refusal must leave the item that the accepted use then
// spends, and the hand noted there is what the resumed game has to show.
TEST_F(HudGameTest, GoldenHandIsUsedBeforeTheFirstPassIsRefusedWithoutMovesAndSurvivesAKill) {
    Unlock(Games().GoldenHandPowerUpData());
    HeartsGame* game = StartGame();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(RunUntil([]() { return Hand().IsPassing(); }, 1200));
    Settle();
    ScoreStateView& hud = *Hud();
    ASSERT_TRUE(Shown(hud.GoldenHandButton()));
    auto* fan = Games().GetLevelInfo()->GetGoldenHandContainer();

    // None owned and never used: the pass waits, the button offers its store.
    EXPECT_EQ(hud.GoldenHandButtonText()->GetText(), "GET MORE");
    PickThree();
    ASSERT_TRUE(hud.PassButton()->Interactable());
    TapButton(*hud.PassButton());
    Settle();
    EXPECT_TRUE(Hand().IsPassing()) << "the first pass waits for a Golden Hand";
    EXPECT_EQ(Hand().Cards().size(), 13u);
    int stores = 0;
    platform::Subscription store = InGame().OnOpenGoldenHandStore.Add([&stores]() { ++stores; });
    TapButton(*hud.GoldenHandButton());
    EXPECT_EQ(stores, 1);
    // The quick store opened over the table; the player closes it.
    StoreStateMachine& quickStores = *App().GetStoreStateMachine();
    ASSERT_TRUE(RunUntil([&]() { return App().IsCurrent(quickStores); }, 120));
    PowerUpStoreStateView* storeView = quickStores.GetStoreGoldenHandState()->View();
    ASSERT_NE(storeView, nullptr);
    Frames(30);
    TapButton(*storeView->CloseButton());
    ASSERT_TRUE(RunUntil([&]() { return !App().IsStateActive(quickStores); }, 300));

    // The service refuses the use: nothing moves and nothing is spent.
    ASSERT_TRUE(Grant(ScoreStateView::GoldenHandItem, 1));
    EXPECT_EQ(hud.GoldenHandButtonText()->GetText(), "GOLDEN HAND");
    EXPECT_EQ(hud.GoldenHandCountText()->GetText(), "1");
    // Noted after three cards were picked; the ids are sorted, so lifted or moved cards do not
    // matter to the comparison.
    const std::vector<std::string> dealt = Ids(Hand().Cards());
    // Set up right before the tap it is meant for. The later use goes through without anything
    // being cleared, so the test counts on the failure striking one call.
    service_->InjectFailure("ConsumeItem", platform::backend::PlayFabErrorCode::InvalidParams);
    TapButton(*hud.GoldenHandButton());
    // Nothing is supposed to happen, so there is no condition to wait for; a fixed stretch of
    // frames gives a wrong move the time to show.
    Frames(180);
    EXPECT_EQ(Ids(Hand().Cards()), dealt);
    EXPECT_TRUE(fan->Cards().empty());
    EXPECT_EQ(Inventory().GetConsumableAmount(ScoreStateView::GoldenHandItem), 1);
    EXPECT_TRUE(Shown(hud.GoldenHandButton())) << "offered again";

    // The use goes through: the golden hand comes back to the fan and the
    // seats choose their passes again.
    std::vector<std::string> golden;
    platform::Subscription used =
        Games().GetGameEvents().OnGoldenHandWasUsed.Add([&]() { golden = Ids(fan->Cards()); });
    TapButton(*hud.GoldenHandButton());
    ASSERT_TRUE(RunUntil(
        [&]() {
            // The hand is already passing when the button is tapped, so that test alone would end
            // the wait at once. The animator's flag, the end of the cards' movement and the
            // returned pause button together mark the finished use.
            return hud.IsAnimatorBool(ScoreStateView::goldenHandEndedAnimatorBool) &&
                   Hand().IsPassing() && !Hand().IsInTransition() && Shown(hud.PauseButton());
        },
        1200));
    ASSERT_EQ(golden.size(), 13u);
    EXPECT_EQ(Ids(Hand().Cards()), golden);
    EXPECT_NE(golden, dealt);
    EXPECT_TRUE(fan->Cards().empty());
    EXPECT_EQ(Inventory().GetConsumableAmount(ScoreStateView::GoldenHandItem), 0);
    EXPECT_TRUE(Backend().UserData().UserFlagsData->HasUsedGoldenHand());
    EXPECT_FALSE(Shown(hud.GoldenHandButton())) << "once a round";
    EXPECT_TRUE(Shown(hud.PauseButton()));
    // Copied out, because Restart ends the run that game belongs to. The hud and fan pointers are
    // of that run too, and the code after it looks everything up again.
    const std::vector<int> scores = game->GetPlayerTotalPoints();

    // Killed now: the next start resumes the golden hand from the save.
    const std::optional<std::string> save = platform::FileStore::ReadText("hearts_save.txt");
    ASSERT_TRUE(save.has_value());
    Restart();
    // The text read before Restart is written back, so the next boot starts from the save of that
    // moment whatever the restart did to the file. This must come before BootTo.
    ASSERT_TRUE(platform::FileStore::WriteText("hearts_save.txt", *save));
    platform::Application::SetScreenSize(720, 1280);
    ASSERT_TRUE(BootTo(Scenes::Game));
    ASSERT_TRUE(RunUntil([]() { return Hand().IsPassing() && !Hand().IsInTransition(); }, 600));
    EXPECT_EQ(Ids(Hand().Cards()), golden);
    EXPECT_EQ(Games().CurrentGame()->GetPlayerTotalPoints(), scores);
    EXPECT_FALSE(Shown(Hud()->GoldenHandButton()));
    // Now used once, the pass goes.
    Settle();
    PickThree();
    TapButton(*Hud()->PassButton());
    EXPECT_TRUE(RunUntil([]() { return !Hand().IsPassing(); }, 60));
}

// Plays one card in the first trick, waits for the human's next turn and takes that card back. Two
// items are granted so that the count can be seen going from 2 to 1.
TEST_F(HudGameTest, UndoTakesTheHumansLastPlayBackOnlyOnItsTurnAndAfterTheFirstTrick) {
    Unlock(Games().UndoPowerUpData());
    ASSERT_TRUE(Grant(ScoreStateView::UndoItem, 2));
    HeartsGame* game = StartGame();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(RunUntil([]() { return Hand().IsPassing(); }, 1200));
    PassThroughTheButton(*game);
    ScoreStateView& hud = *Hud();
    // The first trick: no Undo.
    ASSERT_TRUE(RunUntil([]() { return Hand().IsPlaying(); }, 1200));
    Settle();
    EXPECT_FALSE(Shown(hud.UndoButton()));
    // This is the card that Undo brings back. Right after the tap the hand may still count as
    // playing, which is why the next wait also asks for the first trick to be over.
    PlayOneCard();
    // The human's next turn, after the first trick.
    ASSERT_TRUE(RunUntil([&]() { return Hand().IsPlaying() && !game->IsFirstTrick(); }, 1200));
    Settle();
    ASSERT_TRUE(Shown(hud.UndoButton()));
    EXPECT_FALSE(Shown(hud.UndoFlyout()));
    TapButton(*hud.UndoButton());
    ASSERT_TRUE(Shown(hud.UndoFlyout()));
    EXPECT_EQ(hud.UndoFlyoutText()->GetText(), "UNDO");
    EXPECT_EQ(hud.UndoCountText()->GetText(), "2");
    // The background closes it, the button opens it again.
    TapButton(*hud.UndoBackground());
    EXPECT_FALSE(Shown(hud.UndoFlyout()));
    TapButton(*hud.UndoButton());
    ASSERT_TRUE(Shown(hud.UndoFlyout()));

    // With thirteen cards dealt and one played, twelve are noted here, and the wait below is for
    // thirteen that have stopped moving.
    const std::vector<std::string> before = Ids(Hand().Cards());
    TapButton(*hud.UndoFlyout());
    ASSERT_TRUE(RunUntil(
        [&]() {
            return Hand().IsPlaying() && Hand().Cards().size() == before.size() + 1 &&
                   !Hand().IsInTransition();
        },
        1200))
        << "the human's previous card came back";
    Settle();
    EXPECT_EQ(Inventory().GetConsumableAmount(ScoreStateView::UndoItem), 1);
    EXPECT_EQ(game->UndoCountThisRound(), 1);
    EXPECT_FALSE(Shown(hud.UndoFlyout()));
    EXPECT_TRUE(game->IsFirstTrick()) << "back in the first trick";
    EXPECT_FALSE(Shown(hud.UndoButton()));
}

TEST_F(HudGameTest, PauseAsksForTheMenuOnceItsButtonHasLeft) {
    ASSERT_NE(StartGame(), nullptr);
    ASSERT_TRUE(RunUntil([]() { return Hand().IsPassing(); }, 1200));
    Settle();
    ScoreStateView& hud = *Hud();
    ASSERT_TRUE(Shown(hud.PauseButton()));
    int asked = 0;
    platform::Subscription pause =
        InGame().GetHUDState()->OnPauseMenuClicked.Add([&asked]() { ++asked; });
    TapButton(*hud.PauseButton());
    EXPECT_EQ(asked, 0) << "not before the button has moved out";
    ASSERT_TRUE(Shown(hud.PauseButton())) << "still moving out";
    // A second tap while the button is on its way out. The count of 1 afterwards shows that two
    // taps still make one request.
    TapButton(*hud.PauseButton());
    Settle();
    EXPECT_EQ(asked, 1);
    // The pause menu is up; its resume brings the HUD back.
    PauseMenuState& menu = *InGame().GetPauseMenuState();
    ASSERT_TRUE(InGame().IsCurrent(menu));
    TapButton(*menu.View()->CancelButton());
    Settle();
    EXPECT_FALSE(InGame().IsStateActive(menu));
    EXPECT_TRUE(Shown(hud.PauseButton()));
    EXPECT_TRUE(Shown(hud.PlayerStats(0)));
}

}  // namespace
}  // namespace hearts::test_support
