// The back end on the local service: start-up, records, failures across the
// request catalogue, location experience in a game, level-ups and souvenirs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "ai/ai_data.h"
#include "backend/app_meta_data.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_store.h"
#include "foundation/notification_manager.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "meta/powerup_data.h"
#include "meta/powerup_quick_store.h"
#include "platform/core/random.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts {
namespace {

using test_support::BackendFlowTest;

// The first half checks what a new account is given, the middle changes diamonds, a flag and a
// souvenir, and the rest restarts and expects the same account with those changes. Without the
// changes, a restart that quietly made a fresh account would pass many of the checks.
TEST_F(BackendFlowTest, FirstStartReachesReadinessAndASecondStartTheSameAccount) {
    platform::LogCapture log;
    ASSERT_TRUE(StartBackend()) << "not ready within the frame budget";
    EXPECT_TRUE(log.ContainsText("Backend initialized"));

    // The login id: written readable by this user only, and never logged.
    const auto path = platform::FileStore::PathOf("Login.json");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits; 0600 is read
    // and write for the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const auto text = platform::FileStore::ReadText("Login.json");
    ASSERT_TRUE(text);
    const auto id = platform::json::Parse(*text).at("Id").get<std::string>();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_FALSE(log.ContainsText(id));
    EXPECT_EQ(backend_->PlayFab().GetCustomId(), id);

    // Fourteen records, every piece of the loading chain, the first location set up.
    const auto& t = backend_->TitleData();
    const auto& u = backend_->UserData();
    EXPECT_TRUE(t.AppMetaData && t.GoldenHandData && t.AIData && t.PowerUpUnlockData &&
                t.PrizeBoxAwardingData && t.DailyLoginRewardData && t.DailyGoalsData);
    EXPECT_TRUE(u.UnlockedLocationsData && u.UserFlagsData && u.RecentGamesData && u.UserAIData &&
                u.UnlockedPowerupsData && u.PrizeBoxesGrantedData && u.DailyLoginRewardsEarnedData);
    ASSERT_TRUE(backend_->Catalog());
    EXPECT_EQ(backend_->Catalog()->CatalogId(), "Hearts_1.0");
    ASSERT_TRUE(backend_->GetPowerUpQuickStore());
    EXPECT_EQ(backend_->GetPowerUpQuickStore()->Store()->GetUIStoreBundlesData()->size(), 3u);
    EXPECT_TRUE(u.UserFlagsData->FirstTimeSet());
    EXPECT_TRUE(u.UserFlagsData->InitialUnlockTestingUser());
    EXPECT_EQ(u.UnlockedLocationsData->UnlockedLocations(), std::vector<std::string>{"Paris"});
    EXPECT_EQ(Progression().GetLocationLevel("Paris"), 1) << "level 1 is bought at the unlock";
    EXPECT_TRUE(Progression().HasSouvenirsToUnlock("Paris"));
    EXPECT_EQ(Progression().GetPlayerLevel(), 1);
    EXPECT_EQ(Progression().GetRequiredXpForNextPlayerLevel(), 100);
    EXPECT_EQ(Progression().GetRequiredXpForNextLocationLevel("Paris"), 60);
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
    const int difficulty = u.UserAIData->AIDifficulty();

    // Something to carry over.
    backend_->Debug_ShowMeTheDiamonds();
    u.UserFlagsData->SetTutorialStarted(true);
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
    // Account and balances are copied before the restart, because backend_ then describes the
    // second session. For the same reason the checks after it go through backend_ again and do not
    // reuse t or u.
    const std::string account = PlayFabId();
    const auto balances = ServiceBalances();
    EXPECT_EQ(balances.at("HC"), 1050);

    ASSERT_TRUE(Restart());
    EXPECT_EQ(PlayFabId(), account);
    EXPECT_FALSE(backend_->PlayFab().GetLoginResult()->NewlyCreated);
    EXPECT_EQ(Inventory().Currencies(), balances);
    EXPECT_TRUE(backend_->UserData().UserFlagsData->TutorialStarted());
    EXPECT_EQ(backend_->UserData().UserAIData->AIDifficulty(), difficulty);
    EXPECT_EQ(Inventory().GetSouvenirsCountForLocation("Paris"), 1);
    EXPECT_FALSE(Progression().HasSouvenirsToUnlock("Paris"));
    EXPECT_EQ(Progression().GetLocationLevel("Paris"), 1);
}

TEST_F(BackendFlowTest, AnUnreadableLoginFileIsMovedAsideAndANewIdIsMade) {
    // The text breaks off before its closing brace, so parsing fails. It has to be in place before
    // the start, which is when the login id is read.
    ASSERT_TRUE(platform::FileStore::WriteText("Login.json", "{\"Id\": 12"));
    platform::LogCapture log;
    ASSERT_TRUE(StartBackend());
    EXPECT_TRUE(log.ContainsText("Login.json could not be read"));
    EXPECT_TRUE(std::filesystem::exists(dataDir_.Path() / "Login.json.unreadable"));
    const auto text = platform::FileStore::ReadText("Login.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(platform::json::Parse(*text).at("Id").get<std::string>().size(), 36u);
    EXPECT_TRUE(backend_->PlayFab().GetLoginResult()->NewlyCreated);
}

TEST_F(BackendFlowTest, LoginFailuresAreRetriedAndCounted) {
    // Set before the start because login is part of it. With a count of 3 the first three logins
    // fail and the fourth goes through, which gives three retries and three Retrying popups.
    service_->InjectFailure("LoginWithCustomID",
                            platform::backend::PlayFabErrorCode::ServiceUnavailable, 3);
    // Each failed attempt is allowed 20 more frames, so the budget is the normal start plus 60.
    ASSERT_TRUE(StartBackend(kStartFrames + 3 * 20));
    EXPECT_EQ(backend_->RetryCount(), 3);
    EXPECT_EQ(popups_.Count(true, ConnectionPopupType::Retrying), 3);
    EXPECT_FALSE(popups_.Visible());
}

// Every failure class in every request the economy makes: what the mirror
// shows ends equal to what the service holds, nothing is granted or charged
// twice, and the queue's gate opens again.
TEST_F(BackendFlowTest, InjectedFailuresLeaveTheMirrorConsistentWithTheService) {
    using Code = platform::backend::PlayFabErrorCode;
    ASSERT_TRUE(StartBackend());
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
    backend_->Debug_ShowMeTheDiamonds();
    backend_->Debug_ShowMeTheDiamonds();
    ASSERT_TRUE(Settle());
    // A ManualRetry failure waits for an answer, so without this standing yes the Settle calls in
    // the loop would be left waiting on a popup.
    popups_.AnswerAlways(true);  // the player always retries

    // call names the service request to fail. afterApplying picks the moment: true lets the
    // service act and then loses the answer, false fails the request without that. In the table
    // only the inventory read is also failed with its answer lost.
    struct Case {
        const char* call;
        bool afterApplying;
    };
    const Case calls[] = {{"PurchaseItem", false},    {"GetUserInventory", false},
                          {"GetUserInventory", true}, {"modifyCurrency", false},
                          {"grantItems", false},      {"ConsumeItem", false},
                          {"UpdateUserData", false}};
    // Seven calls by three codes make 21 cases. Each buys two packs at 20 HC and gains 7, so the
    // loop uses up 693 HC net, which the balance built up above has to cover.
    const Code codes[] = {Code::ConnectionError, Code::InternalServerError, Code::AccountNotFound};
    const auto& store = backend_->GetPowerUpQuickStore()->Store();
    for (const auto& c : calls) {
        for (const Code code : codes) {
            SCOPED_TRACE(std::string(c.call) + (c.afterApplying ? " (answer lost)" : "") + " " +
                         std::to_string(static_cast<int>(code)));
            const auto before = ServiceBalances();
            const int undo = ServiceUses("Consumable.Undo");
            // One failure only: the first matching request fails and its retry succeeds, so a case
            // checks recovery and not the giving-up path.
            service_->InjectFailure(c.call, code, 1, c.afterApplying);
            // One of each: a pack purchase, a currency change, a grant, a use
            // and a record upload.
            store->PurchaseItem("Consumable.Pack.Undo", nullptr, nullptr);
            backend_->PlayFab().RequestAddCurrency(
                "HC", 7,
                APIActionData("Test:AddHC", true, ApiActionSpinnerType::Never,
                              APIActionFailureHandlingType::AutoRetry),
                nullptr, nullptr);
            backend_->PlayFab().RequestGrantItems(
                "Consumable.Undo", 2,
                APIActionData("Test:Grant", true, ApiActionSpinnerType::Never,
                              APIActionFailureHandlingType::ManualRetry),
                nullptr, nullptr);
            // Lets the purchase and the grant land before the use below, so that there are Undo
            // uses for UseItem to take.
            ASSERT_TRUE(Settle());
            Inventory().UseItem("Consumable.Undo", 1);
            // The same value is set in every case and still has to queue an upload each time; if
            // the setter skipped unchanged values, the UpdateUserData failures at the end of the
            // table would have no request to hit.
            backend_->UserData().UserFlagsData->SetHasUsedPointsBlocker(true);
            ASSERT_TRUE(Settle());

            const auto after = ServiceBalances();
            // The pack costs 20 and the currency request adds 7, so the balance ends 13 lower. A
            // purchase made twice by the retry would show as 33 lower, a repeated currency change
            // as 6 lower.
            EXPECT_EQ(after.at("HC"), before.at("HC") - 20 + 7) << "one pack bought, once";
            EXPECT_EQ(ServiceUses("Consumable.Undo"), undo + 5 + 2 - 1);
            EXPECT_LE(ServiceCount("Consumable.Undo"), 1) << "uses stack in one instance";
            // The local balance of a currency change is not taken back, so
            // compare after a refresh, as every purchase makes one.
            store->PurchaseItem("Consumable.Pack.Undo", nullptr, nullptr);
            ASSERT_TRUE(Settle());
            EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
            EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"),
                      ServiceUses("Consumable.Undo"));
            EXPECT_TRUE(backend_->PlayFab().GateOpen());
            EXPECT_FALSE(popups_.Visible());
            // A failure that this case did not use up must not reach the next one, whose trace
            // would then name the wrong call.
            service_->ClearInjectedFailures();
        }
    }
}

TEST_F(BackendFlowTest, AServerScriptsOwnErrorIsAFailure) {
    ASSERT_TRUE(StartBackend());
    // Two flags show which outcome was reported: the failure callback must run and the success
    // callback must not, although nothing was injected and the refusal comes from inside the
    // script.
    bool ok = false;
    bool failed = false;
    // More than the service lets one script move: the script refuses it.
    backend_->PlayFab().RequestAddCurrency(
        "HC", 1'000'000,
        APIActionData("Test:TooMuch", false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        [&ok]() { ok = true; }, [&failed]() { failed = true; });
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failed);
}

// ---- the game and the lobby --------------------------------------------------

// Sees each trick end after the progression has credited it.
struct TrickWatcher {
    std::function<void(const TrickEndEventArgs&)> check;
    void OnTrickEnd(const void*, const TrickEndEventArgs& args) { check(args); }
};

TEST_F(BackendFlowTest, LostTricksEarnCappedLocationExperienceAndRoundEndsBuyTheLevel) {
    ASSERT_TRUE(StartBackend());
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
    struct Change {
        int now, gained, required;
    };
    // Empty means no experience event since the last trick. The progression raises the event while
    // it handles a trick and the watcher runs after it, so whatever is found here at trick end
    // belongs to that trick.
    std::optional<Change> change;
    platform::Subscription xp =
        backend_->Events().OnLocationXPChanged.Add([&change](int now, int gained, int required) {
            change = Change{now, gained, required};
        });
    int credited = 0;
    int capped = 0;
    TrickWatcher watcher{[&](const TrickEndEventArgs& args) {
        int points = 0;
        for (int p : args.TrickPoints) {
            points += p;
        }
        const int xpNow = Progression().GetLocationXp("Paris");
        // Seat 0 is the human. A trick that seat wins, or one with no points in it, must leave
        // change empty; any other trick must have set it, even when the bar is already full and
        // the gain is 0.
        if (args.TrickWinner == 0 || points == 0) {
            EXPECT_FALSE(change) << "a trick the human won, or one without points, earns nothing";
        } else if (change) {
            // Takes the gain off again to get the balance before the trick. With 50 held, a price
            // of 60 and 13 points, the gain is min(13, 10) = 10, now is 60 and the trick also
            // counts as capped.
            const int before = change->now - change->gained;
            EXPECT_EQ(change->gained, std::min(points, change->required - before));
            EXPECT_EQ(change->now, xpNow) << "the local balance rises at once";
            EXPECT_LE(change->now, change->required) << "capped at the next level's price";
            ++credited;
            capped += change->now == change->required ? 1 : 0;
        } else {
            ADD_FAILURE() << "a lost trick with points raised no experience change";
        }
        // Without the reset a later trick that earns nothing would be checked against an old
        // change and fail.
        change.reset();
    }};
    // Declared after watcher and the variables its lambda refers to, so it is destroyed before
    // them. The registration is given the watcher's address, which must stay valid while events
    // can still arrive.
    platform::Subscription tricks = NotificationManager::RegisterObserverToEvent<TrickEndEventArgs>(
        &NotificationManager::TrickEndEvent(), &watcher, &TrickWatcher::OnTrickEnd);

    platform::LogCapture log;
    ASSERT_TRUE(Start(Setup("Normal")));
    ASSERT_TRUE(PlayToEnd(40000));
    ASSERT_TRUE(Settle());
    // If no trick had earned experience, the checks inside the watcher would have proved nothing.
    EXPECT_GT(credited, 0);

    // Each round end with no souvenir owed bought the level or said why not.
    const int level = Progression().GetLocationLevel("Paris");
    bool sawUnderCap = false;
    for (const auto& entry : log.Entries()) {
        if (entry.message.rfind("Under cap: ", 0) == 0) {
            sawUnderCap = true;
            EXPECT_NE(entry.message.find(" out of "), std::string::npos) << entry.message;
        }
    }
    // How far the level gets depends on how the tricks fall, so either outcome is accepted: a
    // level bought, or a log line saying that the bar was not full. Once a trick has filled the
    // bar, the next check insists on the level.
    EXPECT_TRUE(level > 1 || sawUnderCap);
    if (capped > 0) {
        EXPECT_GT(level, 1) << "a full bar at a round end buys the level";
    }
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
    EXPECT_EQ(Progression().GetLocationXp("Paris"), ServiceBalances().at("LP"));
}

TEST_F(BackendFlowTest, TheHumansMoonShotEarnsSeventyEightPointsOfExperience) {
    ASSERT_TRUE(StartBackend());
    // Up to level 4 of Paris, whose next level costs more than 78.
    for (int i = 0; i < 3; ++i) {
        // The order within a pass matters: a souvenir still owed holds back the next level, the
        // debug call supplies the experience, and LevelUpLocation then spends it. Three passes
        // take Paris from level 1 to 4.
        ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
        backend_->Debug_LevelUpLocation();
        ASSERT_TRUE(Settle());
        Progression().LevelUpLocation("Paris");
        ASSERT_TRUE(Settle());
    }
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
    ASSERT_EQ(Progression().GetLocationLevel("Paris"), 4);
    // Room for the full 78 is a precondition; with less, the gain would be cut at the price of the
    // next level and the exact number below would not hold.
    ASSERT_GT(Progression().GetRequiredXpForNextLocationLevel("Paris"),
              Progression().GetLocationXp("Paris") + 78);
    std::vector<int> gains;
    platform::Subscription xp = backend_->Events().OnLocationXPChanged.Add(
        [&gains](int, int gained, int) { gains.push_back(gained); });
    ASSERT_TRUE(Start(Setup("Normal")));
    const int before = Progression().GetLocationXp("Paris");
    // The event is raised directly, so no hand has to be played out. The first argument is the
    // seat; comparing the whole list with a single 78 shows both that seat 0 earned it and that
    // seat 2 added no entry.
    manager_->GetGameEvents().OnShootTheMoon.Invoke(0, 1);
    manager_->GetGameEvents().OnShootTheMoon.Invoke(2, 1);  // not the human: nothing
    EXPECT_EQ(gains, std::vector<int>{78});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ServiceBalances().at("LP"), before + 78);
}

