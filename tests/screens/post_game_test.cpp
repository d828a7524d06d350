// After a game: the lobby's experience and level-up sequence, the popup the
// root chooses after a level-up, and the rate-us popup's answers.
#include <optional>
#include <string>
#include <vector>

#include "backend/backend_consts.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "foundation/hearts_player_prefs.h"
#include "meta/locations.h"
#include "meta/meta_records.h"
#include "platform/io/storage.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

// Drives what the lobby and the root state machine do once a game is over. SetUp boots into the
// first game and leaves it, so each test starts in a ready lobby with a subscription that collects
// the level-ups the lobby raises. Some tests run the whole path, from a granted reward through the
// back end's report to the lobby's own event; others call the menu, popup or root handlers
// directly to reach one rule. Loops over cases reset preferences and remove leftover popups,
// because both would otherwise carry over into the next case.
class PostGameTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(BootTo(Scenes::Game));
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(MenuReady());
        levelUps_ = Lobby().OnPlayerLevelUp.Add(
            [this](const PlayerLevelUpdatedData& data) { reported_.push_back(data); });
    }

    // A completed game's reward, granted as the lobby loads.
    bool FinishGameWithExperience(int xp) {
        Menu()->PlayButton()->Click();
        if (!RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame(); })) {
            return false;
        }
        // No hand is played: the completed flag and the reward are set directly. Both have to be
        // in place before LeaveGame, because loading the lobby is what acts on them.
        Games().SetLastGameCompleted(true);
        Backend().Progression().OnGameEndRewardSelected(xp, 0);
        return LeaveGame();
    }

    std::vector<PlayerLevelUpdatedData> reported_;
    // Declared after reported_, so it is destroyed before the vector its callback writes to.
    platform::Subscription levelUps_;
};

TEST_F(PostGameTest, ALevelUpPlaysTheSequenceUpdatesTheLevelAndHandsTheLobbyBack) {
    const int levelBefore = Backend().Progression().GetPlayerLevel();
    // This catches the back end's report, which comes before the level-up sequence. The fixture's
    // reported_ fills later, when the lobby raises its own event, so the two mark the start and
    // the end of the sequence.
    std::optional<PlayerLevelUpdatedData> report;
    platform::Subscription seen = Backend().Events().OnPlayerLevelUpdated.Add(
        [&report](const PlayerLevelUpdatedData& d) { report = d; });
    ASSERT_TRUE(FinishGameWithExperience(500));
    ASSERT_TRUE(RunUntil([&report]() { return report.has_value(); }, 600));
    ASSERT_TRUE(report->LeveledUp);
    EXPECT_TRUE(Games().LastGameCompleted()) << "held until the sequence ends";

    // The clips run to their end cues: the lobby is handed back once.
    ASSERT_TRUE(RunUntil([this]() { return !reported_.empty(); }, 60 * 20));
    EXPECT_FALSE(Games().LastGameCompleted());
    EXPECT_EQ(reported_.size(), 1u);
    EXPECT_GT(Backend().Progression().GetPlayerLevel(), levelBefore);
    // Five more seconds of frames, at 60 a second, give a second end cue the chance to raise the
    // event again.
    Frames(60 * 5);
    EXPECT_EQ(reported_.size(), 1u) << "raised exactly once";
    // Not every level brings a location, so the carousel is checked only when the report names
    // one.
    if (!report->UnlockedLocation.empty()) {
        auto* locations = LocationsManager::Instance();
        ASSERT_NE(locations->CurrentLocationData(), nullptr);
        EXPECT_EQ(locations->CurrentLocationData()->LocationID, report->UnlockedLocation)
            << "the carousel ends on the unlocked location";
    }
}

TEST_F(PostGameTest, AFailedReportOrTheMaximumLevelStillHandsTheLobbyBack) {
    Games().SetLastGameCompleted(true);
    Backend().Events().OnPlayerLevelRequestFailed.Invoke();
    // No frame runs between the event and this check, so the flag has to be cleared inside Invoke
    // itself.
    EXPECT_FALSE(Games().LastGameCompleted());
    EXPECT_TRUE(reported_.empty());
}

