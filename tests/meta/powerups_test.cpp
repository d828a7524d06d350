// Power-ups: unlocks by level and their popups, the Golden Hand draw, the
// quick stores and the item icons.
#include <gtest/gtest.h>

#include <set>

#include "backend/playfab_progression.h"
#include "foundation/json_logger.h"
#include "meta/meta_records.h"
#include "meta/powerup_data.h"
#include "meta/powerup_quick_store.h"
#include "meta/powerup_unlocks.h"
#include "meta/ui_store_bundle_data.h"
#include "platform/core/random.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "tests/support/meta_fixture.h"

namespace hearts::test_support {
namespace {

// Exercises power-ups from four sides: what a level-up unlocks, what the quick stores sell, which
// cards a Golden Hand draw yields and which icon an item amount gets. The fixture tests start a
// back end, let it settle and compare the client's inventory with the service's own figures. The
// remaining tests build their objects directly, from packaged JSON, inline tables or hand-made
// bundles. The icon thresholds are static state, so the test that overrides them also puts them
// back.
class PowerUpsTest : public MetaFlowTest {};

TEST_F(PowerUpsTest, LevelUpsUnlockPowerUpsWithTheirCountsAndOnePopup) {
    ASSERT_TRUE(StartBackend());
    std::vector<PlayerLevelUpdatedData> reports;
    // Declared after reports, so it is destroyed before the vector its handler refers to.
    const platform::Subscription levels = backend_->Events().OnPlayerLevelUpdated.Add(
        [&reports](const PlayerLevelUpdatedData& d) { reports.push_back(d); });
    const auto& table = backend_->TitleData().PowerUpUnlockData->GetAllPowerUpItemDatas();
    for (int level = 2; level <= 4; ++level) {
        ASSERT_TRUE(Start(Setup("Normal")));
        // Grants exactly what the next level requires, so each pass climbs one level and yields
        // one report.
        Progression().OnGameEndRewardSelected(Progression().GetRequiredXpForNextPlayerLevel(), 0);
        manager_->RequestSceneChange(GameInstanceManager::LobbySceneName);
        // The report is awaited after the lobby was requested. The expected total is level - 1:
        // one report on the pass for level 2, three on the pass for level 4.
        ASSERT_TRUE(engine().RunUntil(
            [&]() { return reports.size() == static_cast<std::size_t>(level - 1); }, 200));
        ASSERT_TRUE(Settle());
    }
    for (const auto& row : table) {
        const PowerupData* data = manager_->GetPowerupData(row.ID);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Inventory().GetConsumableAmount(data->PlayfabItemID), row.InitialCount) << row.ID;
        EXPECT_EQ(ServiceUses(data->PlayfabItemID), row.InitialCount) << row.ID;
        EXPECT_TRUE(backend_->UserData().UnlockedPowerupsData->Contains(row.ID));
        // The first report belongs to level 2, so a row unlocking at level 4 reads index 2. at()
        // throws if a row unlocks outside the levels climbed above.
        const auto& report = reports.at(static_cast<std::size_t>(row.UnlockLevel - 2));
        ASSERT_TRUE(report.UnlockedPowerUps);
        // The whole list is compared, so two rows sharing an unlock level would fail here.
        EXPECT_EQ(*report.UnlockedPowerUps, std::vector<std::string>{row.ID});
    }
    // When one level-up unlocks both, a single popup is chosen, the Golden Hand's. The failure
    // text prints just the first id, so the last two cases carry the same label.
    const std::vector<std::pair<std::vector<std::string>, PowerUpUnlockPopup>> popups = {
        {{"Undo"}, PowerUpUnlockPopup::None},
        {{"PointsBlocker"}, PowerUpUnlockPopup::PointsBlocker},
        {{"PointsBlocker", "GoldenHand"}, PowerUpUnlockPopup::GoldenHand},
    };
    for (const auto& [ids, popup] : popups) {
        PlayerLevelUpdatedData levelUp;
        levelUp.UnlockedPowerUps = ids;
        EXPECT_EQ(PowerUpUnlocks::PopupFor(levelUp, false), popup) << ids.front();
        EXPECT_EQ(PowerUpUnlocks::PopupFor(levelUp, true), PowerUpUnlockPopup::None)
            << "another popup is open";
    }
    const auto texts = PowerUpUnlocks::TextsFor(
        backend_->TitleData().PowerUpUnlockData->GetPowerUpItemData("GoldenHand"));
    EXPECT_EQ(texts.header, "Golden Hand");
    EXPECT_EQ(texts.count, "x 2");
    EXPECT_TRUE(texts.showGoldenHandIcon && !texts.showPointsBlockerIcon);
}

TEST_F(PowerUpsTest, AQuickStorePurchaseTakesTheDiamondsOnceAndAddsTheItems) {
    ASSERT_TRUE(StartBackend());
    auto* store = backend_->GetPowerUpQuickStore();
    ASSERT_TRUE(store->PointsBlockerQuickStore());
    // A copy, so the price and id compared below cannot change with the store.
    const auto bundle = *store->PointsBlockerQuickStore();
    ASSERT_EQ(bundle.PriceType, PriceType::HardCurrency);
    backend_->Debug_ShowMeTheDiamonds();
    ASSERT_TRUE(Settle());
    // Read after Settle(), so the debug credit is already in the balance and the later difference
    // is the purchase alone.
    const int hc = ServiceBalances().at("HC");
    bool ok = false;
    store->PurchasePowerUp(
        bundle.ItemID, bundle.OriginalPrice, [&ok]() { ok = true; }, nullptr);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(ok);
    // The price is a float and is cut to an int here, so the comparison expects whole diamonds.
    EXPECT_EQ(ServiceBalances().at("HC"), hc - static_cast<int>(bundle.OriginalPrice));
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
    // These are totals rather than gains, so they take in whatever the account held before the
    // purchase.
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.PointBlocker"), 3);
    EXPECT_EQ(ServiceUses("Consumable.PointBlocker"), 3);
    EXPECT_TRUE(backend_->UserData().UnlockedPowerupsData->Contains("PointsBlocker"))
        << "bought before its level: unlocked at once";

    // Short of diamonds: refused, nothing changes.
    backend_->Debug_ClearDiamonds();
    ASSERT_TRUE(Settle());
    bool failed = false;
    // With no success callback given, the refusal shows through the failure callback alone; the
    // count of 3 below is still the first purchase's.
    store->PurchasePowerUp(bundle.ItemID, bundle.OriginalPrice, nullptr,
                           [&failed]() { failed = true; });
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(failed);
    EXPECT_EQ(PowerUpQuickStore::PurchaseResultMessage(false), "Not enough diamonds!");
    EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.PointBlocker"), 3);
    EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
}

// Two ids are clearly for Undo in different case, and the later one, "Pack.undo.Large", ends up in
// the slot. "Pack.GoldenHand.Undo" carries both names and fills the Golden Hand slot, which no
// later bundle replaces. "Pack.Hat" matches nothing, and the Points Blocker slot stays empty.
TEST(PowerUpQuickStoreCut, MatchesIdsWithoutCaseAndTheLastBundleWins) {
    std::vector<UIStoreBundleData> bundles;
    for (const char* id :
         {"Pack.UNDO.Small", "Pack.GoldenHand.Undo", "Pack.undo.Large", "Pack.Hat"}) {
        bundles.push_back(UIStoreBundleData{id, id, "", PriceType::HardCurrency, 5.0f, "5", {}});
    }
    PowerUpQuickStore quick(nullptr, bundles);
    ASSERT_TRUE(quick.UndoQuickStore() && quick.GoldenHandQuickStore());
    EXPECT_EQ(quick.UndoQuickStore()->ItemID, "Pack.undo.Large");
    EXPECT_EQ(quick.GoldenHandQuickStore()->ItemID, "Pack.GoldenHand.Undo");
    EXPECT_FALSE(quick.PointsBlockerQuickStore());
}

TEST(GoldenHandDraw, SeededDrawsOfEachHandTypeGiveThirteenDistinctEligibleCards) {
    // Must come before LoadText, which finds the JSON under this data directory.
    platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
    const auto text = platform::Resources::LoadText("backend/TitleData/GoldenHand", ".json");
    ASSERT_TRUE(text);
    auto data = JsonLogger::GetJsonObject<GoldenHandData>(*text, false);
    ASSERT_TRUE(data);
    data->Initialize(false);
    ASSERT_EQ(data->TypeProbabilities().size(), 3u);
    // Minimums are inclusive, and the row with the highest minimum not above the level applies:
    // level 10 gets the row for 10, level 25 the row for 20.
    EXPECT_EQ(data->GetTypeProbabilityDataByPlayerLevel(10).MinimumApplicableLevel, 10);
    EXPECT_EQ(data->GetTypeProbabilityDataByPlayerLevel(25).MinimumApplicableLevel, 20);
    const auto& cards = data->CardProbabilities();
    for (int type = 0; type < 3; ++type) {
        for (std::uint32_t seed : {1u, 7u, 42u, 1234u}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " seed " << seed);
            // A fixed seed makes a failing draw repeatable; the trace above names the type and
            // seed.
            platform::Random::InitState(seed);
            const auto hand = data->DrawCards(type);
            ASSERT_EQ(hand.size(), 13u);
            // A set drops duplicates, so a size of 13 means no card was drawn twice.
            EXPECT_EQ(std::set<std::string>(hand.begin(), hand.end()).size(), 13u);
            for (const auto& card : cards) {
                // Each card has one text cell per hand type. "YES" puts the card in every hand,
                // zero or less keeps it out, and a positive number leaves it to chance, so nothing
                // is checked for it. Any text other than "YES" must start with a whole number, or
                // stoi throws.
                const auto& cell = card.Probabilities[static_cast<std::size_t>(type)];
                const bool in = std::find(hand.begin(), hand.end(), card.CardID) != hand.end();
                if (cell == "YES") {
                    EXPECT_TRUE(in) << card.CardID;
                } else if (std::stoi(cell) <= 0) {
                    EXPECT_FALSE(in) << card.CardID;
                }
            }
        }
    }
}

