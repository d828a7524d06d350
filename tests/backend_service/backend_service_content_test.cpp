// The seed content of the local back-end service: checked as a whole when it
// loads, and shaped so that a new player can progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "backend_service/backend_content.h"
#include "tests/support/temp_data_dir.h"

namespace {

using namespace platform::backend;
namespace fs = std::filesystem;

// Loading throws when the content does not hold together, so a broken seed fails each test that
// calls this before its own checks begin.
BackendContent Packaged() {
    return BackendContent::Load(fs::path(HEARTS_DEFAULT_DATA_DIR) / "backend");
}

// CustomData is a string that itself holds JSON and is parsed anew on each call. A key missing
// from it makes at() throw, which fails the test.
Json Custom(const CatalogItem& item) {
    return Json::parse(item.CustomData);
}

// Follows the links a player follows: from the catalog's levels to the locations, from a location
// to its store, from each level to the token in its bundle, and from the token's data to the store
// with the souvenir choices.
TEST(BackendContentTest, EveryLocationClimbsFromAFreeFirstLevelThroughItsSouvenirChoices) {
    const BackendContent content = Packaged();
    const CatalogContent& catalog = *content.Catalog("");
    // Many levels name the same location; the set leaves each location once.
    std::set<std::string> locations;
    for (const auto& item : catalog.Items) {
        if (item.ItemClass == "LocationLevel") {
            locations.insert(Custom(item).at("LocationID").get<std::string>());
        }
    }
    ASSERT_GE(locations.size(), 4u);
    int adNeeded = 0;
    for (const auto& location : locations) {
        const StoreContent* store =
            content.Store("", "LocationProgression." + location + ".Default");
        ASSERT_NE(store, nullptr) << location;
        std::string currency;
        for (std::size_t i = 0; i < store->Items.size(); ++i) {
            // The result of Find is used unchecked because loading already refuses a store that
            // sells an item the catalog does not have.
            const CatalogItem& level = *catalog.Find(store->Items[i].ItemId);
            // The order in the store is the order of the levels: index 0 must be level 1, index 1
            // level 2, with no gap or swap.
            EXPECT_EQ(Custom(level).at("Level"), static_cast<int>(i) + 1) << level.ItemId;
            EXPECT_EQ(Custom(level).at("LocationID"), location);
            const auto& [code, price] = store->Items[i].VirtualCurrencyPrices.front();
            // The free first level also decides the location's currency, which the later levels
            // are then compared with.
            if (i == 0) {
                currency = code;
                EXPECT_EQ(price, 0u) << location << ": level 1 is free";
                EXPECT_TRUE(content.FindCurrency(code)) << code;
            }
            EXPECT_EQ(code, currency) << location << ": one experience currency";

            ASSERT_TRUE(level.Bundle);
            const auto& ids = level.Bundle->BundledItems;
            // A level's bundle may hold other things as well, so the token is searched for by a
            // part of its id instead of by position.
            auto token = std::find_if(ids.begin(), ids.end(), [](const std::string& id) {
                return id.find("SouvenirUnlock") != std::string::npos;
            });
            ASSERT_NE(token, ids.end()) << level.ItemId;
            const Json tokenData = Custom(*catalog.Find(*token));
            EXPECT_EQ(tokenData.at("Level"), static_cast<int>(i) + 1);
            const StoreContent* choices =
                content.Store("", tokenData.at("StoreId").get<std::string>());
            ASSERT_NE(choices, nullptr) << *token;
            // Per level the dearest "AD" choice counts, not the sum: choices at 5 and 8 would add
            // 8 to the total. A level without such a choice adds 0.
            std::uint32_t adPrice = 0;
            for (const auto& choice : choices->Items) {
                const CatalogItem& souvenir = *catalog.Find(choice.ItemId);
                EXPECT_EQ(souvenir.ItemClass, "Souvenir");
                EXPECT_EQ(Custom(souvenir).at("LocationID"), location);
                EXPECT_FALSE(Custom(souvenir).at("Id").get<std::string>().empty());
                const auto& [priceCode, amount] = choice.VirtualCurrencyPrices.front();
                EXPECT_TRUE(priceCode == "HC" || priceCode == "AD") << choice.ItemId;
                if (priceCode == "AD") {
                    adPrice = std::max(adPrice, amount);
                }
            }
            adNeeded += static_cast<int>(adPrice);
        }
    }
    // Nothing credits "AD": the account must start with every video souvenir paid.
    EXPECT_GE(content.FindCurrency("AD")->InitialDeposit, adNeeded);
}

TEST(BackendContentTest, PlayerLevelsComeQuicklyAtFirstAndSlowerLater) {
    const BackendContent content = Packaged();
    const CatalogContent& catalog = *content.Catalog("");
    const StoreContent* store = content.Store("", "PlayerProgression.Default");
    ASSERT_NE(store, nullptr);
    // The length check also protects the last line of the test, which looks at index 1 directly.
    ASSERT_GE(store->Items.size(), 10u);
    EXPECT_EQ(content.FindCurrency("PL")->InitialDeposit, 1);
    EXPECT_EQ(content.FindCurrency("PX")->InitialDeposit, 0);
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < store->Items.size(); ++i) {
        const CatalogItem& level = *catalog.Find(store->Items[i].ItemId);
        EXPECT_EQ(Custom(level).at("Level"), static_cast<int>(i) + 1);
        const auto& [code, price] = store->Items[i].VirtualCurrencyPrices.front();
        EXPECT_EQ(code, "PX");
        ASSERT_TRUE(level.Bundle);
        EXPECT_TRUE(FindAmount(level.Bundle->BundledVirtualCurrencies, "HC")) << level.ItemId;
        // An account starts with "PL" at 1, so the first level has nothing to raise. From the
        // second on, each bundle must add exactly 1, or the balance and the level number would
        // drift apart.
        if (i > 0) {
            EXPECT_EQ(FindAmount(level.Bundle->BundledVirtualCurrencies, "PL"), 1u);
            // Equal prices in a row are allowed; a drop is not.
            EXPECT_GE(price, previous) << level.ItemId;
        }
        previous = price;
    }
    // Index 1 is level 2, the first one that has to be earned, and its price is capped at 150.
    EXPECT_LE(store->Items[1].VirtualCurrencyPrices.front().second, 150u);
}

