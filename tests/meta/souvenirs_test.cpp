// Locations and souvenirs: the points bar, the souvenir choice and its
// unlock in the location scene, and the unlocked-locations record.
#include <gtest/gtest.h>

#include "backend/playfab_progression.h"
#include "foundation/json_logger.h"
#include "meta/locations.h"
#include "meta/player_records.h"
#include "meta/souvenir_points_bar.h"
#include "meta/souvenir_unlock.h"
#include "platform/io/log.h"
#include "tests/support/meta_fixture.h"

namespace hearts::test_support {
namespace {

// Starts the backend before each test, so the bodies can use progression, inventory and user data
// at once.
class SouvenirsTest : public MetaFlowTest {
protected:
    void SetUp() override {
        MetaFlowTest::SetUp();
        ASSERT_TRUE(StartBackend());
    }

    // Plays the slot's authored unlock animation: its show cue, then its end cue.
    static void PlaySlotAnimation(SouvenirSlot& slot) {
        // The animator must already be running, which proves that the flow started the unlock.
        // Without a real animation to fire them, the cues are called by hand, in the order the
        // animation would send them.
        ASSERT_TRUE(slot.AnimatorEnabled());
        slot.OnShowSouvenirTrigger();
        slot.OnUnlockFinished();
    }
};

TEST_F(SouvenirsTest, TheBarFillsByTheGainsAndHoldsTheGameAtARoundsEnd) {
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));  // the new account's first souvenir
    auto& bar = platform::GameObject::Create("Bar").AddComponent<SouvenirPointsBar>();
    platform::GameObject::DontDestroyOnLoad(bar.GetGameObject());  // lives on into the table scene
    std::vector<std::pair<std::string, int>> feedback;
    // The handle must outlive the gains below, since a listener goes away with its subscription.
    const platform::Subscription sub =
        bar.OnFeedback.Add([&feedback](const std::string& trigger, int trail) {
            feedback.emplace_back(trigger, trail);
        });
    bar.Enable();
    EXPECT_EQ(bar.Value(), 0.0f);

    // The arguments are the new total, the gain and the total for a full bar. Here 30 of 120 would
    // be a quarter.
    bar.OnLocationXPChanged(30, 12, 120);
    engine().RunFrames(5);  // within the 1.1 s wait
    EXPECT_EQ(bar.Value(), 0.0f);
    bar.OnLocationXPChanged(45, 15, 120);  // a second gain restarts from where the bar stands
    ASSERT_TRUE(engine().RunUntil([&bar]() { return !bar.IsFilling(); }, 60));
    // The target comes from the latest total alone: 45 / 120 = 0.375. The gains of 12 and 15 are
    // not added up.
    EXPECT_FLOAT_EQ(bar.Value(), 0.375f);
    // The first gain gives the regular trigger with trail 0. The second arrives before the bar has
    // filled, so it escalates and the trail counts up to 1.
    EXPECT_EQ(feedback, (std::vector<std::pair<std::string, int>>{{"RegularFeedback", 0},
                                                                  {"EscalatingFeedback", 1}}));
    EXPECT_FALSE(bar.HoldsGame()) << "no game: nothing to hold";

    // A gain while every hand is empty (a round's end) holds the game's queue.
    skipTransitions_ = false;
    ASSERT_TRUE(Start(Setup("Normal")));
    // A game that has just started has dealt no cards, which gives the same empty hands as a
    // round's end.
    ASSERT_TRUE(Game()->AreHandsEmpty());
    bar.OnLocationXPChanged(50, 5, 120);
    EXPECT_TRUE(bar.HoldsGame());
    // The hold shows up as a playing animation on the game, and the end of the feedback must
    // release it, or the queue would stay blocked.
    EXPECT_TRUE(Game()->IsPlayingAnimation());
    bar.OnFeedbackAnimationEnd();
    EXPECT_FALSE(Game()->IsPlayingAnimation());

    // Leaving the view while holding lets the game go on.
    bar.OnLocationXPChanged(60, 10, 120);
    ASSERT_TRUE(bar.HoldsGame());
    bar.Disable();
    EXPECT_FALSE(bar.HoldsGame());
    EXPECT_FALSE(Game()->IsPlayingAnimation());

    // 30 / 120 is exactly representable, so plain equality holds. A location with no points to
    // gain gives 0 instead of a division by zero.
    EXPECT_EQ(SouvenirPointsBar::GetXPPercentage(30, 120), 0.25f);
    EXPECT_EQ(SouvenirPointsBar::GetXPPercentage(30, 0), 0.0f);
}

