// The developer menu's meta and services screens, pressed as a developer
// presses them (touches through Input and the UI's event system), each
// press observed where it lands: at the local back-end service, in the
// meta managers, the ad manager or the screen machines.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/app_meta_data.h"
#include "debug/debug_ad_state.h"
#include "debug/debug_backend_state.h"
#include "debug/debug_goals_state.h"
#include "debug/debug_iap_state.h"
#include "debug/debug_popup_state.h"
#include "debug/debug_prize_box_state.h"
#include "debug/debug_souvenirs_state.h"
#include "debug/debug_state_machine.h"
#include "foundation/notification_manager.h"
#include "foundation/prefab_manager.h"
#include "meta/goal_manager.h"
#include "meta/meta_screens.h"
#include "meta/prize_boxes.h"
#include "platform/input/input.h"
#include "platform/io/storage.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_toggle.h"
#include "services/ad_manager.h"
#include "table/touch_input_manager.h"
#include "tests/debug/debug_fixture.h"
#include "tests/screens/app_fixture.h"
#include "tests/support/backend_service_fixture.h"

namespace hearts::test_support {
namespace {

using platform::backend::GetUserDataRequest;
using platform::backend::GetUserDataResult;
using platform::backend::GetUserInventoryRequest;
using platform::backend::GetUserInventoryResult;

// Presses the service screens through simulated touches and checks what each press changed: the
// service's own records, the managers, the screen machines or the events sent. Open, Tap and
// Choose bring up a screen and work its controls, which are found by object name. Settle lets the
// request queue drain before the Service helpers ask the back end directly. Actions run as rows in
// one booted app, so later rows build on what earlier ones left. The picture tests at the end
// reuse the same helpers to draw each screen offscreen.
class DebugServiceScreensTest : public DebugMenuTest {
public:
    // Public because each test body is a derived class, and C++ does not let a derived class form
    // a pointer to a protected member through the base class's name.
    void OnOpenPrizeBox(const void*, const OpenPrizeBoxEventArgs& args) { opened_.push_back(args); }
    void OnOpenPrizeBoxDebug(const void*, const OpenPrizeBoxEventArgs& args) {
        fakeOpened_.push_back(args);
    }

protected:
    void TearDown() override {
        // Input is shared by all tests, so a pointer or key left down here would carry over into
        // the next one.
        platform::Input::Reset();
        DebugMenuTest::TearDown();
    }

    static platform::GameObject& AppObject() { return App().GetGameObject(); }
    template <class T>
    static T& Machine() {
        return *AppObject().GetComponentInChildren<T>(true);
    }
    template <class TState>
    static TState& State(DebugScreen screen) {
        return *ScreenState<TState>(screen);
    }

    // Opens the menu with the developer's key when it is closed, and the
    // screen with its menu button, pressed like any other.
    template <class TState>
    auto& Open(DebugScreen screen) {
        // Only the missing steps are taken. The key toggles the menu, so pressing it while the
        // menu is open would close it. This lets a row call Open for its press and again for its
        // check.
        if (!MenuOpen()) {
            EXPECT_TRUE(OpenMenu());
        }
        if (!IsShown(screen)) {
            Tap(*Debug().View()->ButtonFor(screen));
        }
        EXPECT_TRUE(IsShown(screen));
        return *State<TState>(screen).View();
    }

    // A press and release at the middle of a control, each in a frame.
    void Tap(const platform::Component& control) {
        // The position is read at the moment of the press, from the current layout. Nothing is
        // called on the control itself, so the touch reaches it only if it is really at that spot
        // on the screen.
        const glm::vec2 at =
            platform::RectTransform::Of(control.GetGameObject()).ScreenRect().Center();
        platform::Input::PointerDown(at);
        Frames(1);
        platform::Input::PointerUp(at);
        // The second frame gives what the click set off a chance to run before the caller looks.
        Frames(2);
    }

    // Opens a dropdown's list and taps its option.
    void Choose(platform::Dropdown& dropdown, int option) {
        Tap(dropdown);
        // The rows are fetched after the tap, because it is the tap that opens the list.
        const auto rows = dropdown.ListItems();
        // Options count from zero, so option 6 needs at least seven rows. A failure here leaves
        // only this helper; the calling row carries on.
        ASSERT_GT(static_cast<int>(rows.size()), option);
        Tap(*rows[static_cast<std::size_t>(option)]);
    }

    // Finds a button under the view by its object's name. If there is none, it records a failure
    // and returns the first button there is, since a reference has to be returned and the test
    // goes on.
    template <class TView>
    static platform::Button& ButtonOf(TView& view, const char* field) {
        for (platform::Button* button :
             view.GetGameObject().template GetComponentsInChildren<platform::Button>(true)) {
            if (button->GetGameObject().Name() == field) {
                return *button;
            }
        }
        ADD_FAILURE() << "no button " << field;
        return *view.GetGameObject().template GetComponentInChildren<platform::Button>(true);
    }
    // Does for any control type what ButtonOf does for buttons, with the same recorded failure and
    // fallback. The control type must be named by the caller; the view's type is deduced.
    template <class TControl, class TView>
    static TControl& ControlOf(TView& view, const char* field) {
        for (TControl* control :
             view.GetGameObject().template GetComponentsInChildren<TControl>(true)) {
            if (control->GetGameObject().Name() == field) {
                return *control;
            }
        }
        ADD_FAILURE() << "no control " << field;
        return *view.GetGameObject().template GetComponentInChildren<TControl>(true);
    }