TEST(BackendContentTest, TheItemStoreSellsAPackOfEachPowerUpForDiamonds) {
    const BackendContent content = Packaged();
    const StoreContent* store = content.Store("", "ItemStore");
    ASSERT_NE(store, nullptr);
    for (const std::string consumable :
         {"Consumable.GoldenHand", "Consumable.PointBlocker", "Consumable.Undo"}) {
        const CatalogItem* item = content.Catalog("")->Find(consumable);
        ASSERT_TRUE(item && item->Consumable) << consumable;
        EXPECT_EQ(item->ItemClass, "Consumable");
        // The pack is recognised by the first item in its bundle, not by its own id, so a pack can
        // be renamed in the seed without touching this test.
        const auto pack = std::find_if(store->Items.begin(), store->Items.end(), [&](auto& s) {
            const auto bundle = content.Catalog("")->Find(s.ItemId)->Bundle;
            return bundle && bundle->BundledItems.front() == consumable;
        });
        ASSERT_NE(pack, store->Items.end()) << consumable;
        EXPECT_EQ(pack->VirtualCurrencyPrices.front().first, "HC");
    }
    // Builds the ids PrizeBox.Rarity_01 to PrizeBox.Rarity_05; the fixed zero is enough because
    // the number has one digit.
    for (int rarity = 1; rarity <= 5; ++rarity) {
        const CatalogItem* box =
            content.Catalog("")->Find("PrizeBox.Rarity_0" + std::to_string(rarity));
        ASSERT_TRUE(box && box->Container) << rarity;
    }
}