TEST_F(PostGameTest, TheLevelUpRuleChoosesOnePopup) {
    struct Case {
        const char* name;
        std::vector<std::string> unlocked;
        bool rated;
        bool disliked;
        int declined;
        bool expectPopup;
    };
    // The player is below level 4 here: only an unlock popup may follow.
    const std::vector<Case> cases = {
        {"golden hand and blocker", {"GoldenHand", "PointsBlocker"}, false, false, 0, true},
        {"blocker", {"PointsBlocker"}, false, false, 0, true},
        {"nothing unlocked below level 4", {}, false, false, 0, false},
    };
    // Below this level rate-us is ruled out, which is why the case without unlocks can expect no
    // popup at all.
    ASSERT_LT(Backend().Progression().GetPlayerLevel(), AppUIStateMachine::levelToShowRateUs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeartsPlayerPrefs::SetHasRated(c.rated);
        HeartsPlayerPrefs::SetHasDisliked(c.disliked);
        HeartsPlayerPrefs::SetDeclinedToRateCount(c.declined);
        PlayerLevelUpdatedData data;
        data.LeveledUp = true;
        data.UnlockedPowerUps = c.unlocked;
        // Calling the root's handler directly skips the lobby's sequence, so the choice of popup
        // is tested on its own.
        App().OnPlayerLevelUp(data);
        EXPECT_EQ(App().IsCurrent(Popups()), c.expectPopup);
        EXPECT_FALSE(Popups().IsStateActive(*Popups().GetRateUsState()));
        // A popup left open would still be current in the next case, and the one that expects no
        // popup would then fail.
        if (App().IsStateActive(Popups())) {
            App().RemoveState(Popups());
        }
    }
}

TEST_F(PostGameTest, TheRateUsAnswersWriteTheirPreferences) {
    struct Case {
        const char* name;
        std::vector<bool> presses;  // true: the positive button
        bool reviewed, disliked, surveyTaken, surveyDeclined;
        int declinedCount;
    };
    // The first press alone decides disliked; the second decides between rating and later, or
    // between survey and later. Only "yes, later" adds to the declined count, so a player who said
    // no and then skipped the survey stays at 0.
    const std::vector<Case> cases = {
        {"yes, rate", {true, true}, true, false, false, false, 0},
        {"yes, later", {true, false}, false, false, false, false, 1},
        {"no, survey", {false, true}, false, true, true, false, 0},
        {"no, later", {false, false}, false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing everything makes the default of 0 in the reads below mean that this case did
        // not write the key.
        platform::PlayerPrefs::DeleteAll();
        App().ShowRateUs();
        auto* view = Popups().GetRateUsState()->View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->CurrentScreen(), RateUsStateView::RateUsScreen::Initial);
        for (bool positive : c.presses) {
            // The same two handlers serve both questions, so what the second press means depends
            // on the screen the first one led to.
            positive ? view->OnPositiveButtonClicked() : view->OnNegativeButtonClicked();
        }
        ASSERT_TRUE(RunUntil([]() { return !App().IsStateActive(Popups()); }, 120))
            << "the move-out ends with the popup closed";
        EXPECT_EQ(platform::PlayerPrefs::GetInt("reviewed", 0), c.reviewed ? 1 : 0);
        EXPECT_EQ(platform::PlayerPrefs::GetInt("disliked", 0), c.disliked ? 1 : 0);
        EXPECT_EQ(platform::PlayerPrefs::GetInt("surveyTaken", 0), c.surveyTaken ? 1 : 0);
        EXPECT_EQ(platform::PlayerPrefs::GetInt("surveyDeclined", 0), c.surveyDeclined ? 1 : 0);
        EXPECT_EQ(platform::PlayerPrefs::GetInt("declinedToReviewCount", 0), c.declinedCount);
        // The view outlives the closed popup and must be back on its first screen, or the next
        // case's presses would answer the wrong question.
        EXPECT_EQ(view->CurrentScreen(), RateUsStateView::RateUsScreen::Initial);
    }
}