// Thirteen cards are listed, but the ace has weight 0, so twelve can be drawn and a full hand is
// impossible. The draw must throw instead of returning a short hand or searching without end.
TEST(GoldenHandDraw, DataOfferingFewerThanThirteenCardsStopsTheDraw) {
    GoldenHandData data;
    std::string cardsTsv = "CardID\tA";
    for (const char* id :
         {"2C", "3C", "4C", "5C", "6C", "7C", "8C", "9C", "10C", "JC", "QC", "KC"}) {
        // The line break goes before each row, so the table does not end in an empty line.
        cardsTsv += std::string("\r\n") + id + "\t1";
    }
    cardsTsv += "\r\nAC\t0";
    // The type row starts at level 5 and its column A matches the card table's column A, which is
    // hand type 0 in the draw below.
    data.SetTables("Row\tMin\tA\r\n1\t5\t100", cardsTsv);
    data.Initialize(false);
    EXPECT_THROW(data.DrawCards(0), std::runtime_error);
    // A plain try block, because the message is checked as well as the type. Level 1 lies below
    // the single row's minimum of 5.
    try {
        (void)data.GetTypeProbabilityDataByPlayerLevel(1);
        ADD_FAILURE() << "no row applies below level 5";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "No applicable golden hand type probability was found. There is something "
                     "wrong with the data.");
    }
}

