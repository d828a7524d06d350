// The souvenir and power-up screens in the whole app against the local
// back-end service: the souvenir choice and its slot in the location scene,
// the points bar over the table, the power-up unlock popup after a level-up
// and the quick stores. Every press goes through the touch path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "foundation/json_logger.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "meta/game_souvenir_points_bar_screen.h"
#include "meta/locations.h"
#include "meta/meta_records.h"
#include "meta/meta_screens.h"
#include "meta/player_records.h"
#include "meta/souvenir_points_bar.h"
#include "meta/souvenir_unlock_screen.h"
#include "platform/input/input.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/round_end_screen.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

// Plays the souvenir and power-up screens inside the running app, from a real round end or store
// request to what the player sees and owns afterwards. A test brings the app into a state, waits
// in bounded frames until the screen accepts input, taps it, and then checks both the view and the
// client's inventory. Purchases are answered some frames later, so balances are waited for, then
// watched a little longer to catch a second charge. The tests share one fixture, which puts them
// at a table in a normal game.
constexpr const char* HC = "HC";

// The static accessors look their object up on each call, so they stay usable after Restart() has
// replaced the app. They dereference without a check and need a running app with its state
// machines in place.
class SouvenirScreensTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(StartNormalGame());
    }

    static InGameStateMachine& InGame() { return *App().GetInGameStateMachine(); }
    static SouvenirUnlockState& UnlockState() { return *InGame().GetSouvenirUnlockState(); }
    static StoreStateMachine& Stores() { return *App().GetStoreStateMachine(); }
    static PlayFabInventory& Inventory() { return *Backend().Inventory(); }
    static int Diamonds() { return Inventory().GetCurrency(HC); }

    // A press and release at the centre of the element, as a finger would.
    void Tap(const platform::Component& element) {
        // The element's own game object must carry the RectTransform. A failed assertion leaves
        // only this helper, and the calling test goes on.
        auto* rect = element.GetGameObject().GetComponent<platform::RectTransform>();
        ASSERT_NE(rect, nullptr);
        // Read once, so press and release land on the same point even if the element moves in
        // between.
        const glm::vec2 at = rect->ScreenRect().Center();
        platform::Input::PointerDown(at);
        // Separates press and release into different frames, so the input code sees both; the
        // frames after the release let the click take effect.
        Frames(1);
        platform::Input::PointerUp(at);
        Frames(2);
    }

    // The game's round end reaches the table's machine; the round-end board
    // it shows first is left through its button, as the player would.
    void EndRound() {
        Games().GetGameEvents().OnRoundOverCheck.Invoke(true);
        RoundEndState* board = InGame().GetRoundEndState();
        // Without an active board there is nothing to leave, and the next state has already been
        // reached.
        if (board == nullptr || !InGame().IsStateActive(*board)) {
            return;
        }
        // The board takes its time before it accepts a continue, and the button is looked up after
        // that, as the current one may differ by then.
        ASSERT_TRUE(RunUntil(
            [board]() { return board->View() != nullptr && board->View()->TakesContinue(); }, 600));
        Tap(*board->View()->CurrentContinueButton());
        // The callers look at the state that follows, so the board must be gone before this
        // returns.
        ASSERT_TRUE(RunUntil([board]() { return !InGame().IsStateActive(*board); }, 600));
        Frames(2);
    }

    // The view does not exist until the state has built it, so null counts as not ready. Callers
    // wait for this before they tap a choice.
    bool ChoicesArmed() {
        return RunUntil(
            []() {
                auto* view = UnlockState().View();
                return view != nullptr && view->Flow()->Armed();
            },
            240);
    }
};