TEST_F(PostGameTest, TheLobbysRewardedVideoGrantsTheBackEndsAmount) {
    const int before = Backend().Inventory()->GetCurrency("HC");
    // A completion that claims a large reward: the back end grants its own.
    Menu()->OnRewardedVideoRewarded(true, "", RewardedVideoLocation::RV_Lobby_Diamonds, "HC",
                                    100000);
    // The wait ends on any change of the balance, so a grant of the claimed 100000 would get past
    // it and fail on the amount below.
    ASSERT_TRUE(
        RunUntil([before]() { return Backend().Inventory()->GetCurrency("HC") != before; }, 300));
    EXPECT_EQ(Backend().Inventory()->GetCurrency("HC") - before,
              BackendConsts::LobbyRewardedVideoDiamonds);
}

TEST_F(PostGameTest, TheCarouselWrapsAndIgnoresPressesDuringASlide) {
    auto* locations = LocationsManager::Instance();
    const int count = static_cast<int>(locations->LocationDatas().size());
    // With a single location, stepping back from 0 would land on 0 again and the wrap would prove
    // nothing.
    ASSERT_GT(count, 1);
    locations->SetCurrentLocationIndex(0);
    Menu()->SelectPreviousLevel(0.16f);
    // The index moves as soon as the slide is requested, before any frame runs; the slide only
    // catches up with it. With three locations, 0 steps back to 2.
    EXPECT_EQ(locations->CurrentLocationIndex(), count - 1);
    ASSERT_TRUE(RunUntil([]() { return !Menu()->IsSliding(); }, 60));
    Menu()->SelectNextLevel(0.16f);
    EXPECT_EQ(locations->CurrentLocationIndex(), 0);
    Menu()->SelectNextLevel(0.16f);  // ignored while the slide runs
    // Had the second press counted, the index would be 1 here.
    EXPECT_EQ(locations->CurrentLocationIndex(), 0);
    ASSERT_TRUE(RunUntil([]() { return !Menu()->IsSliding(); }, 60));
    EXPECT_EQ(Menu()->CurrentLocationUI().name->GetText(),
              locations->CurrentLocationData()->LocationName);
}

TEST_F(PostGameTest, ALevelUpEndsOnItsLocationOrWithTheMusicBack) {
    auto* locations = LocationsManager::Instance();
    auto* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    const int count = static_cast<int>(locations->LocationDatas().size());
    ASSERT_GT(count, 1);

    // Without an unlock the sequence ends where it began, with the
    // location's music playing again.
    PlayerLevelUpdatedData plain;
    plain.LeveledUp = true;
    Menu()->OnPlayerLevelUpdated(plain);
    audio->StopAmbienceAndMusic();
    ASSERT_TRUE(RunUntil([audio]() { return audio->CurrentMusic() == nullptr; }, 600))
        << "the music fades out";
    Menu()->OnLevelUpFinished();
    // Read without running a frame, so OnLevelUpFinished itself must have started the music again.
    EXPECT_NE(audio->CurrentMusic(), nullptr);
    EXPECT_FALSE(Games().LastGameCompleted());

    // Unlocking the first listed location steps back to the last one, so
    // the slide that follows lands on the first, never on index -1.
    PlayerLevelUpdatedData unlock;
    unlock.LeveledUp = true;
    unlock.UnlockedLocation = locations->LocationDatas().front().LocationID;
    Menu()->OnPlayerLevelUpdated(unlock);
    Menu()->OnLevelUpFinished();
    EXPECT_EQ(locations->CurrentLocationIndex(), count - 1);
    // These calls depend on their order: OnLevelUpFinished has placed the index one before the
    // unlocked location, this one slides forward onto it, and OnUnlockLocationFinished closes the
    // sequence once the slide is over. With three locations the index goes from 2 to 0.
    Menu()->OnAnimateToUnlockedLocation();
    ASSERT_TRUE(RunUntil([]() { return !Menu()->IsSliding(); }, 120));
    Menu()->OnUnlockLocationFinished();
    EXPECT_EQ(locations->CurrentLocationIndex(), 0);
    EXPECT_EQ(Menu()->CurrentLocationUI().name->GetText(),
              locations->LocationDatas().front().LocationName);
    EXPECT_FALSE(Menu()->IsSliding());
}