TEST_F(SouvenirsTest, TheChoicesFollowThePricesOfTheSeedContent) {
    const auto options = Progression().GetSouvenirUnlockOptions("Paris");
    ASSERT_EQ(options.size(), 3u);
    // The flag tells whether the account has been through a choice before. With true, the options
    // keep their order and each payment follows from its own price.
    const auto seen = SouvenirUnlockFlow::SetupSouvenirChoices(options, true);
    EXPECT_EQ(seen[0].payment, PaymentOption::Free);
    EXPECT_EQ(seen[1].payment, PaymentOption::Ads);
    EXPECT_EQ(seen[2].payment, PaymentOption::Premium);
    for (const auto& c : seen) {
        EXPECT_FALSE(c.isDarkened || c.isOnSale);
    }
    // The first choice of an account: only the last one, on sale.
    const auto first = SouvenirUnlockFlow::SetupSouvenirChoices(options, false);
    EXPECT_TRUE(first[0].isDarkened && first[1].isDarkened);
    EXPECT_FALSE(first[2].isDarkened);
    EXPECT_TRUE(first[2].isOnSale);
    // The original price is kept beside the sale, and the payment stays premium even though the
    // choice is on sale.
    EXPECT_EQ(first[2].origPrice, 100);
    EXPECT_EQ(first[2].payment, PaymentOption::Premium);
}

