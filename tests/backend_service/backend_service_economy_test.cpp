// The local back-end service's economy: purchases, stacking, containers,
// server scripts, user data and events, over the packaged seed content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/io/log.h"
#include "tests/support/backend_service_fixture.h"

namespace {

using namespace platform::backend;
using hearts::test_support::Answer;

// Base of the economy tests: one player is logged in before each test. Client calls go through the
// helpers that wait for the answer, while balances and items are read straight from the database,
// so the checks do not depend on what an answer claims.
class EconomyTest : public hearts::test_support::BackendServiceTest {
protected:
    void SetUp() override {
        // The base class has to set up first, since the login needs its service.
        BackendServiceTest::SetUp();
        player_ = Login("device").PlayFabId;
    }

    int Balance(const std::string& code) { return *service().Database().Balance(player_, code); }
    // Writes the balance directly, past the scripts and their limits, to give a test an exact
    // starting amount.
    void SetBalance(const std::string& code, int amount) {
        service().Database().SetBalance(player_, code, amount);
    }
    // Returns copies in the order of the inventory. They are a snapshot: after another call a test
    // has to ask again to see the change.
    std::vector<ItemInstance> Held(const std::string& itemId) {
        std::vector<ItemInstance> out;
        for (const auto& item : service().Database().Inventory(player_)) {
            if (item.ItemId == itemId) {
                out.push_back(item);
            }
        }
        return out;
    }

    // The price is what the client claims to pay, so a test can name a wrong one. The wait comes
    // before the return, so the caller gets a finished answer.
    Answer<PurchaseItemResult> Buy(const std::string& itemId, const std::string& storeId,
                                   const std::string& currency, int price,
                                   const std::string& catalog = "") {
        Answer<PurchaseItemResult> answer;
        service().PurchaseItem({itemId, catalog, storeId, currency, price}, answer.Ok(),
                               answer.Err());
        Await(answer);
        return answer;
    }

    // A script that refuses still yields a result, with the reason in its Error field; only a call
    // that fails as a whole leaves the result empty. Tests therefore check both.
    Answer<ExecuteCloudScriptResult> Script(const std::string& name, Json args) {
        Answer<ExecuteCloudScriptResult> answer;
        service().ExecuteCloudScript({name, std::move(args)}, answer.Ok(), answer.Err());
        Await(answer);
        return answer;
    }