    // Waits until every queued back-end request has been answered.
    void Settle() {
        ASSERT_TRUE(RunUntil([]() {
            // An empty queue is not enough by itself: the gate must be open too before the bridge
            // counts as idle.
            auto& bridge = Backend().PlayFab();
            return bridge.QueueSize() == 0 && bridge.GateOpen();
        }));
        // A few more frames let whatever the last answers set off run before anything is read.
        Frames(3);
    }

    // Asks the service itself and not the app's copy of the inventory. The call goes past the
    // bridge's queue, so without settling first it could be answered before a grant still waiting
    // there.
    GetUserInventoryResult ServiceInventory() {
        Settle();
        Answer<GetUserInventoryResult> answer;
        service_->GetUserInventory(GetUserInventoryRequest{}, answer.Ok(), answer.Err());
        // The callbacks write into a local, so the helper stays here until the answer has come or
        // the limit is reached.
        EXPECT_TRUE(RunUntil([&answer]() { return answer.Done(); }, 60));
        // An answer that never came has already been recorded as a failure; the empty result then
        // lets callers read zeros instead of a missing value.
        return answer.result.value_or(GetUserInventoryResult{});
    }
    int ServiceCurrency(const std::string& code) {
        const auto inventory = ServiceInventory();
        const auto it = inventory.VirtualCurrency.find(code);
        // A currency the service does not list counts as zero.
        return it != inventory.VirtualCurrency.end() ? it->second : 0;
    }
    int ServiceUses(const std::string& itemId) {
        int uses = 0;
        for (const auto& item : ServiceInventory().Inventory) {
            if (item.ItemId == itemId) {
                // An item can appear in several entries, so their uses are added up, and an entry
                // without a use count stands for one. Entries with 3 uses and with none given make
                // 4.
                uses += item.RemainingUses.value_or(1);
            }
        }
        return uses;
    }
    // Returns the stored text of one key, or an empty string when the key or the answer is
    // missing, so that a search in it finds nothing instead of at() throwing.
    std::string ServiceUserData(const std::string& key) {
        Settle();
        Answer<GetUserDataResult> answer;
        service_->GetUserData(GetUserDataRequest{{key}}, answer.Ok(), answer.Err());
        EXPECT_TRUE(RunUntil([&answer]() { return answer.Done(); }, 60));
        if (!answer.result || !answer.result->Data.contains(key)) {
            return {};
        }
        return answer.result->Data.at(key).Value;
    }

    // One action and what it must have changed.
    struct Row {
        std::string action;
        // Both steps are stored as functions because building the table must not press anything
        // yet; RunTable calls them row by row.
        std::function<void()> press;
        std::function<void()> observe;
    };
    void RunTable(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            // The rows share one test, so the trace is what tells which action a failure belongs
            // to.
            SCOPED_TRACE(row.action);
            row.press();
            // A fatal assertion inside a row leaves only that row's function, and the following
            // rows still run on the state it left.
            row.observe();
        }
    }