TEST_F(BackendFlowTest, GameEndMovesTheAIDifficultyForNormalGamesOnly) {
    ASSERT_TRUE(StartBackend());
    auto& ai = *backend_->UserData().UserAIData;
    const AIData& data = *backend_->TitleData().AIData;
    const struct {
        const char* setup;
        bool moves;
    } games[] = {{"Normal", true}, {"TutorialOne", false}, {"TutorialTwo", false}, {"Auto", false}};
    bool sawStep = false;
    for (const auto& game : games) {
        SCOPED_TRACE(game.setup);
        // First place, last place, and -1, which is no place at all. The starts below sit at both
        // ends and in the middle of the 1 to 12 range, so that the limits can cut a step short.
        for (const int placement : {0, 3, -1}) {
            manager_->RequestGame(GameRequest(Setup(game.setup)));
            for (const int start : {1, 6, 12}) {
                ai.SetAIDifficulty(start);
                // The adjustment draws on the random generator. Seeding it alike before the
                // expected and the real call makes both draw the same numbers; without the second
                // seeding the two steps could differ.
                platform::Random::InitState(99);
                const int step =
                    data.GetDifficultyAdjustment(placement, Progression().GetPlayerLevel());
                platform::Random::InitState(99);
                GameEndEventArgs args({0, 0, 0, 0}, {10, 20, 30, 40}, placement);
                backend_->OnGameEnd(this, args);
                sawStep = sawStep || step != 0;
                // The step is subtracted and the result kept within 1 to 12: from 1 a step of 2
                // gives -1, which becomes 1, and from 12 a step of -1 gives 13, which becomes 12.
                // The other setups keep the start value.
                const int expected = game.moves ? std::clamp(start - step, 1, 12) : start;
                EXPECT_EQ(ai.AIDifficulty(), expected) << placement << " from " << start;
            }
        }
    }
    EXPECT_TRUE(sawStep) << "the table never moved the level: the case proves nothing";
}