TEST_F(SouvenirsTest, ABoughtSouvenirIsShownInItsSlotAndStaysAfterARestart) {
    backend_->UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
    locations_->BuildCurrentLocation();
    ASSERT_FALSE(locations_->CurrentlyLoadedSouvenirs().empty());
    int closed = 0;
    int continued = 0;
    SouvenirUnlockFlow flow;
    const platform::Subscription onClose =
        flow.OnCloseSouvenirUnlock.Add([&closed]() { ++closed; });
    const platform::Subscription onContinue = manager_->GetGameEvents().OnRoundEndContinue.Add(
        [&continued, &closed]() { continued += closed; });
    flow.OnEnter();
    ASSERT_EQ(flow.Choices().size(), 3u);
    // The slot is picked on entry, before anything is chosen.
    ASSERT_NE(flow.SlotPointedAt(), nullptr);
    flow.OnSouvenirSelected(0);
    EXPECT_EQ(closed, 0) << "no click before the intro ends";
    flow.OnIntroEnded();
    flow.OnSouvenirSelected(0);
    // This click must have no effect, which the inventory count of 1 further down confirms.
    flow.OnSouvenirSelected(1);  // disarmed while the first is paid
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(flow.PlayingOuttro());
    Souvenir* souvenir = flow.SouvenirGranted();
    ASSERT_NE(souvenir, nullptr);
    // The souvenir is granted but still hidden. It becomes active only through the slot's
    // animation, after the outro.
    EXPECT_FALSE(souvenir->GetGameObject().ActiveSelf());
    // The outro's end starts the slot's animator, so it has to come before PlaySlotAnimation,
    // which asserts that the animator is on.
    flow.OnOuttroEnded();
    PlaySlotAnimation(*souvenir->Slot());
    EXPECT_TRUE(souvenir->GetGameObject().ActiveSelf());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(continued, 1) << "the round goes on after the screen closed";
    // Copied as a string because the souvenir object cannot be relied on after the restart; the
    // rebuilt scene is searched by this ID.
    const std::string id = souvenir->ID();
    EXPECT_EQ(Inventory().GetSouvenirsCountForLocation("Paris"), 1);
    // The first option was free, so the location's record shows nothing spent.
    EXPECT_EQ(
        backend_->UserData().UnlockedLocationsData->LocationsStatus().at("Paris").CurrencySpent, 0);

    // Work still under way is finished before the restart, so that the new session reads the
    // purchase from what was stored.
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Restart());
    locations_->BuildCurrentLocation();
    int shown = 0;
    for (auto* s : locations_->CurrentlyLoadedSouvenirs()) {
        EXPECT_EQ(s->GetGameObject().ActiveSelf(), s->ID() == id) << s->ID();
        // The comparison above would also pass if the bought souvenir were missing from the scene
        // and all others hidden. The count rules that out.
        shown += s->GetGameObject().ActiveSelf() ? 1 : 0;
        if (s->ID() == id) {
            EXPECT_EQ(s->Slot(), locations_->GetSouvenirSlotObject(id));
        }
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(SouvenirsTest, ASouvenirMissingFromTheSceneStillClosesTheScreenAndGoesOn) {
    backend_->UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
    locations_->ForgetCurrentLocation();  // no scene built
    int continued = 0;
    const platform::Subscription onContinue =
        manager_->GetGameEvents().OnRoundEndContinue.Add([&continued]() { ++continued; });
    platform::LogCapture log;
    // With room for one view, the three options are cut down to one choice, and that one must
    // still work.
    SouvenirUnlockFlow flow(1);  // more options than choice views
    flow.OnEnter();
    EXPECT_EQ(flow.Choices().size(), 1u);
    flow.OnIntroEnded();
    flow.OnSouvenirSelected(0);
    ASSERT_TRUE(Settle());
    // There is no slot to animate, so no cue is sent here. The flow has to finish by itself, and
    // exactly once.
    EXPECT_EQ(continued, 1);
}

// Two stored spellings of one city become a single entry. Their counts are added: 3 + 1 games and
// 10 + 5 currency.
TEST_F(SouvenirsTest, TheLocationRecordMergesTheOldNewYorkKeyAndMendsMissingStatuses) {
    const std::map<std::string, std::string> stored = {
        {"UnlockedLocations",
         R"({"unlockedLocations":["Paris","New York","Newyork","Venice"],"locationsStatus":{)"
         R"("Paris":{"GamesCompleted":2,"CurrencySpent":0,"UnlockDate":"2027-01-01T00:00:00Z","LocationCompleted":false},)"
         R"("New York":{"GamesCompleted":3,"CurrencySpent":10,"UnlockDate":"2027-01-02T00:00:00Z","LocationCompleted":false},)"
         R"("Newyork":{"GamesCompleted":1,"CurrencySpent":5,"UnlockDate":"2027-01-05T00:00:00Z","LocationCompleted":false}}})"}};
    auto record =
        PlayFabData::GetUserData<UnlockedLocationsData>(&stored, "UnlockedLocations", false);
    // The merged key appears once, in the place of the first spelling, and the order of the others
    // is kept.
    EXPECT_EQ(record->UnlockedLocations(),
              (std::vector<std::string>{"Paris", "Newyork", "Venice"}));
    EXPECT_FALSE(record->LocationsStatus().contains("New York"));
    EXPECT_EQ(record->LocationsStatus().at("Newyork").GamesCompleted, 4);
    EXPECT_EQ(record->LocationsStatus().at("Newyork").CurrencySpent, 15);
    EXPECT_TRUE(record->LocationsStatus().contains("Venice")) << "a status is made for it";
    // Paris has 2, the merged entry 4 and the newly made Venice status 0, which gives 6. Merging
    // must neither lose nor double games.
    EXPECT_EQ(record->TotalGamesCompleted(), 6);

    platform::LogCapture log;
    // An unknown ID falls back to the first index and logs it, so callers get a number that looks
    // valid.
    EXPECT_EQ(locations_->GetIndexForLocationID("Atlantis"), 0);
    EXPECT_TRUE(log.ContainsText("No Index Found For LocationID Atlantis"));
}

TEST_F(SouvenirsTest, ASouvenirInASlotTheSceneLacksIsSkipped) {
    platform::LogCapture log;
    // Builds the scene with only three slots, fewer than the location's content has levels for.
    Location* built = locations_->BuildCurrentLocation(3);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->Slots().size(), 3u);
    for (auto* s : locations_->CurrentlyLoadedSouvenirs()) {
        EXPECT_LE(locations_->GetSouvenirDataInCurrentLocation(s->ID())->SlotNumber, 3);
    }
    // Each slot has three alternatives, so 3 x 3 = 9 are loaded and those for higher slots are
    // left out.
    EXPECT_EQ(locations_->CurrentlyLoadedSouvenirs().size(), 9u) << "three levels of three";
}

TEST(LocationAmbience, TheLevelPicksTheAmbience) {
    LocationData data;
    data.LocationID = "Paris";
    data.SetAssetsForIndex(0);
    // The bands are levels 0 to 1, 2 to 4 and 5 to 7, tested at their edges. Pointers are
    // compared, so the lookup must return the member of data itself and not a copy.
    for (const auto& [level, expected] :
         std::vector<std::pair<int, const AudioClipData*>>{{0, &data.ambience1},
                                                           {1, &data.ambience1},
                                                           {2, &data.ambience2},
                                                           {4, &data.ambience2},
                                                           {5, &data.ambience3},
                                                           {7, &data.ambience3}}) {
        EXPECT_EQ(LocationData::AmbienceForLevel(data, level), expected) << level;
    }
    // Shows that the bands really carry different clips; different addresses alone would not prove
    // that.
    EXPECT_NE(data.ambience1.audioClips, data.ambience3.audioClips);
    EXPECT_EQ(data.LocationPrefabPath, "Locations/Paris");
}

}  // namespace
}  // namespace hearts::test_support