TEST_F(PostGameTest, ARefreshReselectsTheLocationInPlaceAndAZeroLengthZoomJumps) {
    auto* locations = LocationsManager::Instance();
    locations->SetCurrentLocationIndex(static_cast<int>(locations->LocationDatas().size()) - 1);
    Backend().Events().OnRefreshBackendData.Invoke();
    // Checked before any frame runs, so even a very short slide started by the refresh would still
    // be seen.
    EXPECT_FALSE(Menu()->IsSliding()) << "no slide for a refresh";
    ASSERT_NE(locations->CurrentLocationData(), nullptr);
    EXPECT_EQ(Menu()->CurrentLocationUI().name->GetText(),
              locations->CurrentLocationData()->LocationName)
        << "the index and the card shown agree";

    // The zoom's speed is divided by the play clip's length: a clip of no
    // length goes straight to the zoomed view instead of NaN.
    auto* camera = SceneTransitionManager::Instance()->CurrentMainCamera();
    ASSERT_NE(camera, nullptr);
    Menu()->StartCameraZoomOver(0.0f);
    Frames(2);
    // A NaN field of view would fail here too, since NaN compares equal to nothing.
    EXPECT_FLOAT_EQ(camera->FieldOfView(), Menu()->CameraZoomedFOV());
}

TEST_F(PostGameTest, RateUsFollowsALevelUpFromLevelFourUnlessAnsweredBefore) {
    // Today's login reward taken, so the calendar does not open by itself
    // over the lobby between the games.
    Backend().UserData().DailyLoginRewardsEarnedData->SetNumDailyLoginRewardsEarned(1);
    // One level per game's reward, each played out by the lobby.
    while (Backend().Progression().GetPlayerLevel() < AppUIStateMachine::levelToShowRateUs) {
        const std::size_t seen = reported_.size();
        auto& progression = Backend().Progression();
        // Grants exactly what is missing: with 30 points of a required 100, the game gives 70,
        // which is enough for the next level.
        ASSERT_TRUE(FinishGameWithExperience(progression.GetRequiredXpForNextPlayerLevel() -
                                             progression.GetPlayerXp()));
        ASSERT_TRUE(RunUntil([this, seen]() { return reported_.size() > seen; }, 60 * 30));
        // A level on the way may open an unlock popup, which would otherwise lie over the lobby
        // when play is pressed for the next game.
        if (App().IsStateActive(Popups())) {
            App().RemoveState(Popups());
        }
    }
    struct Case {
        const char* name;
        bool rated, disliked;
        int declined;
        bool expectRateUs;
    };
    // Declining is tolerated twice; at three the question stops. One rating or one dislike is
    // enough to end it.
    const std::vector<Case> cases = {
        {"never asked", false, false, 0, true},
        {"declined twice", false, false, 2, true},
        {"declined three times", false, false, 3, false},
        {"rated", true, false, 0, false},
        {"disliked", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeartsPlayerPrefs::SetHasRated(c.rated);
        HeartsPlayerPrefs::SetHasDisliked(c.disliked);
        HeartsPlayerPrefs::SetDeclinedToRateCount(c.declined);
        // UnlockedPowerUps stays empty, so no unlock popup competes and the outcome rests on the
        // three preferences.
        PlayerLevelUpdatedData data;
        data.LeveledUp = true;
        App().OnPlayerLevelUp(data);
        EXPECT_EQ(
            App().IsStateActive(Popups()) && Popups().IsStateActive(*Popups().GetRateUsState()),
            c.expectRateUs);
        if (App().IsStateActive(Popups())) {
            App().RemoveState(Popups());
        }
    }
}

}  // namespace
}  // namespace hearts::test_support