TEST_F(BackendFlowTest, BackInTheLobbyTheChosenExperienceBuysExactlyOneLevel) {
    ASSERT_TRUE(StartBackend());
    std::vector<PlayerLevelUpdatedData> reports;
    platform::Subscription levels = backend_->Events().OnPlayerLevelUpdated.Add(
        [&reports](const PlayerLevelUpdatedData& d) { reports.push_back(d); });
    ASSERT_TRUE(Start(Setup("Normal")));
    const int hc = ServiceBalances().at("HC");

    // Enough for more than one level: only one is bought.
    Progression().OnGameEndRewardSelected(400, 0);
    manager_->RequestSceneChange(GameInstanceManager::LobbySceneName);
    ASSERT_TRUE(engine().RunUntil([&reports]() { return !reports.empty(); }, 100));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(reports.size(), 1u);
    const auto& r = reports.front();
    EXPECT_EQ(r.XPBeforeGain, 0);
    EXPECT_EQ(r.XPGained, 400);
    EXPECT_EQ(r.XPAfterGain, 400);
    EXPECT_EQ(r.XPCapBeforeGain, 100);
    EXPECT_TRUE(r.LeveledUp);
    EXPECT_EQ(r.LevelAfterLevelUp, 2);
    // Level 2 costs 100 of the 400, which leaves 300. That is more than the next price, so level 3
    // could be paid for at once, and the single report shows that it was not.
    EXPECT_EQ(r.XPAfterLevelUp, 300);
    EXPECT_EQ(r.XPCapAfterLevelUp, Progression().GetRequiredXpForNextPlayerLevel());
    EXPECT_GT(r.XPAfterLevelUp, r.XPCapAfterLevelUp) << "the rest waits for the next grant";
    EXPECT_EQ(r.HardCurrencyLevelUpReward, 14);
    EXPECT_EQ(r.HardCurrencyTotal, hc + 14);
    EXPECT_EQ(r.UnlockedLocation, "");
    ASSERT_TRUE(r.UnlockedPowerUps);
    EXPECT_EQ(*r.UnlockedPowerUps, std::vector<std::string>{"Undo"});
    EXPECT_EQ(ServiceBalances().at("PL"), 2);
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"), 3);
    EXPECT_EQ(Progression().LastPlacement(), -1);

    // The next grant reaches level 3, which unlocks Venice and Golden Hand.
    reports.clear();
    ASSERT_TRUE(Start(Setup("Normal")));
    // No new experience is passed in: the 300 carried over is enough for level 3. The list was
    // emptied first, otherwise the wait below would end at once on the old report.
    Progression().OnGameEndRewardSelected(0, 3);
    manager_->RequestSceneChange(GameInstanceManager::LobbySceneName);
    ASSERT_TRUE(engine().RunUntil([&reports]() { return !reports.empty(); }, 100));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().LevelAfterLevelUp, 3);
    EXPECT_EQ(reports.front().UnlockedLocation, "Venice");
    EXPECT_TRUE(backend_->UserData().UnlockedLocationsData->Contains("Venice"));
    EXPECT_EQ(Progression().GetLocationLevel("Venice"), 1);
    EXPECT_EQ(*reports.front().UnlockedPowerUps, std::vector<std::string>{"GoldenHand"});
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
}