TEST(ItemIcons, AmountsPickTheIconOfTheirBand) {
    // Each threshold is the first amount of the next band, so three thresholds make four bands: 99
    // is small, 100 medium, 999 large and 5000 a pile. With the single power-up threshold of 5, an
    // amount of 4 is small and 5 medium. An unknown consumable falls back to the Undo icon, and PX
    // gives the XP icon.
    UIItemIconDatabase::SetIconThresholdsOverride(
        std::map<std::string, std::vector<int>>{{"Diamonds", {100, 500, 1000}}, {"PowerUp", {5}}});
    const std::vector<std::tuple<std::string, int, eUIItemIcon>> cases = {
        {"HC", 99, eUIItemIcon::DiamondsSmall},
        {"HC", 100, eUIItemIcon::DiamondsMedium},
        {"HC", 999, eUIItemIcon::DiamondsLarge},
        {"HC", 5000, eUIItemIcon::DiamondsPile},
        {"Consumable.GoldenHand", 4, eUIItemIcon::GoldenHandSmall},
        {"Consumable.PointBlocker", 5, eUIItemIcon::PointsBlockerMedium},
        {"Consumable.Hat", 1, eUIItemIcon::UndoSmall},
        {"PX", 100000, eUIItemIcon::XP},
    };
    for (const auto& [id, amount, icon] : cases) {
        // EXPECT rather than ASSERT, so a mismatch does not leave the test before the override is
        // cleared.
        EXPECT_EQ(UIItemIconDatabase::GetIconID(id, amount), icon) << id << " " << amount;
    }
    // The override is static and would otherwise carry over into later tests in the same process.
    UIItemIconDatabase::SetIconThresholdsOverride(std::nullopt);

    UIItemIconDatabase icons;
    icons.iconAssets = {{"UndoSmall", "Icons/Undo"}};
    UIStoreBundleData data;
    // Sorted by falling amount these are 9, 6, 6, 3, 2, 1. The widget shows the first four, so its
    // last item is 3.
    for (int amount : {1, 6, 3, 9, 2, 6}) {
        UIStoreBundledItemData item;
        item.Amount = amount;
        item.IconID = eUIItemIcon::UndoSmall;
        data.BundledItems.push_back(item);
    }
    UIStoreBundle widget;
    widget.Initialize(data, icons);
    ASSERT_EQ(widget.ShownItems().size(), 4u);
    EXPECT_EQ(widget.ShownItems()[0].Amount, 9);
    EXPECT_EQ(widget.ShownItems()[3].Amount, 3);
    // The last amount added was 6; finding 1 here shows that Initialize reordered the caller's own
    // list.
    EXPECT_EQ(data.BundledItems.back().Amount, 1) << "the shared model is sorted too";
    EXPECT_EQ(widget.ShownItems()[0].Icon, "Icons/Undo");
}

}  // namespace
}  // namespace hearts::test_support