    std::string player_;
};

TEST_F(EconomyTest, APurchasePaysTheStorePriceAndGrantsTheBundle) {
    const int diamonds = Balance("HC");
    const auto bought = Buy("Consumable.Pack.Undo", "ItemStore", "HC", 20);
    ASSERT_TRUE(bought.result) << bought.error->GenerateErrorReport();
    EXPECT_EQ(Balance("HC"), diamonds - 20);
    const auto& items = bought.result->Items;
    // The answer lists the pack itself and then the stack it filled. The five units in the bundle
    // do not appear one by one: they become 5 remaining uses of a single instance.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].ItemId, "Consumable.Pack.Undo");
    EXPECT_EQ(items[0].UnitCurrency, "HC");
    EXPECT_EQ(items[0].UnitPrice, 20u);
    ASSERT_TRUE(items[0].BundleContents);
    EXPECT_EQ(items[0].BundleContents->size(), 5u);
    EXPECT_EQ(items[1].ItemId, "Consumable.Undo");
    EXPECT_EQ(items[1].RemainingUses, 5);
    // The link to the parent lets a reader of the answer tell which purchase the uses came from.
    EXPECT_EQ(items[1].BundleParent, items[0].ItemInstanceId);

    // Consumables stack into the one instance held, which reports the total.
    const auto again = Buy("Consumable.Pack.Undo", "ItemStore", "HC", 20);
    ASSERT_TRUE(again.result);
    EXPECT_EQ(again.result->Items[1].ItemInstanceId, items[1].ItemInstanceId);
    EXPECT_EQ(again.result->Items[1].RemainingUses, 10);
    // The total and the increase are separate: 5 held plus 5 bought gives 10 remaining uses, of
    // which this purchase added 5.
    EXPECT_EQ(again.result->Items[1].UsesIncrementedBy, 5);
    ASSERT_EQ(Held("Consumable.Undo").size(), 1u);
    EXPECT_EQ(Held("Consumable.Undo")[0].RemainingUses, 10);
}

TEST_F(EconomyTest, PurchasesThatDoNotHoldUpAreRefusedAndChangeNothing) {
    // With 10 diamonds the first row's correct price of 30 is out of reach, while the row that
    // offers 1 could be paid and so fails on the price alone.
    SetBalance("HC", 10);
    struct Case {
        std::string name;
        std::string item, store, currency;
        int price;
        std::string catalog;
        PlayFabErrorCode code;
    };
    // The rows for the unknown store and the unknown catalog also offer more than the 10 diamonds
    // held, yet the missing store or catalog is reported and not the lack of funds. The single
    // Undo exists in the catalog but is not sold by this store, which counts as not found.
    const Case cases[] = {
        {"short of funds", "Consumable.Pack.GoldenHand", "ItemStore", "HC", 30, "",
         PlayFabErrorCode::InsufficientFunds},
        {"unknown item", "Consumable.Pack.Nothing", "ItemStore", "HC", 30, "",
         PlayFabErrorCode::ItemNotFound},
        {"not in this store", "Consumable.Undo", "ItemStore", "HC", 1, "",
         PlayFabErrorCode::ItemNotFound},
        {"cheaper than the store", "Consumable.Pack.Undo", "ItemStore", "HC", 1, "",
         PlayFabErrorCode::WrongPrice},
        {"other currency", "Consumable.Pack.Undo", "ItemStore", "AD", 20, "",
         PlayFabErrorCode::WrongPrice},
        {"unknown currency", "Consumable.Pack.Undo", "ItemStore", "ZZ", 20, "",
         PlayFabErrorCode::InvalidVirtualCurrency},
        {"unknown store", "Consumable.Pack.Undo", "NoStore", "HC", 20, "",
         PlayFabErrorCode::StoreNotFound},
        {"unknown catalog", "Consumable.Pack.Undo", "ItemStore", "HC", 20, "Old",
         PlayFabErrorCode::CatalogNotFound},
    };
    // The rows share one account and are checked together at the end: a refusal that took money or
    // left an item behind would show in the balance or in this count.
    const auto before = service().Database().Inventory(player_).size();
    for (const Case& c : cases) {
        const auto answer = Buy(c.item, c.store, c.currency, c.price, c.catalog);
        EXPECT_EQ(answer.Code(), static_cast<int>(c.code)) << c.name;
    }
    EXPECT_EQ(Balance("HC"), 10);
    EXPECT_EQ(service().Database().Inventory(player_).size(), before);
}

TEST_F(EconomyTest, LevelsAreBoughtWithExperienceAndTheirBundlesPay) {
    // Player level 2 raises "PL" and pays diamonds; the rest of "PX" stays.
    const int diamonds = Balance("HC");
    // The 130 points cover the price of 100 and leave 30, which shows that buying a level
    // subtracts its price instead of emptying the balance.
    SetBalance("PX", 130);
    const auto level = Buy("PlayerLevel.2", "PlayerProgression.Default", "PX", 100);
    ASSERT_TRUE(level.result) << level.error->GenerateErrorReport();
    EXPECT_EQ(Balance("PX"), 30);
    EXPECT_EQ(Balance("PL"), 2);
    // The exact reward is left to the seed content; the test asks only that the level pays
    // something.
    EXPECT_GT(Balance("HC"), diamonds);

    // A location's first level is free and brings the token of its choices.
    const auto first = Buy("LocationLevel.Paris.1", "LocationProgression.Paris.Default", "LP", 0);
    ASSERT_TRUE(first.result);
    ASSERT_EQ(first.result->Items.size(), 2u);
    EXPECT_EQ(first.result->Items[1].ItemId, "SouvenirUnlock.Paris.1");
    EXPECT_EQ(first.result->Items[1].ItemClass, "SouvenirUnlockToken");
    // The free level brought no "LP", so the balance cannot cover the 60 asked for the second
    // level.
    const auto second = Buy("LocationLevel.Paris.2", "LocationProgression.Paris.Default", "LP", 60);
    EXPECT_EQ(second.Code(), static_cast<int>(PlayFabErrorCode::InsufficientFunds));
}

TEST_F(EconomyTest, ConsumingUsesUpTheStackAndThenTheInstance) {
    // Two grants of the same consumable end up in one instance with two uses, and its id is what
    // the steps below consume from.
    ASSERT_TRUE(Script("grantItems", {{"items", {"Consumable.GoldenHand", "Consumable.GoldenHand"}},
                                      {"catalog", ""}})
                    .result);
    const std::string id = Held("Consumable.GoldenHand").at(0).ItemInstanceId;
    // The steps run in order on the same stack, and `left` is what remains after the step, whether
    // it succeeded or not.
    struct Step {
        std::string instance;
        int count;
        PlayFabErrorCode code;
        int left;
    };
    // The first three are refused and leave 2 uses: more than held, none at all, and an instance
    // that does not exist. Then the stack goes from 2 to 1 to 0, at which point the instance is
    // gone, so the last step finds nothing to own.
    const Step steps[] = {
        {id, 3, PlayFabErrorCode::NoRemainingUses, 2},
        {id, 0, PlayFabErrorCode::InvalidParams, 2},
        {"NOSUCHINSTANCE", 1, PlayFabErrorCode::ItemNotOwned, 2},
        {id, 1, PlayFabErrorCode::Success, 1},
        {id, 1, PlayFabErrorCode::Success, 0},
        {id, 1, PlayFabErrorCode::ItemNotOwned, 0},
    };
    for (const Step& s : steps) {
        Answer<ConsumeItemResult> answer;
        service().ConsumeItem({s.instance, s.count}, answer.Ok(), answer.Err());
        Await(answer);
        EXPECT_EQ(answer.Code(), static_cast<int>(s.code)) << s.count;
        // A refused step has no result to look at; for those the stored stack below is the whole
        // check.
        if (answer.result) {
            EXPECT_EQ(answer.result->RemainingUses, s.left);
        }
        const auto held = Held("Consumable.GoldenHand");
        // No instance counts as 0 uses. An instance without a use count becomes -1, which matches
        // no step and so cannot pass by accident.
        EXPECT_EQ(held.empty() ? 0 : held[0].RemainingUses.value_or(-1), s.left);
    }
}

TEST_F(EconomyTest, UnlockingAContainerConsumesItAndGrantsItsContents) {
    ASSERT_TRUE(Script("grantItems", {{"items", {"PrizeBox.Rarity_01.First"}}}).result);
    // Read after the grant and before the opening, so the difference at the end is what the box
    // paid.
    const int diamonds = Balance("HC");
    Answer<UnlockContainerItemResult> opened;
    service().UnlockContainerItem({"PrizeBox.Rarity_01.First", ""}, opened.Ok(), opened.Err());
    Await(opened);
    ASSERT_TRUE(opened.result) << opened.error->GenerateErrorReport();
    EXPECT_TRUE(Held("PrizeBox.Rarity_01.First").empty());
    const auto& granted = opened.result->GrantedItems;
    // As with a purchase, the bundle comes first and then the stack: two units of Undo in the
    // contents, one instance with 2 uses.
    ASSERT_EQ(granted.size(), 2u);
    ASSERT_TRUE(granted[0].BundleContents);
    EXPECT_EQ(*granted[0].BundleContents,
              (std::vector<std::string>{"Consumable.Undo", "Consumable.Undo"}));
    EXPECT_EQ(granted[1].ItemId, "Consumable.Undo");
    EXPECT_EQ(granted[1].RemainingUses, 2);
    // The answer gives the amount that the box granted, 10, and not the new balance; the next
    // check covers the balance.
    EXPECT_EQ(opened.result->VirtualCurrency.at("HC"), 10u);
    EXPECT_EQ(Balance("HC"), diamonds + 10);

    // The box was used up by the first opening, so a second one finds nothing owned. The Undo is
    // owned, having just come out of the box, and is refused for a different reason: it cannot be
    // opened.
    Answer<UnlockContainerItemResult> twice;
    service().UnlockContainerItem({"PrizeBox.Rarity_01.First", ""}, twice.Ok(), twice.Err());
    Answer<UnlockContainerItemResult> notBox;
    service().UnlockContainerItem({"Consumable.Undo", ""}, notBox.Ok(), notBox.Err());
    Await(twice);
    Await(notBox);
    EXPECT_EQ(twice.Code(), static_cast<int>(PlayFabErrorCode::ItemNotOwned));
    EXPECT_EQ(notBox.Code(), static_cast<int>(PlayFabErrorCode::NotAContainer));
}

TEST_F(EconomyTest, DropTablesRollThroughTheGlobalGenerator) {
    const auto& table = service().Content().Catalog("")->DropTables.at("Drops.Rarity_03");
    // Grants one box and opens it, returning the id of the first item that came out. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value; after a failure it
    // returns an empty id, which the test goes on with.
    auto open = [this]() {
        EXPECT_TRUE(Script("grantItems", {{"items", {"PrizeBox.Rarity_03"}}}).result);
        Answer<UnlockContainerItemResult> opened;
        service().UnlockContainerItem({"PrizeBox.Rarity_03", ""}, opened.Ok(), opened.Err());
        Await(opened);
        EXPECT_TRUE(opened.result && !opened.result->GrantedItems.empty());
        return opened.result ? opened.result->GrantedItems[0].ItemId : std::string();
    };
    std::vector<std::string> first, replay;
    // The generator is global state. Starting it twice from the same seed must give the same six
    // results, as long as nothing else draws a different number of values in between.
    platform::Random::InitState(99);
    for (int i = 0; i < 6; ++i) {
        first.push_back(open());
    }
    platform::Random::InitState(99);
    for (int i = 0; i < 6; ++i) {
        replay.push_back(open());
    }
    EXPECT_EQ(first, replay);
    // Equal sequences alone would also pass if both were wrong in the same way, so each result
    // must be an entry of the table.
    for (const auto& id : first) {
        EXPECT_TRUE(std::any_of(table.Nodes.begin(), table.Nodes.end(),
                                [&id](const DropTableNode& n) { return n.ResultItem == id; }))
            << id;
    }
}

TEST_F(EconomyTest, ServerScriptsCheckTheirArgumentsAndRefuseWithoutChanges) {
    SetBalance("HC", 100);
    // A refusal is compared by the text in the script's Error field, because the call itself
    // counts as answered.
    struct Case {
        std::string name;
        std::string script;
        Json args;
        std::string refusal;  // empty: succeeds
    };
    // The rows run in order on one account, and the ones that succeed leave 100 + 25 - 5 = 120
    // diamonds. An amount of -1000 is within the bound and fails on the balance, while -10001 is
    // stopped by the bound itself. The last row spells the key "items", but revokeItems reads
    // "Items", so it has no list to work on.
    const Case cases[] = {
        {"add", "modifyCurrency", {{"Currency", "HC"}, {"Amount", 25}}, ""},
        {"take", "modifyCurrency", {{"Currency", "HC"}, {"Amount", -5}}, ""},
        {"nothing", "modifyCurrency", {{"Currency", "LP"}, {"Amount", 0}}, ""},
        {"over the bound",
         "modifyCurrency",
         {{"Currency", "HC"}, {"Amount", 10001}},
         "AmountOutOfBounds"},
        {"under the bound",
         "modifyCurrency",
         {{"Currency", "HC"}, {"Amount", -10001}},
         "AmountOutOfBounds"},
        {"overdraw",
         "modifyCurrency",
         {{"Currency", "HC"}, {"Amount", -1000}},
         "InsufficientFunds"},
        {"unknown currency",
         "modifyCurrency",
         {{"Currency", "XX"}, {"Amount", 1}},
         "InvalidVirtualCurrency"},
        {"fractional amount",
         "modifyCurrency",
         {{"Currency", "HC"}, {"Amount", 1.5}},
         "InvalidArguments"},
        {"one unknown item",
         "grantItems",
         {{"items", {"Consumable.Undo", "Nope"}}},
         "ItemNotFound"},
        {"too many items",
         "grantItems",
         {{"items", std::vector<std::string>(101, "Consumable.Undo")}},
         "AmountOutOfBounds"},
        {"unknown catalog",
         "grantItems",
         {{"items", {"Consumable.Undo"}}, {"catalog", "Old"}},
         "CatalogNotFound"},
        {"not owned", "revokeItems", {{"Items", {"NOSUCHINSTANCE"}}}, "ItemNotOwned"},
        {"no list", "revokeItems", {{"items", {"x"}}}, "InvalidArguments"},
    };
    for (const Case& c : cases) {
        const auto answer = Script(c.script, c.args);
        ASSERT_TRUE(answer.result) << c.name << ": a refusal is still an answered call";
        if (c.refusal.empty()) {
            EXPECT_FALSE(answer.result->Error) << c.name;
        } else {
            ASSERT_TRUE(answer.result->Error) << c.name;
            EXPECT_EQ(answer.result->Error->Error, c.refusal) << c.name;
            EXPECT_TRUE(answer.result->FunctionResult.is_null()) << c.name;
        }
    }
    EXPECT_EQ(Balance("HC"), 120);
    EXPECT_EQ(Balance("LP"), 0);
    // In one row an Undo stands before an unknown item. The whole list is refused, so the valid
    // item in front of it must not have been given either.
    EXPECT_TRUE(Held("Consumable.Undo").empty()) << "a refused grant gave part of its items";

    // An unknown script name is different from a script that refuses: the call fails with an error
    // code and there is no result.
    Answer<ExecuteCloudScriptResult> missing;
    service().ExecuteCloudScript({"dropEverything", Json::object()}, missing.Ok(), missing.Err());
    Await(missing);
    EXPECT_EQ(missing.Code(), static_cast<int>(PlayFabErrorCode::CloudScriptNotFound));
}

TEST_F(EconomyTest, GrantsReportTheirInstancesAndRevokesTakeThemBack) {
    // The list names the Undo twice with a box in between, so the answer has to merge the first
    // and third entries across the second.
    const auto granted = Script(
        "grantItems", {{"items", {"Consumable.Undo", "PrizeBox.Rarity_03", "Consumable.Undo"}}});
    ASSERT_TRUE(granted.result && !granted.result->Error);
    std::vector<ItemInstance> results;
    // The script's result is plain JSON; each entry is turned back into an item instance so that
    // its fields can be compared like those of other answers.
    for (const auto& j : granted.result->FunctionResult.at("ItemGrantResults")) {
        results.push_back(ItemInstanceFromJson(j));
    }
    // Each instance once, where it was first touched: the one stack of
    // Undos comes first and reports both grants.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].ItemId, "Consumable.Undo");
    EXPECT_EQ(results[0].RemainingUses, 2);
    EXPECT_EQ(results[0].UsesIncrementedBy, 2);
    EXPECT_EQ(results[1].ItemId, "PrizeBox.Rarity_03");

    // Revoking takes back what a location reset may take back, nothing else.
    const auto token = Buy("LocationLevel.Paris.1", "LocationProgression.Paris.Default", "LP", 0);
    ASSERT_TRUE(token.result);
    const auto box = Script("revokeItems", {{"Items", {results[1].ItemInstanceId}}});
    ASSERT_TRUE(box.result && box.result->Error);
    EXPECT_EQ(box.result->Error->Error, "GrantNotAllowed");
    // The refused revoke must leave the box in place.
    EXPECT_EQ(Held("PrizeBox.Rarity_03").size(), 1u);
    const auto revoked =
        Script("revokeItems", {{"Items", {token.result->Items[1].ItemInstanceId}}});
    ASSERT_TRUE(revoked.result && !revoked.result->Error);
    EXPECT_TRUE(Held("SouvenirUnlock.Paris.1").empty());
}

// The scripts grant only what the title's grant policy names, within the
// bounds of one call; a purchase pays the store's price, never another.
TEST_F(EconomyTest, ScriptsGrantOnlyWhatTheGrantPolicyAllows) {
    SetBalance("HC", 100);
    struct Case {
        std::string name;
        std::string script;
        Json args;
    };
    // Each row is well formed and is stopped by the policy, not by the argument checks. The amount
    // 1001 shows that this limit is separate from the general bound: it answers GrantNotAllowed,
    // where 10001 answers AmountOutOfBounds.
    const Case refused[] = {
        {"player level", "modifyCurrency", {{"Currency", "PL"}, {"Amount", 1}}},
        {"video currency", "modifyCurrency", {{"Currency", "AD"}, {"Amount", 5}}},
        {"diamonds over one call's bound",
         "modifyCurrency",
         {{"Currency", "HC"}, {"Amount", 1001}}},
        {"experience taken", "modifyCurrency", {{"Currency", "PX"}, {"Amount", -10}}},
        {"a store pack", "grantItems", {{"items", {"Consumable.Pack.Undo"}}}},
        {"a souvenir", "grantItems", {{"items", {"Souvenir.Paris.1.A"}}}},
        {"two boxes at once",
         "grantItems",
         {{"items", {"PrizeBox.Rarity_05", "PrizeBox.Rarity_05"}}}},
        {"six power-ups at once",
         "grantItems",
         {{"items", std::vector<std::string>(6, "Consumable.GoldenHand")}}},
        {"a level", "grantItems", {{"items", {"LocationLevel.Paris.2"}}}},
    };
    // Collects the log from here on, because a refusal by the policy also has to leave a trace
    // there.
    platform::LogCapture log;
    for (const Case& c : refused) {
        const auto answer = Script(c.script, c.args);
        ASSERT_TRUE(answer.result) << c.name;
        ASSERT_TRUE(answer.result->Error) << c.name << " was granted";
        EXPECT_EQ(answer.result->Error->Error, "GrantNotAllowed") << c.name;
    }
    EXPECT_TRUE(log.ContainsText("GrantNotAllowed"));
    // "HC" is at the 100 set above, and the other three are at their starting values: 1, 1000 and
    // 0. No row may have moved any of them.
    EXPECT_EQ(Balance("HC"), 100);
    EXPECT_EQ(Balance("PL"), 1);
    EXPECT_EQ(Balance("AD"), 1000);
    EXPECT_EQ(Balance("PX"), 0);
    EXPECT_TRUE(service().Database().Inventory(player_).empty());

    // The counterparts of refused rows succeed: one box instead of two, and experience added
    // instead of taken. The policy thus limits the amount and the direction and does not ban these
    // items and currencies outright.
    EXPECT_FALSE(Script("grantItems", {{"items", {"PrizeBox.Rarity_05"}}}).result->Error);
    EXPECT_FALSE(Script("modifyCurrency", {{"Currency", "PX"}, {"Amount", 40}}).result->Error);
    // A price the client made up is refused, even a higher one.
    EXPECT_EQ(Buy("Consumable.Pack.Undo", "ItemStore", "HC", 1).Code(),
              static_cast<int>(PlayFabErrorCode::WrongPrice));
    // The balance of 100 would cover 50, so it is the difference from the store's price of 20 that
    // refuses this.
    EXPECT_EQ(Buy("Consumable.Pack.Undo", "ItemStore", "HC", 50).Code(),
              static_cast<int>(PlayFabErrorCode::WrongPrice));
    EXPECT_EQ(Balance("HC"), 100);
}

// A state-changing call under a request id is applied once: a repeat (the
// client's retry after a lost answer) gets the stored answer.
TEST_F(EconomyTest, ARepeatedRequestIdIsAnsweredWithoutApplyingAgain) {
    SetBalance("HC", 100);
    // `call` makes the request under the given id and reports through `ok` whether the caller saw
    // a success. `measure` reads the stored value that the call changes, and `change` is what one
    // application adds to it.
    struct Case {
        std::string name;
        std::function<void(const std::string& id, bool& ok)> call;
        std::function<int()> measure;
        int change;
    };
    const std::string box = "PrizeBox.Rarity_01";
    std::string undoInstance;
    // Adds up the remaining uses over all instances of an item. One without a use count counts as
    // 1, so a box and a stack can be measured in the same way.
    auto count = [this](const std::string& itemId) {
        int n = 0;
        for (const auto& item : Held(itemId)) {
            n += item.RemainingUses.value_or(1);
        }
        return n;
    };
    // The order of the rows matters: the grant supplies the box that is opened next, and the
    // purchase supplies the Undo stack that is consumed later.
    const Case cases[] = {
        {"purchase",
         [this](const std::string& id, bool& ok) {
             Answer<PurchaseItemResult> a;
             service().PurchaseItem({"Consumable.Pack.Undo", "", "ItemStore", "HC", 20, id}, a.Ok(),
                                    a.Err());
             Await(a);
             ok = a.result.has_value();
         },
         [this]() { return Balance("HC"); }, -20},
        {"script",
         [this](const std::string& id, bool& ok) {
             Answer<ExecuteCloudScriptResult> a;
             service().ExecuteCloudScript(
                 {"modifyCurrency", {{"Currency", "PX"}, {"Amount", 40}}, id}, a.Ok(), a.Err());
             Await(a);
             ok = a.result && !a.result->Error;
         },
         [this]() { return Balance("PX"); }, 40},
        {"grant",
         [this, box](const std::string& id, bool& ok) {
             Answer<ExecuteCloudScriptResult> a;
             service().ExecuteCloudScript({"grantItems", {{"items", {box}}}, id}, a.Ok(), a.Err());
             Await(a);
             ok = a.result && !a.result->Error;
         },
         [count, box]() { return count(box); }, 1},
        {"open",
         [this, box](const std::string& id, bool& ok) {
             Answer<UnlockContainerItemResult> a;
             service().UnlockContainerItem({box, "", id}, a.Ok(), a.Err());
             Await(a);
             ok = a.result.has_value();
         },
         [count, box]() { return count(box); }, -1},
        {"consume",
         [this, &undoInstance](const std::string& id, bool& ok) {
             // The instance is looked up again for each attempt, and the retry must name the same
             // one. That works because the purchase left at least 5 uses, so taking one does not
             // remove the stack.
             undoInstance = Held("Consumable.Undo").at(0).ItemInstanceId;
             Answer<ConsumeItemResult> a;
             service().ConsumeItem({undoInstance, 1, id}, a.Ok(), a.Err());
             Await(a);
             ok = a.result.has_value();
         },
         [count]() { return count("Consumable.Undo"); }, -1},
        {"user data",
         [this](const std::string& id, bool& ok) {
             Answer<UpdateUserDataResult> a;
             service().UpdateUserData({{{"K", "v"}}, {}, id}, a.Ok(), a.Err());
             Await(a);
             ok = a.result.has_value();
         },
         [this]() { return static_cast<int>(service().Database().DataVersion(player_)); }, 1},
        {"event",
         [this](const std::string& id, bool& ok) {
             Answer<WriteEventResponse> a;
             service().WritePlayerEvent({"game_end", Json::object(), std::nullopt, id}, a.Ok(),
                                        a.Err());
             Await(a);
             ok = a.result.has_value();
         },
         [this]() { return service().Database().EventCount(player_, "game_end"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id is the same for all three attempts of a row and differs between rows. Two of
        // these ids are used again after the loop.
        const std::string id = "id-" + c.name;
        const int before = c.measure();
        bool ok = false;
        // The first answer is lost after the call took effect.
        service().InjectFailure(c.name == "script" || c.name == "grant" ? "ExecuteCloudScript"
                                : c.name == "purchase"                  ? "PurchaseItem"
                                : c.name == "open"                      ? "UnlockContainerItem"
                                : c.name == "consume"                   ? "ConsumeItem"
                                : c.name == "user data"                 ? "UpdateUserData"
                                                                        : "WritePlayerEvent",
                                PlayFabErrorCode::ConnectionError, 1, true);
        c.call(id, ok);
        EXPECT_FALSE(ok);
        // The caller saw an error, yet the value has moved. For the purchase that is 100 down to
        // 80; after the two retries it must still be 80, not 40.
        EXPECT_EQ(c.measure(), before + c.change) << "applied, answer lost";
        c.call(id, ok);
        EXPECT_TRUE(ok);
        c.call(id, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.measure(), before + c.change) << "the retries applied it again";
    }

    // An id belongs to one call of one account.
    Answer<ExecuteCloudScriptResult> reused;
    service().ExecuteCloudScript(
        {"modifyCurrency", {{"Currency", "HC"}, {"Amount", 1}}, "id-event"}, reused.Ok(),
        reused.Err());
    Await(reused);
    EXPECT_EQ(reused.Code(), static_cast<int>(PlayFabErrorCode::InvalidParams));
    // The login moves the session to a second account, while `player_` still names the first, so
    // the new balance is read under `other`. The id was used by the first account, yet here the
    // script runs and adds its 40.
    const std::string other = Login("other device").PlayFabId;
    Answer<ExecuteCloudScriptResult> elsewhere;
    service().ExecuteCloudScript(
        {"modifyCurrency", {{"Currency", "PX"}, {"Amount", 40}}, "id-script"}, elsewhere.Ok(),
        elsewhere.Err());
    Await(elsewhere);
    ASSERT_TRUE(elsewhere.result && !elsewhere.result->Error);
    EXPECT_EQ(*service().Database().Balance(other, "PX"), 40);
}

// The stored answer of a script is kept small; a repeat must still get what
// the first call answered, a script's own refusal included.
TEST_F(EconomyTest, ARepeatedScriptGetsTheAnswerOfTheFirstCall) {
    // One script call that succeeds and one that is refused, since both kinds of answer have to
    // survive being stored.
    const Json arguments[] = {
        {{"Currency", "PX"}, {"Amount", 40}},
        {{"Currency", "PX"}, {"Amount", 1 << 30}},  // refused by the script
    };
    int n = 0;
    for (const Json& args : arguments) {
        SCOPED_TRACE(args.dump());
        // Each set of arguments gets its own id, script-0 and script-1, and uses it twice; sharing
        // one id would hand the second set the first one's answer.
        const std::string id = "script-" + std::to_string(n++);
        Answer<ExecuteCloudScriptResult> first;
        Answer<ExecuteCloudScriptResult> repeat;
        service().ExecuteCloudScript({"modifyCurrency", args, id}, first.Ok(), first.Err());
        Await(first);
        service().ExecuteCloudScript({"modifyCurrency", args, id}, repeat.Ok(), repeat.Err());
        Await(repeat);
        ASSERT_TRUE(first.result && repeat.result);
        EXPECT_EQ(repeat.result->FunctionName, "modifyCurrency");
        EXPECT_EQ(repeat.result->FunctionResult, first.result->FunctionResult);
        EXPECT_EQ(repeat.result->Logs, first.result->Logs);
        // Both must agree on whether there is an error before the error's fields can be read from
        // either.
        ASSERT_EQ(repeat.result->Error.has_value(), first.result->Error.has_value());
        if (first.result->Error) {
            EXPECT_EQ(repeat.result->Error->Error, first.result->Error->Error);
            EXPECT_EQ(repeat.result->Error->Message, first.result->Error->Message);
        }
    }
    // Two calls asked for 40 and the balance is 40: the repeat was answered from storage, and the
    // refused pair added nothing.
    EXPECT_EQ(Balance("PX"), 40);
}

// Calls without a pause never leave the write-ahead log fully copied back,
// which is what lets it start again from its beginning: it must still stay
// bounded, and what was committed must be in the file once the service is
// gone.
TEST_F(EconomyTest, CallsWithoutAPauseKeepTheLogBounded) {
    // The log lies beside the database under the same name with "-wal" added, and it is measured
    // from outside as a plain file.
    const auto wal = service().DatabasePath().string() + "-wal";
    std::uintmax_t largest = 0;
    constexpr int kCalls = 6000;
    for (int i = 0; i < kCalls; ++i) {
        Answer<ExecuteCloudScriptResult> a;
        service().ExecuteCloudScript(
            {"modifyCurrency", {{"Currency", "PX"}, {"Amount", 1}}, "call-" + std::to_string(i)},
            a.Ok(), a.Err());
        Await(a);
        ASSERT_TRUE(a.result && !a.result->Error);
        // Twelve samples, at calls 0, 500 and so on up to 5500. The largest one counts, because
        // the log may be short again at the end after having grown in between.
        if (i % 500 == 0) {
            largest = std::max(largest, std::filesystem::file_size(wal));
        }
    }
    // Each call writes two or three pages of 4 KiB to the log: without a
    // start again it would hold them all.
    EXPECT_LT(largest, std::uintmax_t{kCalls} * 2 * 4096);
    // The service has to be gone before the file is looked for, because the log is cleared away
    // when its connection closes.
    service_.reset();
    EXPECT_FALSE(std::filesystem::exists(wal)) << "the last connection copies the rest back";
    service_ = MakeService();
    // Read straight from the database, since nobody has logged in to the new service. The balance
    // shows that no committed call was lost, and the count below that each left its one record.
    EXPECT_EQ(*service().Database().Balance(player_, "PX"), kCalls);
    EXPECT_EQ(service().Database().AppliedCount(player_), kCalls);
}

TEST_F(EconomyTest, UserDataUpdatesAreBoundedAndVersioned) {
    // A valid update to start from; its version is the baseline for the comparison further down.
    Answer<UpdateUserDataResult> first;
    service().UpdateUserData({{{"A", "1"}, {"B", "2"}}, {}}, first.Ok(), first.Err());
    Await(first);
    ASSERT_TRUE(first.result);

    // Eleven different keys in one update, so the row that uses them is refused for their number
    // and not for their content.
    std::map<std::string, std::string> many;
    for (int i = 0; i < 11; ++i) {
        many["K" + std::to_string(i)] = "v";
    }
    struct Case {
        std::string name;
        UpdateUserDataRequest request;
    };
    // Each row breaks one rule of an update. The huge value is 65,537 characters, one more than 64
    // KiB.
    const Case refused[] = {
        {"too many keys", {many, {}}},
        {"nothing to do", {{}, {}}},
        {"empty key", {{{"", "v"}}, {}}},
        {"huge value", {{{"A", std::string(64 * 1024 + 1, 'x')}}, {}}},
    };
    for (const Case& c : refused) {
        Answer<UpdateUserDataResult> answer;
        service().UpdateUserData(c.request, answer.Ok(), answer.Err());
        Await(answer);
        EXPECT_EQ(answer.Code(), static_cast<int>(PlayFabErrorCode::InvalidParams)) << c.name;
    }

    Answer<UpdateUserDataResult> removal;
    // One request may set and remove at once, and both count as a single change.
    service().UpdateUserData({{{"A", "3"}}, {"B"}}, removal.Ok(), removal.Err());
    Await(removal);
    ASSERT_TRUE(removal.result);
    // A rise of exactly 1 says two things: setting and removing together make one version, and
    // none of the refused updates before it made any.
    EXPECT_EQ(removal.result->DataVersion, first.result->DataVersion + 1);

    Answer<GetUserDataResult> read;
    // Asks for the removed key as well. It is left out of the answer and does not come back as an
    // empty entry or an error.
    service().GetUserData({{"A", "B"}}, read.Ok(), read.Err());
    Await(read);
    ASSERT_TRUE(read.result);
    ASSERT_EQ(read.result->Data.size(), 1u);
    EXPECT_EQ(read.result->Data.at("A").Value, "3");
}

TEST_F(EconomyTest, PlayerEventsAreStoredWhenWellFormed) {
    // The three events are sent before any is awaited, so the refused ones are handled beside the
    // good one and must not disturb it.
    Answer<WriteEventResponse> written;
    service().WritePlayerEvent({"game_end", {{"placement", 1}}, std::nullopt}, written.Ok(),
                               written.Err());
    Answer<WriteEventResponse> badName;
    // The name contains spaces and punctuation, and the name alone is the reason for this refusal;
    // the body is a valid empty object.
    service().WritePlayerEvent({"game end; --", Json::object(), std::nullopt}, badName.Ok(),
                               badName.Err());
    Answer<WriteEventResponse> badBody;
    // Here the name is fine and the body is an array where an object is needed.
    service().WritePlayerEvent({"game_end", Json::array(), std::nullopt}, badBody.Ok(),
                               badBody.Err());
    Await(written);
    Await(badName);
    Await(badBody);
    EXPECT_TRUE(written.result && !written.result->EventId.empty());
    EXPECT_EQ(badName.Code(), static_cast<int>(PlayFabErrorCode::InvalidEventName));
    EXPECT_EQ(badBody.Code(), static_cast<int>(PlayFabErrorCode::InvalidParams));
    // The event with the bad body has the same name, so it would raise this count to 2 if it had
    // been stored despite the refusal.
    EXPECT_EQ(service().Database().EventCount(player_, "game_end"), 1);
}

}  // namespace
