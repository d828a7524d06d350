// What the back end does when the service fails: which failures are retried,
// that a retried change is applied once, that the mirror ends equal to the
// service, and that a start with failures still reaches readiness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backend/playfab_store.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "meta/powerup_quick_store.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts {
namespace {

using Code = platform::backend::PlayFabErrorCode;
using test_support::BackendFlowTest;

// A refused request is expected to succeed on a second attempt only if retryable holds here and
// the request's own policy retries as well; either one alone leaves the change unapplied.
struct FailureClass {
    const char* name;
    Code code;
    bool retryable;
};

// One of each class, and both kinds of remote error.
const FailureClass kFailureClasses[] = {
    {"connection", Code::ConnectionError, true},
    {"server busy", Code::ServiceUnavailable, true},
    {"server error", Code::InternalServerError, true},
    {"validation", Code::InvalidParams, false},
    {"insufficient funds", Code::InsufficientFunds, false},
    {"unknown item", Code::ItemNotFound, false},
};

// A state-changing request of the catalogue, as its callers issue it.
struct RequestCase {
    // Also becomes the test's name once everything but letters and digits is dropped, so two cases
    // must still differ after that.
    const char* name;
    // Holds either a service call such as PurchaseItem or the name of a server function such as
    // modifyCurrency, which adding and taking currency share.
    const char* call;  // what the failure is injected into
    // Issues the request once.
    std::function<void(BackendFlowTest&, BackendManager&)> issue;
    // What the request changes on the service, and by how much when applied.
    std::function<int(BackendFlowTest&)> measure;
    // Signed: spending, using, opening and revoking are negative. It is the effect of one
    // application, so a doubled change shows as twice this number.
    int change;
    // Whether its policy retries (AutoRetry, or ManualRetry answered "retry").
    bool retries;
    // Whether the mirror takes the change from the answer (an opened box's
    // rewards are mirrored by the prize-box screen, not the request).
    bool mirrored = true;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it, a failing test would show the struct as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

// The lambdas take a BackendFlowTest and cast it down to this class to reach the members made
// public here. The cast is valid because the test passes itself, and it would be undefined
// behaviour with any other fixture.
class RequestOutcomesTest : public BackendFlowTest,
                            public ::testing::WithParamInterface<RequestCase> {
public:
    // Made public for the cases' lambdas.
    using BackendFlowTest::ServiceBalances;
    using BackendFlowTest::ServiceCount;
    using BackendFlowTest::ServiceUses;
    Service& service() { return *service_; }
};

// A case runs through twelve rounds, six failure classes with the answer refused or lost. With a
// retrying policy nine rounds apply the change (six lost answers and three retryable refusals),
// without one six do. The stock put on the account has to cover that.
const RequestCase kRequests[] = {
    {"purchase", "PurchaseItem",
     [](BackendFlowTest&, BackendManager& b) {
         // No policy is passed here, so the retries value of this row has to agree with the policy
         // the store uses for its purchases. The outcome is read from the service, which is why
         // both callbacks are null.
         b.GetPowerUpQuickStore()->Store()->PurchaseItem("Consumable.Pack.Undo", nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceBalances().at("HC");
     },
     -20, true},
    {"player experience", "modifyCurrency",
     [](BackendFlowTest&, BackendManager& b) {
         b.PlayFab().RequestAddCurrency(
             "PX", 40,
             APIActionData("GainPlayXP", true, ApiActionSpinnerType::Always,
                           APIActionFailureHandlingType::AutoRetry),
             nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceBalances().at("PX");
     },
     40, true},
    {"location experience", "modifyCurrency",
     [](BackendFlowTest&, BackendManager& b) {
         // With the None policy even a retryable refusal is final: the expected change is 0 when
         // refused and 5 when the answer is lost, and the mirror must match the service in both
         // cases.
         b.PlayFab().RequestAddCurrency(
             "LP", 5,
             APIActionData("GainLocXP:Paris", false, ApiActionSpinnerType::Never,
                           APIActionFailureHandlingType::None),
             nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceBalances().at("LP");
     },
     5, false},
    {"currency taken", "modifyCurrency",
     [](BackendFlowTest&, BackendManager& b) {
         // The amount is passed as a positive number and the request takes it away, hence 5 here
         // and -5 as the expected change.
         b.PlayFab().RequestSubtractCurrency(
             "HC", 5,
             APIActionData("Debug_ClearDiamonds", true, ApiActionSpinnerType::Never,
                           APIActionFailureHandlingType::None),
             nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceBalances().at("HC");
     },
     -5, false},
    {"level-up grant", "grantItems",
     [](BackendFlowTest&, BackendManager& b) {
         // Three copies of one id travel in a single request, so a lost answer followed by a retry
         // must still end at 3 more uses, not 6.
         b.PlayFab().RequestGrantItems(
             APIActionData("PlayerLevelUp", false, ApiActionSpinnerType::Always,
                           APIActionFailureHandlingType::AutoRetry),
             {"Consumable.Undo", "Consumable.Undo", "Consumable.Undo"}, nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceUses("Consumable.Undo");
     },
     3, true},
    {"prize box", "grantItems",
     [](BackendFlowTest&, BackendManager& b) {
         // ManualRetry waits for the player, so this row counts as retrying only because the test
         // has the popup answered with a retry.
         b.PlayFab().RequestGrantPrizeBoxes(
             ePrizeBoxType::Rarity_03, 1,
             APIActionData("GrantPrizeBox:Rarity_03", true, ApiActionSpinnerType::Never,
                           APIActionFailureHandlingType::ManualRetry),
             nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceCount("PrizeBox.Rarity_03");
     },
     1, true},
    {"box opened", "UnlockContainerItem",
     [](BackendFlowTest&, BackendManager& b) {
         // Measured by the boxes left on the account, since what a box gives is not part of the
         // expected change.
         b.PlayFab().RequestOpenPrizeBox(
             "PrizeBox.Rarity_05",
             APIActionData("OpenPrizeBox:Rarity_05", true, ApiActionSpinnerType::Never,
                           APIActionFailureHandlingType::ManualRetry),
             nullptr, nullptr);
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceCount("PrizeBox.Rarity_05");
     },
     -1, true, false},
    {"power-up used", "ConsumeItem",
     [](BackendFlowTest&, BackendManager& b) { b.Inventory()->UseItem("Consumable.Undo", 1); },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceUses("Consumable.Undo");
     },
     -1, true},
    {"souvenir revoked", "revokeItems",
     [](BackendFlowTest& t, BackendManager& b) {
         // Whichever souvenir instance the account still holds.
         auto& r = static_cast<RequestOutcomesTest&>(t);
         // The search reads the service's own inventory anew in each round, because the instance
         // revoked in an earlier round is gone and its id can't be used again.
         for (const auto& item : r.service().Database().Inventory(r.service().SessionPlayFabId())) {
             if (item.ItemId == "Souvenir.Paris.1.A") {
                 b.PlayFab().RequestRevokeItems(
                     {item.ItemInstanceId},
                     APIActionData("ResetSouvenirs:Paris", true, ApiActionSpinnerType::Never,
                                   APIActionFailureHandlingType::None),
                     nullptr, nullptr);
                 // Stops after one instance; without it all the souvenirs left would be revoked in
                 // one round and the change would be more than -1.
                 return;
             }
         }
     },
     [](BackendFlowTest& t) {
         return static_cast<RequestOutcomesTest&>(t).ServiceCount("Souvenir.Paris.1.A");
     },
     -1, false},
    {"record upload", "UpdateUserData",
     [](BackendFlowTest&, BackendManager& b) {
         // The upload follows from the setter, with no request call of its own. Flipping the flag
         // instead of setting a fixed value makes sure that each round has something new to write.
         auto& flags = *b.UserData().UserFlagsData;
         flags.SetHasUsedPointsBlocker(!flags.HasUsedPointsBlocker());
     },
     [](BackendFlowTest& t) {
         auto& r = static_cast<RequestOutcomesTest&>(t);
         // The version is measured and not the flag, because writing the same value twice would
         // leave the flag looking right while the version had risen by 2.
         return static_cast<int>(
             r.service().Database().DataVersion(r.service().SessionPlayFabId()));
     },
     1, true},
};

// Every failure class, with the answer refused or lost after the change was
// applied: a change is applied at most once, exactly once when a retry can
// help, the mirror ends equal to the service and nothing is left waiting.
TEST_P(RequestOutcomesTest, EveryFailureEndsWithTheChangeAppliedAtMostOnce) {
    const RequestCase& request = GetParam();
    ASSERT_TRUE(StartBackend());
    // Enough to spend, take, use and open in every case, as an admin would
    // put it on the account, then read into the mirror.
    service_->Database().SetBalance(PlayFabId(), "HC", 10000);
    // Writes straight into the service's database, so the client's mirror knows nothing of these
    // items until the inventory is read below. Items without a use count pass nullopt.
    auto put = [this](const std::string& itemId, const std::string& itemClass,
                      std::optional<int> uses, const std::string& instanceId) {
        platform::backend::ItemInstance item;
        item.ItemId = itemId;
        item.ItemClass = itemClass;
        item.ItemInstanceId = instanceId;
        item.CatalogVersion = "Hearts_1.0";
        item.DisplayName = itemId;
        item.RemainingUses = uses;
        service_->Database().InsertInstance(PlayFabId(), item);
    };
    // One stack of 50 uses is plenty: the case that uses it up takes one in at most nine of its
    // rounds.
    put("Consumable.Undo", "Consumable", 50, "UNDOSTACK");
    // Twelve of each cover one per round. Opening boxes takes nine of them and revoking souvenirs
    // six, so the last rounds still find one to work on.
    for (int i = 0; i < 12; ++i) {
        put("PrizeBox.Rarity_05", "PrizeBox", std::nullopt, "BOX" + std::to_string(i));
        put("Souvenir.Paris.1.A", "Souvenir", std::nullopt, "SOUVENIR" + std::to_string(i));
    }
    // Replaces the mirror with what the service holds. The callback gets currencies first, while
    // Resync takes the items first.
    backend_->PlayFab().RequestGetInventory(
        APIActionData("Test:Read", false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::None),
        [this](const std::map<std::string, int>& currencies,
               const std::vector<ItemInstance>& items) { Inventory().Resync(items, currencies); },
        nullptr);
    // The read must be finished before the first failure is injected, or the first round would
    // start from a mirror that lacks the stock added above.
    ASSERT_TRUE(Settle());
    popups_.AnswerAlways(true);  // the player retries whenever asked

    for (const FailureClass& failure : kFailureClasses) {
        for (const bool afterApplying : {false, true}) {
            SCOPED_TRACE(std::string(failure.name) +
                         (afterApplying ? ", answer lost after applying" : ", refused"));
            // Taken again in each round, so that a round is judged by its own change and not by
            // the sum of those before it.
            const int before = request.measure(*this);
            // The count of 1 makes just the first attempt fail. A retry then meets a working
            // service, and with a lost answer it meets a change that is already applied.
            service_->InjectFailure(request.call, failure.code, 1, afterApplying);
            request.issue(*this, *backend_);
            ASSERT_TRUE(Settle(600));
            // A refused purchase with a connection error is retried and costs 20; refused as a
            // validation error it costs 0. With the answer lost the change stands whatever the
            // class or policy, and a retry must not add to it.
            const bool applied = afterApplying || (failure.retryable && request.retries);
            EXPECT_EQ(request.measure(*this), before + (applied ? request.change : 0));
            auto& bridge = backend_->PlayFab();
            // These checks prove that the failure left nothing behind: a closed gate, a queued
            // request or a waiting use would also hold up the next round.
            EXPECT_TRUE(bridge.GateOpen());
            EXPECT_EQ(bridge.QueueSize(), 0u);
            EXPECT_FALSE(bridge.ResyncPending());
            EXPECT_FALSE(popups_.Visible());
            EXPECT_FALSE(Inventory().IsUseWaiting("Consumable.Undo"));
            if (request.mirrored) {
                // Compares the whole set of currencies and not just the one the request touched,
                // so a wrong correction elsewhere in the mirror is caught too.
                EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
                EXPECT_EQ(Inventory().GetConsumableAmount("Consumable.Undo"),
                          ServiceUses("Consumable.Undo"));
            }
            // Drops a failure that was not used up, which would otherwise strike in a later round
            // under another round's trace.
            service_->ClearInjectedFailures();
        }
    }
    // Checked once over all twelve rounds: with a single failure per round, one retry is enough
    // and no limit should come near.
    EXPECT_EQ(backend_->PlayFab().GaveUpCount(), 0) << "no retry limit was reached";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RequestOutcomesTest, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<RequestCase>& info) {
                             // GoogleTest does not accept spaces in test names, so "box opened"
                             // becomes "boxopened". The cast to unsigned char is needed because
                             // isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

// ---- the first start -------------------------------------------------------------

// One failure of each start-up request, answered as the connection popup
// would (retry), or with no popup listening at all: the start still reaches
// readiness, and the first location's free level is bought once.
TEST_F(BackendFlowTest, AFirstStartWithAFailureInEachStartUpRequestReachesReadiness) {
    struct Case {
        const char* call;
        Code code;
        bool afterApplying;
        bool popup;
    };
    // PurchaseItem has four rows, refused and answer lost, with a popup and without, because a
    // purchase sent again could buy the free level twice.
    const Case cases[] = {
        {"LoginWithCustomID", Code::ServiceUnavailable, false, true},
        {"GetCatalogItems", Code::ConnectionError, false, true},
        {"GetStoreItems", Code::ConnectionError, false, true},
        {"PurchaseItem", Code::ConnectionError, false, true},
        {"PurchaseItem", Code::ConnectionError, true, true},
        {"PurchaseItem", Code::ConnectionError, false, false},
        {"PurchaseItem", Code::InternalServerError, true, false},
        {"GetUserInventory", Code::ConnectionError, false, true},
        {"UpdateUserData", Code::ServiceUnavailable, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + (c.afterApplying ? " (answer lost)" : "") +
                     (c.popup ? "" : " without a popup"));
        // A fresh install: no login file, a new account.
        std::filesystem::remove(dataDir_.Path() / "Login.json");
        // The old manager is destroyed and a frame run before the service is reopened, so that the
        // new manager is created against the new service. Keep this order.
        platform::GameObject::Destroy(&backend_->GetGameObject());
        engine().Step();
        OpenService();
        // Until this assignment backend_ still refers to the old manager, so nothing between the
        // Destroy above and this line may use it.
        backend_ = &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        test_support::PopupRecorder popup;
        // The fixture's recorder must be silent, or it would count as a listener in the rows that
        // want none. From here the local recorder, new in each case, stands in for it.
        popups_.Stop();
        if (c.popup) {
            popup.AnswerAlways(true);
        } else {
            popup.Stop();
        }
        // Has to come after the service was reopened and before the start, so that it hits the
        // first call of this name.
        service_->InjectFailure(c.call, c.code, 1, c.afterApplying);
        // Allows 40 frames more than a plain start, as room for the failed request to be sent
        // again.
        ASSERT_TRUE(StartBackend(kStartFrames + 40));
        // Shows that the case ran on a new account; one left from the previous case would already
        // own the free level and hide a missing purchase.
        EXPECT_TRUE(backend_->PlayFab().GetLoginResult()->NewlyCreated);
        EXPECT_EQ(ServiceCount("SouvenirUnlock.Paris.1"), 1);
        EXPECT_EQ(Progression().GetLocationLevel("Paris"), 1);
        EXPECT_EQ(Inventory().Currencies(), ServiceBalances());
        // Proves that the failure really struck. Without this check a case whose call was never
        // made would pass and test nothing.
        EXPECT_EQ(service_->InjectedFailureCount(), 1);
    }
}

// Lookups by a location id the title lacks must not add a table: the count of
// tables is what readiness waits for.
TEST_F(BackendFlowTest, AnUnknownLocationDoesNotUpsetReadiness) {
    // Makes the start take longer, so that it is still unfinished when the lookups below run.
    service_->InjectFailure("GetStoreItems", Code::ConnectionError);
    backend_->Initialize();
    // The lookups need the catalogue, so wait for it, but not for readiness, which is what they
    // could upset.
    ASSERT_TRUE(engine().RunUntil([this]() { return backend_->Catalog() != nullptr; }, 20));
    Progression().PreGetNextSouvenirStore("Atlantis", false, nullptr, nullptr);
    Progression().LevelUpLocation("Atlantis");
    ASSERT_TRUE(StartBackend(kStartFrames + 20));
    for (const char* location : {"Paris", "Venice", "Kyoto", "Havana", "Cairo"}) {
        // If Atlantis had been counted as a table, readiness could come while a real location
        // still had none, and its maximum level would then not be 7.
        EXPECT_EQ(Progression().GetMaxLevelForLocation(location), 7) << location;
    }
}

// ---- the client asks for what it may not have ---------------------------------------

TEST_F(BackendFlowTest, AGrantOutsideTheAllowListIsRefusedAndChangesNothing) {
    ASSERT_TRUE(StartBackend());
    const auto balances = ServiceBalances();
    int failures = 0;
    int successes = 0;
    // AutoRetry is chosen on purpose: a refusal has to be final even under the policy that retries
    // by itself.
    auto data = [](const char* name) {
        return APIActionData(name, true, ApiActionSpinnerType::Never,
                             APIActionFailureHandlingType::AutoRetry);
    };
    auto ok = [&successes]() { ++successes; };
    auto failed = [&failures]() { ++failures; };
    auto& bridge = backend_->PlayFab();
    // The five requests are issued without waiting in between, so a refusal must not block or
    // swallow the ones queued behind it.
    bridge.RequestAddCurrency("PL", 1, data("Cheat:PL"), ok, failed);
    bridge.RequestAddCurrency("HC", 5000, data("Cheat:HC"), ok, failed);
    bridge.RequestAddCurrency("AD", 10, data("Cheat:AD"), ok, failed);
    bridge.RequestGrantItems("Consumable.Pack.GoldenHand", 1, data("Cheat:Pack"), ok, failed);
    bridge.RequestGrantItems("PrizeBox.Rarity_05", 3, data("Cheat:Boxes"), ok, failed);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(failures, 5) << "each refusal is reported once, not retried";
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(ServiceBalances(), balances);
    EXPECT_EQ(Inventory().Currencies(), balances) << "the local changes are read back";
    // Counts can't be negative, so a sum of 0 means that neither item was granted.
    EXPECT_EQ(ServiceCount("Consumable.Pack.GoldenHand") + ServiceCount("PrizeBox.Rarity_05"), 0);
    EXPECT_TRUE(bridge.GateOpen());
}

// ---- one at a time -----------------------------------------------------------------

TEST_F(BackendFlowTest, APendingPurchaseOfAnItemRefusesASecondOne) {
    ASSERT_TRUE(StartBackend());
    ASSERT_TRUE(ChooseFreeSouvenir("Paris"));
    service_->Database().SetBalance(PlayFabId(), "HC", 100);
    ASSERT_TRUE(Settle());
    const auto& store = backend_->GetPowerUpQuickStore()->Store();
    int bought = 0;
    int refused = 0;
    store->PurchaseItem(
        "Consumable.Pack.Undo", [&bought]() { ++bought; }, nullptr);
    // Issued while the first purchase of the same item is still unanswered, so this one must be
    // refused.
    store->PurchaseItem("Consumable.Pack.Undo", nullptr, [&refused]() { ++refused; });
    // A different item is not held back: the rule is one pending purchase per item, not one for
    // the whole store.
    store->PurchaseItem(
        "Consumable.Pack.PointBlocker", [&bought]() { ++bought; }, nullptr);
    // Checked before settling, because the refusal is given on the spot, without waiting for the
    // service.
    EXPECT_EQ(refused, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bought, 2);
    // One undo pack at 20 and one point blocker pack at 25 leave 55; if the refused purchase had
    // gone through as well, it would be 35.
    EXPECT_EQ(ServiceBalances().at("HC"), 100 - 20 - 25);
    store->PurchaseItem(
        "Consumable.Pack.Undo", [&bought]() { ++bought; }, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(bought, 3) << "once answered, the item can be bought again";
}

TEST_F(BackendFlowTest, APowerUpCannotBeUsedAgainUntilItsUseIsAnswered) {
    ASSERT_TRUE(StartBackend());
    backend_->PlayFab().RequestGrantItems(
        "Consumable.GoldenHand", 1,
        APIActionData("PlayerLevelUp", false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::AutoRetry),
        nullptr, nullptr);
    ASSERT_TRUE(Settle());
    const std::string hand = "Consumable.GoldenHand";
    // An assertion that ends the test, since the steps below make sense only with exactly one
    // power-up in hand.
    ASSERT_EQ(Inventory().GetConsumableAmount(hand), 1);
    std::vector<std::string> used;
    std::vector<std::string> refused;
    // The lists are declared before the subscription handles and so outlive them; the callbacks
    // write into these lists by reference.
    auto usedSub =
        Inventory().OnUsedPowerUp.Add([&used](const std::string& id) { used.push_back(id); });
    auto refusedSub = Inventory().OnUseItemRefused.Add(
        [&refused](const std::string& id) { refused.push_back(id); });

    // The service refuses the use: the item is still held and usable.
    service_->InjectFailure("ConsumeItem", Code::InvalidParams);
    EXPECT_TRUE(Inventory().CanUseItem(hand));
    Inventory().UseItem(hand, 1);
    EXPECT_FALSE(Inventory().CanUseItem(hand));
    Inventory().UseItem(hand, 1);  // a second tap while the first waits
    // The event has already come although the service has not answered: it follows the tap, and
    // the second tap adds none.
    EXPECT_EQ(used.size(), 1u);
    ASSERT_TRUE(Settle());
    // An invalid-parameters error is not retried, so it ends the use with one refusal, and the
    // item is given back in the mirror.
    EXPECT_EQ(refused, std::vector<std::string>{hand});
    EXPECT_EQ(Inventory().GetConsumableAmount(hand), 1);
    EXPECT_EQ(ServiceUses(hand), 1);
    EXPECT_TRUE(Inventory().CanUseItem(hand));

    // The use goes through once, however often it is tapped.
    Inventory().UseItem(hand, 1);
    Inventory().UseItem(hand, 1);
    ASSERT_TRUE(Settle());
    // Two in all, one from the refused use and one from the use that went through; the repeated
    // taps add nothing.
    EXPECT_EQ(used.size(), 2u);
    EXPECT_EQ(Inventory().GetConsumableAmount(hand), 0);
    EXPECT_EQ(ServiceUses(hand), 0);
    // False for another reason than before: no use is waiting now, but none is left.
    EXPECT_FALSE(Inventory().CanUseItem(hand));
}

// ---- the login file ----------------------------------------------------------------

TEST_F(BackendFlowTest, ALoginFileThatCannotBeWrittenStopsTheLoginUntilItCan) {
    // The data folder is a file: nothing can be written inside it.
    const auto blocked = dataDir_.Path() / "blocked";
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // data path is pointed at it.
    std::ofstream(blocked) << "not a folder";
    platform::Application::SetPersistentDataPath(blocked);
    // Created before the start, so that the message about the failed write is captured.
    platform::LogCapture log;
    backend_->Initialize();
    engine().RunFrames(40);
    EXPECT_TRUE(log.ContainsText("Login.json could not be written"));
    EXPECT_EQ(service_->CallCount("LoginWithCustomID"), 0) << "no account without a stored id";
    EXPECT_TRUE(popups_.Visible());

    // The path is shared by the whole process, so it must be put back. The start then carries on
    // by itself, with no second Initialize and no answer to the popup.
    platform::Application::SetPersistentDataPath(dataDir_.Path());
    ASSERT_TRUE(engine().RunUntil([this]() { return backend_->Initialized(); }, kStartFrames));
    ASSERT_TRUE(Settle());
    // The service's total over both phases: the blocked attempts sent no login, and the recovery
    // sent exactly one.
    EXPECT_EQ(service_->CallCount("LoginWithCustomID"), 1);
    EXPECT_FALSE(popups_.Visible());
    const std::string account = PlayFabId();
    ASSERT_TRUE(Restart());
    // The same account after a restart shows that the id was really stored in the file and read
    // back, as a lost id would lead to another account.
    EXPECT_EQ(PlayFabId(), account);
}

}  // namespace
}  // namespace hearts