TEST_F(BackendFlowTest, AtTheMaximumPlayerLevelNothingIsGranted) {
    ASSERT_TRUE(StartBackend());
    const int max = Progression().GetMaxLevelForPlayer();
    // The PL balance is the player's level, so adding the difference lands exactly on the maximum
    // without playing through the levels.
    backend_->PlayFab().RequestAddCurrency(
        "PL", max - Progression().GetPlayerLevel(),
        APIActionData("Test:MaxLevel", true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        nullptr, nullptr);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Progression().GetPlayerLevel(), max);
    int reports = 0;
    platform::Subscription levels = backend_->Events().OnPlayerLevelUpdated.Add(
        [&reports](const PlayerLevelUpdatedData&) { ++reports; });
    const auto before = ServiceBalances();
    ASSERT_TRUE(Start(Setup("Normal")));
    Progression().OnGameEndRewardSelected(60, 0);
    platform::LogCapture log;
    manager_->RequestSceneChange(GameInstanceManager::LobbySceneName);
    // No report is expected, so there is nothing to wait for and a fixed run of frames is used.
    // The log message checked below shows that the grant was reached and declined, not merely
    // still to come.
    engine().RunFrames(20);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(log.ContainsText("Reached maxium level for player!"));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(ServiceBalances(), before);
}

