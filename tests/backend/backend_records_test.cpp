// Back-end records and their variants, the experience arithmetic, store
// bundles, prize boxes and the player records.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <tuple>

#include "backend/app_meta_data.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_data.h"
#include "backend/playfab_progression.h"
#include "backend/playfab_store.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "platform/io/log.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts {
namespace {

TEST(PlayFabDataVariants, DefaultNamesStandForEachOtherAndOthersMustExist) {
    const std::map<std::string, int> onlyUpper{{"Default", 1}};
    const std::map<std::string, int> onlyLower{{"default", 2}};
    const std::map<std::string, int> both{{"Default", 3}, {"default", 4}, {"test", 5}};
    // An exact name wins; failing that, Default and default stand in for each other. The third map
    // shows the order: with both present, each spelling gets its own value, 3 and 4.
    EXPECT_EQ(PlayFabData::GetPropertyVariant("X", onlyUpper, "default"), 1);
    EXPECT_EQ(PlayFabData::GetPropertyVariant("X", onlyLower, "Default"), 2);
    EXPECT_EQ(PlayFabData::GetPropertyVariant("X", both, "Default"), 3);
    EXPECT_EQ(PlayFabData::GetPropertyVariant("X", both, "default"), 4);
    EXPECT_EQ(PlayFabData::GetValidVariant("X", onlyUpper, "default"), "Default");
    try {
        // The map holds test but not TEST: a different spelling is accepted for the default name
        // alone. A try block is used instead of EXPECT_THROW because the message itself is
        // checked, and FAIL returns from the test if nothing was thrown.
        PlayFabData::GetPropertyVariant("Catalog", both, "TEST");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Missing variant TEST for Catalog");
    }
}

// Counts how it was started.
class ProbeRecord : public PlayFabData {
public:
    void Serialize(platform::json::Archive& ar) override { ar("value", value); }
    // The start is recorded before the throw, so starts also shows a start that failed. A negative
    // value stands for a record whose own start-up goes wrong after its text was read.
    void Initialize(bool newData) override {
        starts.push_back(newData);
        if (value < 0) {
            throw std::runtime_error("bad value");
        }
    }
    int value = 0;
    // A list, not a flag, so that a record started twice would be noticed.
    std::vector<bool> starts;
};

TEST(PlayFabDataBuilders, MissingEmptyOrUnreadableTextGivesANewRecordWithItsKey) {
    platform::LogCapture log;
    const std::map<std::string, std::string> data{{"Good", "{\"value\":7}"},
                                                  {"Empty", ""},
                                                  {"Null", "null"},
                                                  {"Broken", "{\"value\":"},
                                                  {"Throws", "{\"value\":-1}"}};
    const std::pair<const char*, bool> cases[] = {
        {"Good", false}, {"Empty", true}, {"Null", true}, {"Broken", true}, {"Missing", true}};
    for (const auto& [key, fresh] : cases) {
        // Both builders must treat these five cases alike, so one loop checks both. Comparing
        // starts with a one-element list shows that each record was started exactly once, and
        // whether it was told it was new. A fresh record keeps its default 0, the good one has 7.
        for (auto record : {PlayFabData::GetTitleData<ProbeRecord>(&data, key, false),
                            PlayFabData::GetUserData<ProbeRecord>(&data, key, false)}) {
            ASSERT_TRUE(record) << key;
            EXPECT_EQ(record->PlayFabKey(), key);
            EXPECT_EQ(record->starts, std::vector<bool>{fresh}) << key;
            EXPECT_EQ(record->value, fresh ? 0 : 7) << key;
        }
    }
    // No data at all counts like a missing key: the record starts as new.
    EXPECT_TRUE(PlayFabData::GetTitleData<ProbeRecord>(nullptr, "Good", false)->starts.front());
    // A title record whose start fails is logged and kept; a user record's error reaches the
    // caller.
    auto kept = PlayFabData::GetTitleData<ProbeRecord>(&data, "Throws", false);
    EXPECT_EQ(kept->value, -1);
    EXPECT_TRUE(log.ContainsText("bad value"));
    EXPECT_THROW(PlayFabData::GetUserData<ProbeRecord>(&data, "Throws", false), std::runtime_error);
}

TEST(AppMetaDataRecord, ReadsItsVariantMapsAndTheLocationsVariant) {
    const std::map<std::string, std::string> data{
        {"AppMeta_1.0",
         R"({"Catalog":{"Default":"C1"},"Locations":{"default":[{"LocationName":"P","LocationID":"P","LevelToUnlock":1}]},
             "PlacementXpGain":{"default":[4,3,2,1]},"LocationXpCodeMap":{"default":{"P":"LP"}}})"}};
    auto meta = PlayFabData::GetTitleData<AppMetaData>(&data, "AppMeta_1.0", false);
    EXPECT_EQ(meta->GetCatalog(), "C1");
    ASSERT_EQ(meta->GetLocations().size(), 1u);
    EXPECT_EQ(meta->GetLocations().front().LevelToUnlock, 1);
    EXPECT_EQ(meta->GetPlacementXpGain(), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(meta->GetLocationXpCodeMap().at("P"), "LP");
    // The text has no item store section. Asking for it throws, so a gap in the configuration does
    // not pass as an empty store name.
    EXPECT_THROW(meta->GetItemStore(), std::runtime_error);
}

TEST(ExperienceArithmetic, PercentagesRoundToMultiplesOfFiveHalvesToEven) {
    const Modifier base{ModifierType::Percentage, 1.0f};
    const Modifier half{ModifierType::Percentage, 0.5f};
    const Modifier video{ModifierType::Percentage, 2.0f};
    const Modifier plus{ModifierType::Absolute, 2.5f};
    // Percentages round to a multiple of five: 37 is 7.4 fives, so 7 and 35; 25 x 0.5 = 12.5 is
    // 2.5 fives, and the half goes to the even 2, so 10; 35 x 0.5 = 17.5 is 3.5 fives, so 4 and
    // 20. Absolute modifiers add and round to a whole number: 12.5 gives 12 and 13.5 gives 14.
    const struct {
        int original;
        Modifier modifier;
        int expected;
    } cases[] = {{37, base, 35}, {38, base, 40},  {35, video, 70}, {25, half, 10},
                 {35, half, 20}, {12, video, 25}, {10, plus, 12},  {11, plus, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlayFabProgression::GetFinalXpGain(c.original, c.modifier), c.expected)
            << c.original << " x " << c.modifier.Value;
    }
}

TEST(ExperienceArithmetic, LocationGainsAreCappedAtTheNextLevelsPrice) {
    const Modifier one{ModifierType::Percentage, 1.0f};
    // Room left is the price minus the balance: 100 - 90 = 10, so 13 is cut to 10, and a full bar
    // gains 0. With a price of 0 the room for a balance of 40 is -40, and the result is that
    // negative number, so a caller cannot assume a gain of at least 0.
    EXPECT_EQ(PlayFabProgression::GetFinalSpGain(13, one, 90, 100), 10);
    EXPECT_EQ(PlayFabProgression::GetFinalSpGain(13, one, 100, 100), 0);
    EXPECT_EQ(PlayFabProgression::GetFinalSpGain(78, one, 0, 220), 78);
    EXPECT_EQ(PlayFabProgression::GetFinalSpGain(5, one, 40, 0), -40) << "at the maximum level";
}

TEST(RecentGames, TimeTakenIsTheWholeDurationInMinutes) {
    using namespace std::chrono;
    // 65 minutes and 59 seconds must give 65: taking just the minutes part of an hours-and-minutes
    // split would give 5, and rounding would give 66.
    EXPECT_EQ(RecentGamesData::WholeMinutes(minutes(65) + seconds(59)), 65.0f);
    EXPECT_EQ(RecentGamesData::WholeMinutes(seconds(59)), 0.0f);
}

// ---- on the local service ------------------------------------------------------

using test_support::BackendFlowTest;

TEST_F(BackendFlowTest, PlayerRecordsUploadEveryChangeAndKeepTheHistoryAtFive) {
    ASSERT_TRUE(StartBackend());
    auto& flags = *backend_->UserData().UserFlagsData;
    {
        platform::LogCapture log;
        flags.SetTutorialStarted(false);  // the value it has: uploaded all the same
        EXPECT_TRUE(
            log.ContainsText("QueueAction : U:UserFlags:TutorialStarted, Never, AutoRetry"));
    }
    auto& powerups = *backend_->UserData().UnlockedPowerupsData;
    {
        // A capture of its own limits the count to the two Add calls. The second finds the name
        // present, logs a message and neither extends the list nor queues an upload.
        platform::LogCapture log;
        powerups.Add("Undo");
        powerups.Add("Undo");
        EXPECT_EQ(powerups.UnlockedPowerups(), std::vector<std::string>{"Undo"});
        int uploads = 0;
        for (const auto& e : log.Entries()) {
            uploads +=
                e.message.find("QueueAction : U:UnlockedPowerups:UndoUnlocked") != std::string::npos
                    ? 1
                    : 0;
        }
        EXPECT_EQ(uploads, 1);
        EXPECT_TRUE(log.ContainsText("Attempted to grant powerup unlock that user already had."));
    }

    // A history stored longer than five (by an older client) is cut back.
    auto& recent = *backend_->UserData().RecentGamesData;
    // Eight games, three more than are kept, each with one round ended before its game. The
    // placements run 0, 1, 2, 3 twice, so the newest entry must have 7 % 4 = 3, both in memory and
    // in the stored text.
    for (int i = 0; i < 8; ++i) {
        recent.OnRoundEnd(this, RoundEndEventArgs({1, 2, 3, 20}, {1, 2, 3, 20}));
        recent.OnGameEnd(this, GameEndEventArgs({0, 26, 0, 0}, {10, 120, 30, 40}, i % 4));
    }
    ASSERT_EQ(recent.RecentGames().size(), RecentGamesData::maxSize);
    EXPECT_EQ(recent.RecentGames().front().Placement, 7 % 4) << "newest first";
    ASSERT_TRUE(Settle());
    // Read from the service's own data, after Settle, so this checks what was uploaded and not
    // what the client still remembers.
    const auto stored = service_->Database().UserData(PlayFabId()).at("RecentGames").Value;
    const auto json = platform::json::Parse(stored);
    EXPECT_EQ(json.at("recentGames").size(), 5u);
    const auto& newest = json.at("recentGames")[0];
    EXPECT_EQ(newest.at("RoundsTaken"), newest.at("Rounds").size());
    EXPECT_EQ(newest.at("Placement"), 3);
    EXPECT_EQ(newest.at("GameScores"), platform::json::Json::parse("[10,120,30,40]"));
}

TEST_F(BackendFlowTest, StoreBundlesCountTheirItemsAndListTheirDiamondsLast) {
    ASSERT_TRUE(StartBackend());
    platform::LogCapture log;
    PlayFabStore store(
        "Test", "Hearts_1.0",
        {StoreItem{"Reward.Undo.2.Diamonds.10", {{"HC", 0}}},
         StoreItem{"NotInTheCatalog", {{"HC", 5}}}, StoreItem{"Consumable.Pack.Undo", {{"AD", 1}}}},
        true);
    const auto& bundles = *store.GetUIStoreBundlesData();
    // Three items go in and two come out: the id that the catalogue does not know is skipped with
    // a log line, and the others keep their order, so bundles[1] is the pack.
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_TRUE(log.ContainsText("Skipping store item 'NotInTheCatalog' in store 'Test'"));
    const auto& first = bundles[0];
    EXPECT_EQ(first.PriceType, PriceType::HardCurrency);
    EXPECT_EQ(first.OriginalPriceString, "0");
    ASSERT_EQ(first.BundledItems.size(), 2u);
    EXPECT_EQ(first.BundledItems[0].ItemID, "Consumable.Undo");
    EXPECT_EQ(first.BundledItems[0].Amount, 2);
    EXPECT_EQ(first.BundledItems[1].Name, "Diamonds");
    EXPECT_EQ(first.BundledItems[1].Amount, 10);
    EXPECT_EQ(bundles[1].PriceType, PriceType::None) << "no diamond price";
    EXPECT_EQ(bundles[1].BundledItems.front().Amount, 5);
    // An AD price leaves the bundle's PriceType at None, yet GetItemPrice still returns it. An
    // unknown id gives a default Price rather than an error.
    EXPECT_EQ(store.GetItemPrice("Consumable.Pack.Undo"), (PlayFabStore::Price{"AD", 1}));
    EXPECT_EQ(store.GetItemPrice("Nothing"), PlayFabStore::Price{});
}

TEST_F(BackendFlowTest, APrizeBoxIsGrantedByItsAwardingEntryAndOpensIntoRewardLines) {
    ASSERT_TRUE(StartBackend());
    auto& bridge = backend_->PlayFab();
    const APIActionData descriptor("GrantPrizeBox: Rarity_01", true, ApiActionSpinnerType::Never,
                                   APIActionFailureHandlingType::ManualRetry);
    std::string container;
    bridge.RequestGrantPrizeBoxes(
        ePrizeBoxType::Rarity_01, 1, descriptor,
        [&container](const std::string& id) { container = id; }, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(container, "PrizeBox.Rarity_01.First") << "the first box is scripted";
    EXPECT_EQ(backend_->UserData().PrizeBoxesGrantedData->GetNumPrizeBoxesGranted(
                  ePrizeBoxType::Rarity_01),
              1);
    std::vector<UIPrizeBoxReward> lines;
    // The id handed back by the grant is what has to be opened, so the grant must have settled
    // first; otherwise container would still be empty when the request is built.
    bridge.RequestOpenPrizeBox(
        container,
        APIActionData("OpenPrizeBox: " + container, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::ManualRetry),
        [&lines](const std::vector<UIPrizeBoxReward>& r) { lines = r; }, nullptr);
    ASSERT_TRUE(Settle());
    const std::vector<UIPrizeBoxReward> expected{{"Consumable.Undo", "Undo", 2},
                                                 {"HC", "Diamonds", 10}};
    EXPECT_EQ(lines, expected);

    // The next box of the type is the default container.
    bridge.RequestGrantPrizeBoxes(
        ePrizeBoxType::Rarity_01, 1, descriptor,
        [&container](const std::string& id) { container = id; }, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(container, "PrizeBox.Rarity_01");
    EXPECT_EQ(backend_->UserData().PrizeBoxesGrantedData->GetNumPrizeBoxesGranted(
                  ePrizeBoxType::Rarity_01),
              2);
}

TEST_F(BackendFlowTest, TheInventoryReportsConsumableTotalsAndOnlyRealBalanceChanges) {
    ASSERT_TRUE(StartBackend());
    std::vector<std::tuple<std::string, int, int>> items;
    std::vector<std::tuple<std::string, int, int>> currencies;
    platform::Subscription a = backend_->Events().OnInventoryUpdated.Add(
        [&items](const std::string& id, int change, int now) {
            items.emplace_back(id, change, now);
        });
    platform::Subscription b = backend_->Events().OnCurrencyChanged.Add(
        [&currencies](const std::string& code, int change, int now) {
            currencies.emplace_back(code, change, now);
        });
    // The instance is built by hand and put straight into the mirror. Both calls use the same
    // instance id, so 5 replaces 3: the event reports a change of 2 and a total of 5, not 8.
    ItemInstance undo;
    undo.ItemId = "Consumable.Undo";
    undo.ItemInstanceId = "U1";
    undo.RemainingUses = 3;
    Inventory().AddItem(undo);
    undo.RemainingUses = 5;  // the service reports the total, not the grant
    Inventory().AddItem(undo);
    EXPECT_EQ(items, (std::vector<std::tuple<std::string, int, int>>{{"Consumable.Undo", 3, 3},
                                                                     {"Consumable.Undo", 2, 5}}));
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"), 5);
    ItemInstance unlock;
    unlock.ItemId = "LocationLevel.Paris.2";  // a class the mirror does not file
    Inventory().AddItem(unlock);
    EXPECT_EQ(items.size(), 2u);

    Inventory().ModifyCurrency("HC", 0);
    // Writing back the balances just read must raise no event, and neither must a change of 0.
    // Then one entry is raised by 15, and although the whole map is written, one event comes out,
    // for PX alone.
    auto balances = Inventory().Currencies();
    Inventory().OverwriteCurrencies(balances);
    EXPECT_TRUE(currencies.empty());
    balances["PX"] += 15;
    Inventory().OverwriteCurrencies(balances);
    EXPECT_EQ(currencies,
              (std::vector<std::tuple<std::string, int, int>>{{"PX", 15, balances["PX"]}}));
}

TEST_F(BackendFlowTest, TheDebugResetRevokesTheLocationsTokensAndSouvenirsByInstance) {
    ASSERT_TRUE(StartBackend());
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
    backend_->Debug_LevelUpLocation();
    ASSERT_TRUE(Settle());
    // Both must exist before the reset. Without these two checks the zeros further down would also
    // pass on an account that had no token and no experience to begin with.
    ASSERT_EQ(ServiceCount("SouvenirUnlock.Paris.1"), 1);
    ASSERT_GT(ServiceBalances().at("LP"), 0);

    backend_->Debug_ResetLocation();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ServiceCount("Souvenir.Paris.1.A"), 0);
    EXPECT_EQ(ServiceBalances().at("LP"), 0);
    EXPECT_EQ(ServiceCount("SouvenirUnlock.Paris.1"), 0) << "revoked by its instance id";
    EXPECT_EQ(Inventory().GetSouvenirsCountForLocation("Paris"), 0);
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
}

}  // namespace
}  // namespace hearts