TEST_F(SouvenirScreensTest, ASouvenirBoughtForDiamondsStandsInItsSlotAndStaysAfterARestart) {
    // Marked as seen, so the tutorial does not come between the round's end and the choice.
    Backend().UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
    int continued = 0;
    // A counter rather than a flag, so a round continued twice would show.
    const platform::Subscription onContinue =
        Games().GetGameEvents().OnRoundEndContinue.Add([&continued]() { ++continued; });
    const int before = Diamonds();
    EndRound();
    ASSERT_TRUE(InGame().IsCurrent(UnlockState())) << "a new account owes its first souvenir";
    EXPECT_EQ(continued, 0) << "the round waits for the choice";
    ASSERT_TRUE(ChoicesArmed());
    SouvenirUnlockStateView& view = *UnlockState().View();
    EXPECT_TRUE(view.SouvenirSlotArrow()->ActiveSelf()) << "the arrow points at the slot";

    // Free, video and diamonds, as the seed content prices Paris's first level.
    const auto& choices = view.SouvenirChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0]->ActivePaymentOption(), PaymentOption::Free);
    EXPECT_EQ(choices[1]->ActivePaymentOption(), PaymentOption::Ads);
    ASSERT_EQ(choices[2]->ActivePaymentOption(), PaymentOption::Premium);
    EXPECT_EQ(choices[2]->PremiumPriceText()->GetText(), "15");
    // Copied, because the id is still needed after the restart, when this view and its flow are no
    // longer used.
    const std::string bought = view.Flow()->Choices()[2].option->SouvenirId;

    // The two taps follow each other without waiting for the payment. One continue, one souvenir
    // and one charge of 15 show below that the second tap bought nothing.
    Tap(*choices[2]->ShownButton());
    Tap(*choices[0]->ShownButton());  // a second choice while the first is paid
    ASSERT_TRUE(RunUntil([]() { return !InGame().IsStateActive(UnlockState()); }, 60 * 10));
    EXPECT_EQ(continued, 1) << "the round goes on once the souvenir stands in its slot";
    // The state can close before the payment has reached the inventory, so the balance gets its
    // own wait.
    ASSERT_TRUE(RunUntil([before]() { return Diamonds() == before - 15; }, 300));
    // Extra frames give a late second charge the time to appear before the balance is read again.
    Frames(60);
    EXPECT_EQ(Diamonds(), before - 15) << "paid once";
    EXPECT_EQ(Inventory().GetSouvenirsCountForLocation("Paris"), 1);
    Souvenir* souvenir = LocationsManager::Instance()->GetSouvenirObjectInCurrentLocation(bought);
    ASSERT_NE(souvenir, nullptr);
    EXPECT_TRUE(souvenir->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(view.HardCurrencyText()->GetText(), std::to_string(before - 15));

    Restart();
    Boot();
    // The app may come back at the table or in the lobby. From the lobby the game is entered
    // through the menu, because the souvenirs to check stand in the location scene.
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game) || SettledIn(Scenes::Lobby); }));
    if (!SettledIn(Scenes::Game)) {
        ASSERT_TRUE(MenuReady());
        Menu()->PlayButton()->Click();
        ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game); }));
    }
    int shown = 0;
    // All souvenirs of the location are loaded, and just the bought one is active; the others are
    // present but switched off.
    for (Souvenir* s : LocationsManager::Instance()->CurrentlyLoadedSouvenirs()) {
        EXPECT_EQ(s->GetGameObject().ActiveSelf(), s->ID() == bought) << s->ID();
        shown += s->GetGameObject().ActiveSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LocationsManager::Instance()->CurrentlyLoadedSouvenirs().size(), 21u)
        << "three souvenirs for each of the seven slots";
}

TEST_F(SouvenirScreensTest, ASouvenirMissingFromTheSceneClosesTheChoiceAndTheRoundGoesOn) {
    Backend().UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
    // Done before the round ends, so the choice opens with no location to look its souvenir up in.
    LocationsManager::Instance()->ForgetCurrentLocation();  // no scene object to animate
    int continued = 0;
    const platform::Subscription onContinue =
        Games().GetGameEvents().OnRoundEndContinue.Add([&continued]() { ++continued; });
    EndRound();
    ASSERT_TRUE(ChoicesArmed());
    SouvenirUnlockStateView& view = *UnlockState().View();
    EXPECT_FALSE(view.SouvenirSlotArrow()->ActiveSelf()) << "no slot to point at";
    Tap(*view.SouvenirChoices()[0]->ShownButton());
    ASSERT_TRUE(RunUntil([]() { return !InGame().IsStateActive(UnlockState()); }, 60 * 10));
    EXPECT_EQ(continued, 1);
    // The purchase counts even though there was no object to show; the inventory receives it in
    // its own time.
    EXPECT_TRUE(RunUntil([]() { return Inventory().GetSouvenirsCountForLocation("Paris") == 1; }));
}