// ---- souvenirs -----------------------------------------------------------------

TEST_F(BackendFlowTest, SouvenirsAreBoughtFreeForDiamondsAndForARewardedVideo) {
    ASSERT_TRUE(StartBackend());
    std::vector<std::string> granted;
    std::vector<std::pair<SouvenirCostType, std::string>> refused;
    platform::Subscription ok = backend_->Events().OnSouvenirGranted.Add(
        [&granted](const SouvenirOption& o) { granted.push_back(o.ItemId); });
    platform::Subscription no = backend_->Events().OnSouvenirGrantingFailed.Add(
        [&refused](const SouvenirOption&, SouvenirCostType type, const std::string& message) {
            refused.emplace_back(type, message);
        });
    // Fetches the options afresh on each call, since they depend on the level reached. free
    // selects on a zero price: option("HC", true) wants an HC price of 0, option("HC", false) one
    // that is not 0. If nothing fits, the test is marked as failed and an empty option is
    // returned.
    auto option = [this](const std::string& currency, bool free) {
        for (const auto& o : Progression().GetSouvenirUnlockOptions("Paris")) {
            if (o.Price.first == currency && (o.Price.second == 0) == free) {
                return o;
            }
        }
        ADD_FAILURE() << "no option in " << currency;
        return SouvenirOption{};
    };
    // Each level bought makes another souvenir available. A failed ASSERT inside a lambda leaves
    // just the lambda, so the test body would carry on after it.
    auto levelUp = [this]() {
        backend_->Debug_LevelUpLocation();
        ASSERT_TRUE(Settle());
        Progression().LevelUpLocation("Paris");
        ASSERT_TRUE(Settle());
    };

    // Free.
    Progression().OnSouvenirSelected(option("HC", true));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(Inventory().GetSouvenirsCountForLocation("Paris"), 1);

    // For diamonds.
    levelUp();
    const auto premium = option("HC", false);
    const int hc = Inventory().GetCurrency("HC");
    Progression().OnSouvenirSelected(premium);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(granted.size(), 2u);
    EXPECT_EQ(ServiceBalances().at("HC"), hc - static_cast<int>(premium.Price.second));
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());

    // A video that fails, is retried, then watched: one purchase.
    levelUp();
    ads_->SetRewardedVideoSucceeds(false);
    Progression().OnSouvenirSelected(option("AD", false));
    ASSERT_TRUE(engine().RunUntil([this]() { return popups_.HasAnswer(); }, 10));
    EXPECT_EQ(popups_.Last().type, ConnectionPopupType::Failure);
    // Success is switched on before the answer, because answering yes is what starts the video
    // again.
    ads_->SetRewardedVideoSucceeds(true);
    popups_.Answer(true);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(granted.size(), 3u);
    EXPECT_TRUE(refused.empty());

    // A video given up on reports the video's message.
    levelUp();
    ads_->SetRewardedVideoSucceeds(false);
    Progression().OnSouvenirSelected(option("AD", false));
    ASSERT_TRUE(engine().RunUntil([this]() { return popups_.HasAnswer(); }, 10));
    popups_.Answer(false);
    // No Settle in between: declining the retry has to report the refusal straight away.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.back().first, SouvenirCostType::Rewarded);

    // Short of diamonds: refused without a request.
    backend_->Debug_ClearDiamonds();
    ASSERT_TRUE(Settle());
    const int purchases = service_->CallCount("PurchaseItem");
    // The souvenir given up on above is still unbought, so this needs no further level-up.
    Progression().OnSouvenirSelected(option("HC", false));
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused.back(),
              std::make_pair(SouvenirCostType::Premium, std::string("Not enough diamonds!")));
    EXPECT_EQ(service_->CallCount("PurchaseItem"), purchases);
    EXPECT_EQ(granted.size(), 3u);
}

}  // namespace
}  // namespace hearts