class BackendContentCheckTest : public hearts::test_support::TempDataDirTest {
protected:
    // The name may contain folders, which are created first. The stream is a temporary, so the
    // file is closed by the end of the statement and complete when it is loaded.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((DataDir() / name).parent_path());
        std::ofstream(DataDir() / name) << text;
    }
};

// Writes a tiny seed for each row, loads it and compares the outcome with the row. Apart from the
// first row, each breaks a single rule, and the error has to name the culprit so that whoever
// edits the content can find it.
TEST_F(BackendContentCheckTest, ContentThatDoesNotHoldTogetherIsRefusedByName) {
    // "HC" is the one currency declared here, which is what makes "ZZ" in a row below unknown.
    const std::string title =
        R"({"TitleId":"A1B2","PrimaryCatalogVersion":"C","Currencies":[{"CurrencyCode":"HC","InitialDeposit":5}]})";
    const std::string goodItem = R"({"ItemId":"Gem","ItemClass":"Thing"})";
    struct Case {
        std::string name;
        std::string catalogItems;
        std::string dropTables;
        std::string stores;
        std::string culprit;  // empty: loads
    };
    const Case cases[] = {
        {"consistent", goodItem, "[]",
         R"([{"StoreId":"S","Store":[{"ItemId":"Gem","VirtualCurrencyPrices":{"HC":1}}]}])", ""},
        {"store sells unknown", goodItem, "[]",
         R"([{"StoreId":"S","Store":[{"ItemId":"Ghost","VirtualCurrencyPrices":{"HC":1}}]}])",
         "Ghost"},
        {"unknown price currency", goodItem, "[]",
         R"([{"StoreId":"S","Store":[{"ItemId":"Gem","VirtualCurrencyPrices":{"ZZ":1}}]}])", "ZZ"},
        {"bundle of unknown", R"({"ItemId":"Box","Bundle":{"BundledItems":["Ghost"]}})", "[]", "[]",
         "Ghost"},
        {"unknown table", R"({"ItemId":"Box","Container":{"ResultTableContents":["T"]}})", "[]",
         "[]", "'T'"},
        {"table of unknown", goodItem,
         R"([{"TableId":"T","Nodes":[{"ResultItemType":"ItemId","ResultItem":"Ghost","Weight":1}]}])",
         "[]", "Ghost"},
        {"zero weight", goodItem,
         R"([{"TableId":"T","Nodes":[{"ResultItemType":"ItemId","ResultItem":"Gem","Weight":0}]}])",
         "[]", "weight"},
        {"repeated item", goodItem + "," + goodItem, "[]", "[]", "twice"},
        {"negative price", goodItem, "[]",
         R"([{"StoreId":"S","Store":[{"ItemId":"Gem","VirtualCurrencyPrices":{"HC":-1}}]}])", "HC"},
    };
    for (const Case& c : cases) {
        // All three files are written anew for each row, so nothing is left over from the row
        // before.
        Write("seed/Title.json", title);
        // The items are pasted between the brackets as text; the row with the repeated item
        // therefore yields a list with Gem in it twice.
        Write("seed/Catalog.json", R"({"CatalogVersion":"C","Catalog":[)" + c.catalogItems +
                                       R"(],"DropTables":)" + c.dropTables + "}");
        Write("seed/Stores.json", R"({"Stores":)" + c.stores + "}");
        try {
            const BackendContent content = BackendContent::Load(DataDir() / "seed");
            // Reaching this point means that the load succeeded, which is right just for the row
            // with an empty culprit. The handler checks the opposite case, so neither a wrong
            // refusal nor a wrong acceptance goes unnoticed.
            EXPECT_TRUE(c.culprit.empty()) << c.name << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.culprit.empty()) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

}  // namespace