    // These grow over the whole test, so a check can also show that one kind of opening left the
    // other's list alone.
    std::vector<OpenPrizeBoxEventArgs> opened_;
    std::vector<OpenPrizeBoxEventArgs> fakeOpened_;
};

TEST_F(DebugServiceScreensTest, EachLobbyActionLandsWhereItsButtonSays) {
    ASSERT_TRUE(BootToLobby());
    const std::string parisKey = "Paris";
    std::vector<PlayerLevelUpdatedData> levelRecords;
    // The subscriptions are held in locals that outlive the table, so the observers stay
    // registered through every row.
    platform::Subscription records = Backend().Events().OnPlayerLevelUpdated.Add(
        [&levelRecords](const PlayerLevelUpdatedData& data) { levelRecords.push_back(data); });
    platform::Subscription opened = NotificationManager::RegisterObserverToEvent(
        &NotificationManager::OpenPrizeBoxEvent(), this, &DebugServiceScreensTest::OnOpenPrizeBox);
    platform::Subscription fakeOpened = NotificationManager::RegisterObserverToEvent(
        &NotificationManager::OpenPrizeBoxDebugEvent(), this,
        &DebugServiceScreensTest::OnOpenPrizeBoxDebug);

    // Scratch values shared by the rows: a press stores the old amount here and its check compares
    // with it. The fake level-up row sets none and relies on the level stored by the fake XP row
    // just before it.
    int before = 0;
    int refreshes = 0;
    platform::LogCapture log;
    std::string unlockedBefore;
    platform::Subscription refreshed =
        Backend().Events().OnRefreshBackendData.Add([&refreshes]() { ++refreshes; });
    // These open the screen afresh at each use, because some actions close the menu or leave
    // another screen showing.
    auto backend = [this]() -> DebugBackendStateView& {
        return Open<DebugBackendState>(DebugScreen::Backend);
    };
    auto goals = [this]() -> DebugGoalsStateView& {
        return Open<DebugGoalsState>(DebugScreen::Goals);
    };
    auto prizes = [this]() -> DebugPrizeBoxStateView& {
        return Open<DebugPrizeBoxState>(DebugScreen::PrizeBox);
    };
    auto stores = [this]() -> DebugIAPStateView& { return Open<DebugIAPState>(DebugScreen::IAP); };
    auto popups = [this]() -> DebugPopupStateView& {
        return Open<DebugPopupState>(DebugScreen::Popup);
    };
    auto ads = [this]() -> DebugAdStateView& { return Open<DebugAdState>(DebugScreen::Ad); };
    // The button, item and count are captured by value because the row outlives this call;
    // references to the parameters would dangle. The shared counter is captured by reference,
    // since it belongs to the test.
    const auto packRow = [&](const char* button, const char* item, int uses) {
        return Row{std::string("grant pack ") + button,
                   [&, button, item]() {
                       // The uses are counted before the press because the player may own some
                       // already: with 2 at the start and a pack of 3, the check expects 5.
                       before = ServiceUses(item);
                       Tap(ButtonOf(backend(), button));
                   },
                   [&, item, uses]() { EXPECT_EQ(ServiceUses(item), before + uses); }};
    };
    const auto storeRow = [&](const char* button) {
        return Row{std::string("store ") + button,
                   [&, button]() { Tap(ButtonOf(stores(), button)); },
                   [&]() {
                       auto& store = Machine<StoreStateMachine>();
                       EXPECT_TRUE(App().IsStateActive(store));
                       // The store is closed by raising its own closing event. It must leave the
                       // app, or it would still be over the menu when the next row presses a
                       // button.
                       store.OnAllStoresClosed.Invoke();
                       EXPECT_FALSE(App().IsStateActive(store));
                   }};
    };
    const auto dailyGoalIds = []() {
        std::vector<std::string> ids;
        for (const auto& goal : GoalManager::Instance()->GetGoalsData().DailyGoals) {
            // An empty slot gives an empty string and is not left out, so an index in the list is
            // still the goal's slot.
            ids.push_back(goal ? goal->GoalID() : std::string());
        }
        return ids;
    };
    std::vector<std::string> goalIds;
    std::vector<std::vector<UIPrizeBoxReward>> rewards;
    // The subscription is made on the state, which exists before the menu has ever been opened;
    // only the views wait for that.
    platform::Subscription rewardRequests =
        State<DebugPrizeBoxState>(DebugScreen::PrizeBox)
            .OnDebugGetReward.Add(
                [&rewards](const std::vector<UIPrizeBoxReward>& list) { rewards.push_back(list); });

    // The rows run in order on one player, and several depend on an earlier one: the fake prize
    // box uses the rarity chosen for the real one, and the random goals need a completed first
    // goal.
    RunTable({
        packRow("grantGoldenHandsButton", "Consumable.GoldenHand", 3),
        packRow("grantPointsBlockerButton", "Consumable.PointBlocker", 3),
        packRow("grantUndosButton", "Consumable.Undo", 5),
        {"fake XP gain",
         [&]() {
             before = ServiceCurrency("PL");
             // Records from earlier rows are dropped so that the single one expected below comes
             // from this press.
             levelRecords.clear();
             Tap(ButtonOf(backend(), "fakeGainXPButton"));
         },
         [&]() {
             // This must be fatal, as the next lines read the first entry.
             ASSERT_EQ(levelRecords.size(), 1u);
             EXPECT_EQ(levelRecords[0].XPGained, 25);
             EXPECT_FALSE(levelRecords[0].LeveledUp);
             EXPECT_EQ(ServiceCurrency("PL"), before) << "nothing real is granted";
         }},
        {"fake level-up",
         [&]() {
             levelRecords.clear();
             Tap(ButtonOf(backend(), "fakeLevelUpButton"));
         },
         [&]() {
             ASSERT_EQ(levelRecords.size(), 1u);
             EXPECT_TRUE(levelRecords[0].LeveledUp);
             EXPECT_EQ(levelRecords[0].LevelAfterLevelUp, 2);
             // The announced total is ten more than the service holds, because the fake level-up
             // promises the diamonds without granting them. With 50 at the service, the record
             // says 60.
             EXPECT_EQ(levelRecords[0].HardCurrencyTotal, ServiceCurrency("HC") + 10);
             // The comparison is with the level stored in the fake XP row, so it covers both fake
             // actions.
             EXPECT_EQ(ServiceCurrency("PL"), before);
         }},
        {"real level-up",
         [&]() {
             before = ServiceCurrency("PL");
             // The same currency that the two fakes left alone must now rise by one at the
             // service.
             Tap(ButtonOf(backend(), "realLevelUpButton"));
         },
         [&]() { EXPECT_EQ(ServiceCurrency("PL"), before + 1); }},
        {"unlock next location",
         [&]() {
             levelRecords.clear();
             // The stored list is kept from before the presses, to show that the first location
             // was not unlocked already.
             unlockedBefore = ServiceUserData("UnlockedLocations");
             Tap(ButtonOf(backend(), "unlockNextLocation"));
             // The unlock fetches the location's souvenir store behind a
             // spinner; the next press waits for it.
             Settle();
             Tap(ButtonOf(backend(), "unlockNextLocation"));
         },
         [&]() {
             // Each of the two presses must send one record, and both are read by index below.
             ASSERT_EQ(levelRecords.size(), 2u);
             const std::string first = levelRecords[0].UnlockedLocation;
             const std::string second = levelRecords[1].UnlockedLocation;
             EXPECT_NE(first, second) << "each press unlocks one more location";
             // Both names are looked for in one read made after the second press, so the second
             // unlock must have added to the stored list and not replaced it.
             const std::string stored = ServiceUserData("UnlockedLocations");
             EXPECT_EQ(unlockedBefore.find(first), std::string::npos);
             EXPECT_NE(stored.find(first), std::string::npos);
             EXPECT_NE(stored.find(second), std::string::npos);
         }},
        {"refresh keeps a location the player's level has reached",
         [&]() {
             // Refreshes from the boot and earlier actions are not counted.
             refreshes = 0;
             Tap(ButtonOf(backend(), "refreshBackendDataButton"));
         },
         [&]() {
             // Paris is the first location here: taking it back would take
             // the player's games and spending there with it.
             EXPECT_EQ(refreshes, 1);
             // Both sides are checked: what the app believes is unlocked and what the service has
             // stored.
             EXPECT_TRUE(Backend().Progression().IsLocationUnlocked(parisKey));
             EXPECT_NE(ServiceUserData("UnlockedLocations").find(parisKey), std::string::npos);
         }},
        {"AI difficulty: the seventh option",
         [&]() { Choose(ControlOf<platform::Dropdown>(backend(), "userAIDifficultyDropdown"), 6); },
         [&]() {
             // The difficulty starts at 1 while options start at 0, so option 6 is stored as 7 and
             // shown as 7.
             EXPECT_NE(ServiceUserData("UserAIData").find("\"aiDifficulty\":7"), std::string::npos)
                 << ServiceUserData("UserAIData");
             EXPECT_EQ(ControlOf<platform::Text>(backend(), "userAIDifficultyText").GetText(), "7");
         }},
        {"new login reward", [&]() { Tap(ButtonOf(backend(), "newLoginRewardButton")); },
         [&]() {
             // The button stores a date in the year 1 as the last reward, so a day has surely
             // passed since and a new reward is due.
             EXPECT_NE(ServiceUserData("DailyLoginRewardsEarned").find("0001-01-01T00:00:00"),
                       std::string::npos);
             EXPECT_TRUE(Backend()
                             .UserData()
                             .DailyLoginRewardsEarnedData->HasDayPassedSinceEarningReward());
         }},
        {"goals: three listed and generated",
         [&]() {
             auto& view = goals();
             // Adds the first three goals of the dropdown, one by one, which fills the list to its
             // limit.
             for (int option = 0; option < 3; ++option) {
                 Choose(ControlOf<platform::Dropdown>(view, "goalsDropdown"), option);
                 Tap(ButtonOf(view, "addButton"));
             }
             // This fourth add comes with the third goal still selected. It must be refused with
             // the message checked below, leaving three goals to generate.
             Tap(ButtonOf(view, "addButton"));
             Tap(ButtonOf(view, "generateButton"));
         },
         [&]() {
             auto& view = goals();
             ASSERT_EQ(view.GoalsToGenerate().size(), 3u);
             EXPECT_EQ(ControlOf<platform::Text>(view, "logMsgText").GetText(),
                       DebugGoalsStateView::tooManyGoalsMessage);
             std::vector<std::string> listed;
             for (const auto& [id, size] : view.GoalsToGenerate()) {
                 listed.push_back(id);
             }
             // The ids are compared in order, so the daily slots must follow the order in which
             // the goals were added.
             EXPECT_EQ(dailyGoalIds(), listed);
         }},
        {"goals: complete the first daily goal",
         [&]() {
             auto& view = goals();
             Choose(ControlOf<platform::Dropdown>(view, "currentGoalsDropdown"), 0);
             Tap(ButtonOf(view, "completeGoalButton"));
         },
         [&]() {
             // The goal is completed in the manager itself; the random draw in the next row
             // depends on it.
             EXPECT_EQ(GoalManager::Instance()->GetGoalsData().DailyGoals[0]->State(),
                       GoalState::Completed);
         }},
        {"goals: random goals",
         [&]() {
             // The ids are kept before the draw, so that the completed slot can be recognised
             // afterwards.
             goalIds = dailyGoalIds();
             Tap(ButtonOf(goals(), "getRandomGoalsButton"));
         },
         [&]() {
             const auto now = dailyGoalIds();
             // The completed slot stays; the others are drawn again.
             EXPECT_EQ(now[0], goalIds[0]);
             // The other two slots are only counted, not compared with the old ids, because a
             // random draw may bring the same goal back.
             EXPECT_EQ(now.size(), 3u);
             EXPECT_FALSE(MenuOpen()) << "drawing goals closes the menu";
             EXPECT_FALSE(IsShown(DebugScreen::Goals));
         }},
        {"goals: entered again, the list starts empty",
         [&]() { Tap(ButtonOf(goals(), "addButton")); },
         [&]() {
             auto& view = goals();
             // The previous row closed the menu, so the press opened the screen again. One goal is
             // listed: the three added before are gone, or this add would have been refused.
             EXPECT_EQ(view.GoalsToGenerate().size(), 1u);
             EXPECT_EQ(ControlOf<platform::Text>(view, "logMsgText").GetText(),
                       DebugGoalsStateView::goalAddedMessage);
             // Each added goal fills the next label, so with one goal the first has text and the
             // second is still blank.
             EXPECT_FALSE(ControlOf<platform::Text>(view, "toCreateGoal1").GetText().empty());
             EXPECT_TRUE(ControlOf<platform::Text>(view, "toCreateGoal2").GetText().empty());
         }},
        {"prize box: a real opening of Rarity_03",
         [&]() {
             auto& view = prizes();
             // Option 2 is the third rarity, as the event's argument shows below.
             Choose(ControlOf<platform::Dropdown>(view, "openPrizeBoxDropdown"), 2);
             Tap(ButtonOf(view, "openPrizeBoxButton"));
         },
         [&]() {
             ASSERT_EQ(opened_.size(), 1u);
             EXPECT_EQ(opened_[0].PrizeBoxType, ePrizeBoxType::Rarity_03);
             EXPECT_EQ(opened_[0].Source, PrizeBoxSource::Debug);
             // The event alone is not enough: the prize-box machine must have come up over the app
             // too.
             EXPECT_TRUE(App().IsStateActive(Machine<PrizeBoxStateMachine>()));
             // The real box asks the service; its answers land before the
             // next row counts the service's calls.
             Settle();
             App().RemoveState(Machine<PrizeBoxStateMachine>());
         }},
        {"prize box: a fake opening asks nothing of the service",
         [&]() {
             // The count is taken just before the press. The previous row settled its own
             // requests, so none of them can be added to it later.
             before = service_->CallCount("grantItems");
             Tap(ButtonOf(prizes(), "fakeOpenPrizeBoxButton"));
         },
         [&]() {
             ASSERT_EQ(fakeOpened_.size(), 1u);
             // No rarity is chosen in this row; the dropdown still has the one from the real
             // opening.
             EXPECT_EQ(fakeOpened_[0].PrizeBoxType, ePrizeBoxType::Rarity_03);
             // The real event must not have fired again, so its list still has the one entry.
             EXPECT_EQ(opened_.size(), 1u);
             // Settling comes before the count so that a grant still waiting in the queue would be
             // seen.
             Settle();
             EXPECT_EQ(service_->CallCount("grantItems"), before);
             App().RemoveState(Machine<PrizeBoxStateMachine>());
         }},
        {"prize box: canned rewards carry the icon thresholds",
         [&]() {
             rewards.clear();
             auto& view = prizes();
             for (const char* button :
                  {"getSmallDiamondsRewardButton", "getMediumDiamondsRewardButton",
                   "getLargeDiamondsRewardButton", "getPileDiamondsRewardButton",
                   "getUndoBundleRewardButton"}) {
                 Tap(ButtonOf(view, button));
             }
         },
         [&]() {
             // The amounts come from the title data and are not written out here, so the test
             // follows the configured thresholds.
             const auto thresholds = Backend().TitleData().AppMetaData->GetIconThresholds();
             const auto& diamonds = thresholds.at("Diamonds");
             ASSERT_GE(diamonds.size(), 3u);
             // The small reward is a single diamond, the other three sit exactly on the diamond
             // thresholds, and the undo bundle uses the first power-up threshold. With diamonds at
             // 50, 200 and 500 and power-ups at 3, the amounts are 1, 50, 200, 500 and 3.
             const std::vector<int> expected = {1, diamonds[0], diamonds[1], diamonds[2],
                                                thresholds.at("PowerUp").at(0)};
             std::vector<int> amounts;
             for (const auto& list : rewards) {
                 // Each press must ask for exactly one reward, so the amounts line up with the
                 // buttons in the order pressed.
                 ASSERT_EQ(list.size(), 1u);
                 amounts.push_back(list[0].Amount);
             }
             EXPECT_EQ(amounts, expected);
             EXPECT_EQ(rewards.back()[0].ItemId, "Consumable.Undo");
             // The root shows them on the prize-box machine.
             EXPECT_TRUE(App().IsStateActive(Machine<PrizeBoxStateMachine>()));
             App().RemoveState(Machine<PrizeBoxStateMachine>());
         }},
        storeRow("openGoldenHandStoreButton"),
        storeRow("openPointsBlockerStoreButton"),
        storeRow("openUndoStoreButton"),
        {"popup: spinner for three seconds", [&]() { Tap(ButtonOf(popups(), "loadingButton")); },
         [&]() {
             auto* connection = Popups().GetConnectionState()->View();
             ASSERT_NE(connection, nullptr);
             EXPECT_TRUE(App().IsStateActive(Popups()));
             EXPECT_EQ(connection->CurrentPopupType(), ConnectionPopupType::Spinner);
             // Three seconds at 60 frames each, with five frames to spare.
             Frames(60 * 3 + 5);
             EXPECT_FALSE(App().IsStateActive(Popups()));
         }},
        {"popup: retrying, then spinner, hidden three seconds after the first",
         [&]() {
             Tap(ButtonOf(popups(), "failButton"));
             // The type is checked during the press step because the spinner replaces it before
             // the observing step runs.
             EXPECT_EQ(Popups().GetConnectionState()->View()->CurrentPopupType(),
                       ConnectionPopupType::Retrying);
             Frames(60);
             auto& view = *State<DebugPopupState>(DebugScreen::Popup).View();
             // The handler is called directly and not tapped, since the retrying popup is already
             // up over the screen.
             view.OnLoadingButtonClicked();
         },
         [&]() {
             EXPECT_EQ(Popups().GetConnectionState()->View()->CurrentPopupType(),
                       ConnectionPopupType::Spinner);
             // Sixty frames went by before the second popup, so this is about frame 170 after the
             // first, just short of three seconds, and the spinner still shows.
             Frames(60 * 2 - 10);
             EXPECT_TRUE(App().IsStateActive(Popups()));
             // About frame 190 is past three seconds from the first press. Had the second press
             // started the time again, the popup would stay up until about frame 240.
             Frames(20);
             EXPECT_FALSE(App().IsStateActive(Popups()));
         }},
        {"popup: rate us", [&]() { Tap(ButtonOf(popups(), "rateUsButton")); },
         [&]() {
             EXPECT_TRUE(Popups().IsCurrent(*Popups().GetRateUsState()));
             // Removing the popups gives the app back to the menu, and the reset clears their
             // current state so that the next row starts with no popup chosen.
             App().RemoveState(Popups());
             Popups().ResetStateMachine();
         }},
        {"popup: Golden Hand unlock", [&]() { Tap(ButtonOf(popups(), "unlockGoldenHandButton")); },
         [&]() {
             EXPECT_TRUE(Popups().IsCurrent(Machine<UnlockGoldenHandState>()));
             App().RemoveState(Popups());
             Popups().ResetStateMachine();
         }},
        {"popup: Points Blocker unlock",
         [&]() { Tap(ButtonOf(popups(), "unlockPointsBlockerButton")); },
         [&]() {
             EXPECT_TRUE(Popups().IsCurrent(Machine<UnlockPointsBlockerState>()));
             App().RemoveState(Popups());
             Popups().ResetStateMachine();
         }},
        {"ads: a rewarded video for the fourth location that fails is still logged",
         [&]() {
             auto& view = ads();
             Choose(ControlOf<platform::Dropdown>(view, "rewardedVideoLocationDropdown"), 3);
             // The outcome is set up before the tap, because the video is shown and completed as a
             // result of it.
             AdManager::Instance()->SetRewardedVideoSucceeds(false);
             AdManager::Instance()->SetFailureMessage("no fill");
             // Clearing the log ties the line looked for below to this video alone.
             log.Clear();
             ASSERT_TRUE(view.ShowRewardedVideoButton()->Interactable())
                 << "the stand-in has a video loaded for every location";
             Tap(*view.ShowRewardedVideoButton());
             Frames(2);
         },
         [&]() {
             // Option 3 is the fourth location; the state's own field shows that the choice was
             // taken over from the dropdown.
             EXPECT_EQ(ads().rewardedVideoLocation, RewardedVideoLocation::RV_Goals_NewGoal);
             EXPECT_TRUE(
                 log.ContainsText("Rewarded Video Complete False | no fill | RV_Goals_NewGoal | "))
                 << "the failure is logged with the chosen location";
         }},
        {"ads forced on", [&]() { Tap(ControlOf<platform::Toggle>(ads(), "forceAdsOnToggle")); },
         [&]() {
             EXPECT_TRUE(AdManager::Instance()->ForceAdsOn());
             EXPECT_FALSE(AdManager::Instance()->ForceAdsOff());
         }},
        {"ads forced off", [&]() { Tap(ControlOf<platform::Toggle>(ads(), "forceAdsOffToggle")); },
         [&]() {
             auto& view = ads();
             // The on switch was set by the previous row, so this row shows that the two exclude
             // each other and that the newer one wins.
             EXPECT_TRUE(AdManager::Instance()->ForceAdsOff());
             EXPECT_FALSE(AdManager::Instance()->ForceAdsOn()) << "the manager clears the other";
             // The toggles have to follow the manager: the one nobody touched in this row must
             // have gone off as well.
             EXPECT_FALSE(view.ForceAdsOnToggle()->IsOn());
             EXPECT_TRUE(view.ForceAdsOffToggle()->IsOn());
             // With ads forced off there is nothing to show, so both show buttons become unusable.
             EXPECT_FALSE(view.ShowInterstitialButton()->Interactable());
             EXPECT_FALSE(view.ShowRewardedVideoButton()->Interactable());
         }},
        {"skip tutorial", [&]() { Tap(ButtonOf(backend(), "skipTutorialButton")); },
         [&]() {
             const std::string flags = ServiceUserData("UserFlags");
             // Completing the tutorial alone is not enough; the flag for the third game must be
             // stored as well.
             for (const char* flag : {"\"tutorialComplete\":true", "\"gameThreeStarted\":true"}) {
                 EXPECT_NE(flags.find(flag), std::string::npos) << flags;
             }
             EXPECT_TRUE(RunUntil([]() { return SettledIn(Scenes::Lobby); }));
         }},
    });
}

// Runs the souvenir screen and the back-end screen over a live table, where the touch manager
// exists and the first game is a tutorial. The last row leaves the table, so nothing that needs it
// can come after.
TEST_F(DebugServiceScreensTest, AtTheTableSouvenirActionsReachTheServiceAndTouchesWait) {
    ASSERT_TRUE(BootTo(Scenes::Game));
    ASSERT_TRUE(RunUntil([]() { return Games().CurrentGame() != nullptr; }));
    TouchInputManager* touch = nullptr;
    // Goes through the roots of the scene with build index 2 and keeps the first touch manager
    // found. The rows hold on to this pointer, which is used only while the table is up.
    for (auto* root : platform::SceneManager::GetSceneByBuildIndex(2).RootObjects()) {
        if (touch == nullptr) {
            touch = root->GetComponentInChildren<TouchInputManager>(true);
        }
    }
    ASSERT_NE(touch, nullptr);
    int before = 0;
    auto souvenirs = [this]() -> DebugSouvenirsStateView& {
        return Open<DebugSouvenirsState>(DebugScreen::Souvenirs);
    };
    RunTable({
        {"the screen shows: table touches are off", [&]() { souvenirs(); },
         [&]() { EXPECT_FALSE(touch->IsInputEnabled()); }},
        {"1000 diamonds",
         [&]() {
             // The balance is read first, since the press adds to whatever the player already has:
             // 20 becomes 1020.
             before = ServiceCurrency("HC");
             Tap(ButtonOf(souvenirs(), "showMeTheDiamondsButton"));
         },
         [&]() { EXPECT_EQ(ServiceCurrency("HC"), before + 1000); }},
        {"clear diamonds", [&]() { Tap(ButtonOf(souvenirs(), "clearDiamondsButton")); },
         [&]() { EXPECT_EQ(ServiceCurrency("HC"), 0); }},
        {"level up player does nothing",
         [&]() {
             // The service's calls are counted instead of the level, so even a request that
             // changed nothing would be noticed.
             before = service_->CallCount("modifyCurrency");
             Tap(ButtonOf(souvenirs(), "levelupPlayerButton"));
         },
         [&]() {
             // A queued request would not be in the count yet, so the queue is drained before
             // comparing.
             Settle();
             EXPECT_EQ(service_->CallCount("modifyCurrency"), before);
         }},
        {"another screen replaces it: table touches are back",
         [&]() { Open<DebugIAPState>(DebugScreen::IAP); },
         [&]() {
             EXPECT_FALSE(touch->IsInputEnabled()) << "the stores screen blocks them as well";
             // The key closes the menu here, and the next row opens it again through Open.
             PressMenuKey();
             EXPECT_FALSE(MenuOpen());
             EXPECT_TRUE(touch->IsInputEnabled()) << "closing the menu gives them back";
         }},
        {"over the table the back end's lobby-only buttons are unusable",
         [&]() { Open<DebugBackendState>(DebugScreen::Backend); },
         [&]() {
             auto& view = Open<DebugBackendState>(DebugScreen::Backend);
             for (const char* name :
                  {"fakeGainXPButton", "fakeLevelUpButton", "deleteAccountButton",
                   "realLevelUpButton", "unlockNextLocation", "unlockParisButton"}) {
                 EXPECT_FALSE(ButtonOf(view, name).Interactable()) << name;
             }
             // Skipping the tutorial is the action that stays usable over the table, and the last
             // row depends on that.
             EXPECT_TRUE(ButtonOf(view, "skipTutorialButton").Interactable());
         }},
        {"skip tutorial during the first tutorial game",
         [&]() {
             // The row makes sense only in a tutorial game, so it stops here if the boot brought
             // up another kind.
             ASSERT_TRUE(Games().IsActiveGameTutorial());
             // As a tutorial game that has saved a play leaves it.
             ASSERT_TRUE(platform::FileStore::WriteText(GameInstanceManager::SaveFileName, "{}"));
             Tap(ButtonOf(Open<DebugBackendState>(DebugScreen::Backend), "skipTutorialButton"));
         },
         [&]() {
             EXPECT_FALSE(platform::FileStore::Exists(GameInstanceManager::SaveFileName))
                 << "a tutorial save would be resumed after the tutorial was skipped";
             // The skip ends the running game too, so the app must come to rest in the lobby.
             EXPECT_TRUE(RunUntil([]() { return SettledIn(Scenes::Lobby); }));
             EXPECT_TRUE(Backend().UserData().UserFlagsData->TutorialComplete());
         }},
    });
}

}  // namespace
}  // namespace hearts::test_support