TEST_F(SouvenirScreensTest, TheBarFillsByTheTrickPointsAndAFullBarOpensTheChoiceAtTheRoundsEnd) {
    auto& progression = Backend().Progression();
    // Takes the free souvenir straight through the progression. Otherwise the first one, still
    // owed, would open the choice at the round's end whatever the bar holds.
    for (const auto& option : progression.GetSouvenirUnlockOptions("Paris")) {
        if (option.Price.first == HC && option.Price.second == 0) {
            progression.OnSouvenirSelected(option);
        }
    }
    ASSERT_TRUE(RunUntil([]() { return Inventory().GetSouvenirsCountForLocation("Paris") == 1; }));
    GameSouvenirPointsBarView* host = InGame().GetSouvenirPointsBarState()->View();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(InGame().IsStateActive(*InGame().GetSouvenirPointsBarState()));
    SouvenirPointsBar& bar = *host->PointsBar();
    bar.Enable();
    // Enabling the bar can start a fill, so its value is read as the starting point once it rests.
    ASSERT_TRUE(RunUntil([&bar]() { return !bar.IsFilling(); }, 300));
    const float start = bar.Value();
    const int needed = progression.GetRequiredXpForNextLocationLevel("Paris");
    // The gains of 4 and 6 points are small against this, which keeps the level open until the
    // large gain further down.
    ASSERT_GT(needed, 20);

    // Two tricks the human avoided: the second restarts the fill.
    progression.GainLocationXPForPointsAvoided(4);
    // Time for the first gain to be taken up before the second one arrives.
    Frames(30);
    progression.GainLocationXPForPointsAvoided(6);
    // Worked out from the experience after both gains, so the bar has to end at their sum and not
    // at the first gain's mark.
    const float target =
        SouvenirPointsBar::GetXPPercentage(progression.GetLocationXp("Paris"), needed);
    ASSERT_GT(target, start);
    // After its wait the bar fills over several frames, never in one step.
    ASSERT_TRUE(RunUntil([&bar, start]() { return bar.Value() > start; }, 300));
    // Checked on the first frame that moved: a bar that jumped would already be at the target.
    EXPECT_LT(bar.Value(), target);
    auto* fill = platform::GameObject::Find("Fill")->GetComponent<platform::Image>();
    ASSERT_TRUE(RunUntil([&bar]() { return !bar.IsFilling(); }, 300));
    EXPECT_FLOAT_EQ(bar.Value(), target);
    // The drawn image has to agree with the bar's own value.
    EXPECT_FLOAT_EQ(fill->FillAmount(), target);

    // A gain that completes the level fills the bar at once; the round's end
    // then opens the choice instead of going on.
    progression.GainLocationXPForPointsAvoided(needed);
    EXPECT_FLOAT_EQ(bar.Value(), 1.0f);
    EXPECT_TRUE(bar.IsFull());
    EndRound();
    EXPECT_TRUE(InGame().IsCurrent(UnlockState()));
    Frames(10);
    // The choice screen has a bar of its own, which must show the same full level.
    EXPECT_FLOAT_EQ(UnlockState().View()->PointsBar()->Value(), 1.0f);
}

TEST_F(SouvenirScreensTest, TheGoldenHandPopupFollowsTheLevelThatUnlocksIt) {
    ASSERT_TRUE(LeaveGame());
    ASSERT_TRUE(MenuReady());
    const auto& row = Backend().TitleData().PowerUpUnlockData->GetPowerUpItemData("GoldenHand");
    auto& progression = Backend().Progression();
    // Today's login reward taken, so the calendar does not open by itself
    // over the lobby between the games.
    Backend().UserData().DailyLoginRewardsEarnedData->SetNumDailyLoginRewardsEarned(1);
    // Level by level up to the Golden Hand's level; Undo's level brings no popup.
    while (progression.GetPlayerLevel() < row.UnlockLevel) {
        Menu()->PlayButton()->Click();
        ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame(); }));
        // Marks the game as finished, since no cards are played. The wait after leaving looks for
        // this flag to be cleared again, which shows that the lobby has dealt with the result.
        Games().SetLastGameCompleted(true);
        // Only the missing part is granted: with 100 required and 30 held, for example, it is 70.
        // This avoids passing two levels at once.
        progression.OnGameEndRewardSelected(
            progression.GetRequiredXpForNextPlayerLevel() - progression.GetPlayerXp(), 0);
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(RunUntil([]() { return !Games().LastGameCompleted(); }, 60 * 20));
        // Below the target level the lobby must be free of popups and ready for the next game. On
        // the last pass the popup lies over it, so neither is asked.
        if (progression.GetPlayerLevel() < row.UnlockLevel) {
            EXPECT_FALSE(App().IsStateActive(Popups()));
            ASSERT_TRUE(MenuReady());
        }
    }
    ASSERT_TRUE(RunUntil([]() { return App().IsCurrent(Popups()); }, 120));
    auto* state =
        platform::GameObject::Find("UnlockGoldenHandState")->GetComponent<UnlockGoldenHandState>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(Popups().IsCurrent(*state));
    UnlockPowerUpStateView& view = *state->View();
    EXPECT_EQ(view.HeaderText()->GetText(), "Golden Hand");
    EXPECT_EQ(view.CountText()->GetText(), "x " + std::to_string(row.InitialCount));
    Frames(30);
    Tap(*view.ContinueButton());
    EXPECT_FALSE(App().IsStateActive(Popups()));
}