namespace hearts::test_support {
namespace {

// Each screen drawn offscreen at the portrait reference size, one test a
// screen so that a failure names it; with HEARTS_DEBUG_SCREENSHOTS naming a
// folder, each frame is written there as a PNG to look at. The drawing starts
// once the screen's scene is up: the boot's frames are not what is looked at.
enum class Picture { Backend, Ads, Popups, PrizeBoxes, Stores, Goals, Souvenirs };

// The name does two jobs: it is the end of the test's name and the file name of the picture, so it
// has to be unique among the cases.
struct PictureCase {
    Picture screen;
    const char* name;
};

// Takes the touch helpers from the service screens' fixture and adds the parameter, so each case
// runs as a test of its own with a freshly booted app.
class DebugScreenPictureTest : public DebugServiceScreensTest,
                               public ::testing::WithParamInterface<PictureCase> {
protected:
    // Each case names its state type because Open is a template over it. A new picture needs a
    // case here and an entry in the list of values at the end.
    void OpenScreen(Picture screen) {
        switch (screen) {
            case Picture::Backend:
                Open<DebugBackendState>(DebugScreen::Backend);
                break;
            case Picture::Ads:
                Open<DebugAdState>(DebugScreen::Ad);
                break;
            case Picture::Popups:
                Open<DebugPopupState>(DebugScreen::Popup);
                break;
            case Picture::PrizeBoxes:
                Open<DebugPrizeBoxState>(DebugScreen::PrizeBox);
                break;
            case Picture::Stores:
                Open<DebugIAPState>(DebugScreen::IAP);
                break;
            case Picture::Goals:
                // One goal is added so that the picture shows a filled line and not just an empty
                // list.
                Tap(ButtonOf(Open<DebugGoalsState>(DebugScreen::Goals), "addButton"));
                break;
            case Picture::Souvenirs:
                Open<DebugSouvenirsState>(DebugScreen::Souvenirs);
                break;
        }
    }
};

TEST_P(DebugScreenPictureTest, EachScreenDrawsOverItsScene) {
    const PictureCase& shot = GetParam();
    ASSERT_TRUE(BootToLobby());
    if (shot.screen == Picture::Souvenirs) {
        // The souvenirs' screen is the table's.
        Menu()->PlayButton()->Click();
        ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game); }));
    }
    // Declared before the renderer and its subscription on purpose: locals are destroyed in
    // reverse, so drawing is detached first and the device goes last, after everything that uses
    // it.
    platform::SoftwareRenderDevice device(720, 1280);
    // The screen gets the same size as the device before the menu is opened, so the layout, the
    // taps aimed at it and the drawn frame all agree.
    platform::Application::SetScreenSize(720, 1280);
    platform::SceneRenderer renderer(device);
    platform::Subscription drawing = renderer.AttachTo(*engine_);
    OpenScreen(shot.screen);
    // The frame is read only after the opened screen has been drawn a few times.
    Frames(3);
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(device.ReadFrame(pixels));
    // Four bytes a pixel make 720 * 1280 * 4 = 3,686,400 bytes. This shows that a whole frame came
    // back, not that it looks right; that is left to whoever opens the picture.
    ASSERT_EQ(pixels.size(), 720u * 1280u * 4u);
    // Without the variable nothing is written and the test ends with the size check.
    if (const char* folder = std::getenv("HEARTS_DEBUG_SCREENSHOTS"); folder != nullptr) {
        EXPECT_TRUE(platform::WritePng(
            std::filesystem::path(folder) / (std::string(shot.name) + ".png"), 720, 1280, pixels));
    }
}

INSTANTIATE_TEST_SUITE_P(DebugScreens, DebugScreenPictureTest,
                         ::testing::Values(PictureCase{Picture::Backend, "debug_backend"},
                                           PictureCase{Picture::Ads, "debug_ads"},
                                           PictureCase{Picture::Popups, "debug_popups"},
                                           PictureCase{Picture::PrizeBoxes, "debug_prize_boxes"},
                                           PictureCase{Picture::Stores, "debug_stores"},
                                           PictureCase{Picture::Goals, "debug_goals"},
                                           PictureCase{Picture::Souvenirs, "debug_souvenirs"}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             // The test framework accepts only letters, digits and underscores
                             // here and needs the names to differ, which limits what a case may be
                             // called.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hearts::test_support