TEST_F(SouvenirScreensTest, AQuickStoreSellsOnceAndSaysWhenDiamondsAreShort) {
    const int before = Diamonds();
    // The starting stock, so the checks below measure what the purchase added.
    const int owned = Inventory().GetConsumableAmount("Consumable.GoldenHand");
    InGame().OnOpenStore("Consumable.GoldenHand");
    ASSERT_TRUE(App().IsCurrent(Stores()));
    // The same view serves all three visits, so the reference stays in use after the store has
    // closed.
    PowerUpStoreStateView& view = *Stores().GetStoreGoldenHandState()->View();
    ASSERT_TRUE(Stores().IsCurrent(*Stores().GetStoreGoldenHandState()));
    ASSERT_NE(view.Bundle().BundleData(), nullptr);
    const int price = static_cast<int>(view.Bundle().BundleData()->OriginalPrice);
    const int amount = view.Bundle().ShownItems().front().Amount;
    // Together with the next check this needs a balance from one price up to just under two: at a
    // price of 50, from 50 to 99. The first visit can then pay and the second cannot.
    ASSERT_GE(before, price);
    ASSERT_LT(before - price, price) << "the second visit must be short";
    EXPECT_EQ(view.DiamondsText()->GetText(), std::to_string(before));
    Frames(20);

    Tap(*view.BuyButton());
    Tap(*view.BuyButton());  // one purchase per visit
    // This window opens after a refusal too, so it shows that an answer came and not which one;
    // the balance decides that.
    ASSERT_TRUE(RunUntil([&view]() { return view.ContinueWindow()->ActiveSelf(); }, 300));
    ASSERT_TRUE(RunUntil([&]() { return Diamonds() == before - price; }, 300));
    Frames(60);
    EXPECT_EQ(Diamonds(), before - price);
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.GoldenHand"), owned + amount);
    EXPECT_EQ(view.DiamondsText()->GetText(), std::to_string(before - price));
    EXPECT_TRUE(Backend().UserData().UnlockedPowerupsData->Contains("GoldenHand"))
        << "bought before its level: unlocked at once";
    Tap(*view.ContinueButton());
    EXPECT_FALSE(App().IsStateActive(Stores()));

    InGame().OnOpenStore("Consumable.GoldenHand");
    Frames(20);
    Tap(*view.BuyButton());
    // The same window as after a sale, this time with the failure text inside it.
    ASSERT_TRUE(RunUntil([&view]() { return view.ContinueWindow()->ActiveSelf(); }, 300));
    EXPECT_EQ(view.FailureMessageText()->GetText(), "Not enough diamonds!");
    // The text could be set on a hidden object, so its visibility is checked separately.
    EXPECT_TRUE(view.FailureMessageText()->GetGameObject().ActiveInHierarchy());
    Frames(30);
    EXPECT_EQ(Diamonds(), before - price) << "nothing taken";
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.GoldenHand"), owned + amount);
    Tap(*view.ContinueButton());
    EXPECT_FALSE(App().IsStateActive(Stores()));

    // Leaving without buying.
    InGame().OnOpenStore("Consumable.GoldenHand");
    Frames(20);
    // Closing needs no answer from the service, so the store must be gone as soon as the tap is
    // handled.
    Tap(*view.CloseButton());
    EXPECT_FALSE(App().IsStateActive(Stores()));
}

}  // namespace
}  // namespace hearts::test_support
