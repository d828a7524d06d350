/*
 * Covers requests for prefabs by number, the mapping between prefab names and numbers, and two
 * animation helpers. The database is a list of template paths indexed by the integer value of the
 * prefab type. The manager checks an id against it, then either queues the request or creates the
 * object at once. The fixture attaches the database but leaves Initialize to the test that
 * examines it.
 */
#include <gtest/gtest.h>

#include "foundation/animation_utils.h"
#include "foundation/prefab_manager.h"
#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "tests/support/engine_fixture.h"

using hearts::ePrefabTypes;
using hearts::PrefabManager;
using platform::GameObject;
using testing_support::EngineTest;

namespace {

class PrefabManagerTest : public EngineTest {
protected:
    // The base set-up must run first, because the objects created below need a running engine.
    void SetUp() override {
        EngineTest::SetUp();
        auto db = std::make_shared<hearts::PrefabDatabase>();
        // Sized for the full range of types, so those not filled in below have an empty path.
        std::vector<std::string> paths(hearts::kPrefabTypeCount);
        // Any template that loads will do for Card. The second path loads nothing and serves the
        // failure case.
        paths[static_cast<int>(ePrefabTypes::Card)] = "templates/Seat";
        paths[static_cast<int>(ePrefabTypes::HUDStateView)] = "templates/DoesNotExist";
        db->SetPrefabs(std::move(paths));
        manager = &GameObject::Create("PrefabManager").AddComponent<PrefabManager>();
        manager->SetDatabase(db);
    }
    // Not owned: the component belongs to its game object and goes with it.
    PrefabManager* manager = nullptr;
};

TEST_F(PrefabManagerTest, InitializeRegistersTheInstanceOnceAndKeepsItAcrossScenes) {
    // Adding the component does not register it; only Initialize does.
    EXPECT_EQ(PrefabManager::Instance(), nullptr);
    manager->Initialize();
    EXPECT_EQ(PrefabManager::Instance(), manager);
    EXPECT_TRUE(manager->Initialized());
    // Sitting in the kept scene is what lets the manager survive a scene change.
    EXPECT_EQ(manager->GetGameObject().SceneHandle(), engine().KeptSceneHandle());
    manager->Initialize();  // a second call changes nothing
    EXPECT_EQ(PrefabManager::Instance(), manager);
    GameObject::Destroy(&manager->GetGameObject());
    // The instance is checked after an engine step, by which time the destruction has been carried
    // out.
    engine().Step();
    EXPECT_EQ(PrefabManager::Instance(), nullptr) << "no dangling instance once the object is gone";
}

TEST_F(PrefabManagerTest, RequestsQueueInOrderAndImmediateRequestsGiveIndependentCopies) {
    std::vector<int> served;
    manager->RequestPrefab(ePrefabTypes::Card,
                           [&](GameObject* g) { served.push_back(g != nullptr); });
    // glm takes w first, so (1, 0, 0, 0) is the identity rotation. The last argument is the
    // callback, and null is allowed.
    manager->RequestPrefab(ePrefabTypes::Card, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), nullptr);
    ASSERT_EQ(manager->PrefabRequests().size(), 2u);
    EXPECT_NE(manager->PrefabRequests().front().InitializeMethod, nullptr);
    EXPECT_EQ(manager->PrefabRequests().back().Position, glm::vec3(1, 2, 3));
    EXPECT_EQ(manager->PrefabRequests().back().InitializeMethod, nullptr);

    // Unlike the queued requests, these return the created object directly, and each call makes a
    // new one.
    GameObject* a = manager->RequestPrefabImmediate(ePrefabTypes::Card);
    GameObject* b = manager->RequestPrefabImmediate(ePrefabTypes::Card, glm::vec3(4, 0, 0),
                                                    glm::quat(1, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetTransform().Position(), glm::vec3(4, 0, 0));
}

TEST_F(PrefabManagerTest, UnusableIdsAreLoggedAndDropped) {
    platform::LogCapture log;
    // An id inside the list but without a meaning is refused just like one past its end, and
    // neither enters the queue.
    manager->RequestPrefab(static_cast<ePrefabTypes>(19), nullptr);   // unassigned
    manager->RequestPrefab(static_cast<ePrefabTypes>(500), nullptr);  // beyond the list
    EXPECT_TRUE(manager->PrefabRequests().empty());
    // A negative id must be caught before it is used as an index.
    EXPECT_EQ(manager->RequestPrefabImmediate(static_cast<ePrefabTypes>(-3)), nullptr);
    EXPECT_EQ(manager->RequestPrefabImmediate(ePrefabTypes::HUDStateView), nullptr)
        << "a template that cannot load gives nothing instead of hanging its caller";
    // One error at least for each of the four requests; a failed load may log more.
    EXPECT_GE(log.CountAtLeast(platform::LogLevel::Error), 4u);
}

TEST(PrefabTypes, NamesAndNumbersMatchBothWays) {
    EXPECT_EQ(hearts::ParsePrefabType("PrizeBoxRarity03StateView"),
              ePrefabTypes::PrizeBoxRarity03StateView);
    // Numbers are fixed rather than consecutive: 128 to 130 are gaps before this one. Since they
    // index the path list, renumbering would attach types to other templates.
    EXPECT_EQ(static_cast<int>(ePrefabTypes::UnlockPowerUpStateView), 131);
    EXPECT_EQ(hearts::ParsePrefabType("prizeboxrarity03stateview"), std::nullopt)
        << "case-sensitive";
    EXPECT_EQ(hearts::PrefabTypeName(ePrefabTypes::Card), "Card");
    for (int unassigned : {19, 128, 129, 130}) {
        EXPECT_FALSE(hearts::IsAssignedPrefabType(unassigned));
    }
}

TEST_F(EngineTest, ResetAndSetTriggerLeavesOnePendingTriggerAndTheButtonReportsItsEnd) {
    GameObject* g = platform::Instantiate("templates/Blinker");
    ASSERT_NE(g, nullptr);
    auto* animator = g->GetComponent<platform::Animator>();
    hearts::AnimatorExtensions::ResetAndSetTrigger(*animator, "go");
    // The second call clears the pending trigger before setting it again, so the count stays at 1
    // and the animation is not queued twice.
    hearts::AnimatorExtensions::ResetAndSetTrigger(*animator, "go");
    EXPECT_EQ(animator->PendingTriggerCount(), 1);

    auto& button = GameObject::Create("button").AddComponent<hearts::AnimationCallbackButton>();
    button.OnButtonClickedAnimationEnd();  // nothing set: nothing happens
    int calls = 0;
    button.SetOnAnimationComplete([&] { ++calls; });
    // Must come before InvokeCue, which finds the method by its name in the registry.
    hearts::RegisterFoundationComponents();
    EXPECT_TRUE(platform::ComponentRegistry::InvokeCue(button.GetGameObject(),
                                                       "OnButtonClickedAnimationEnd", {}));
    EXPECT_EQ(calls, 1);
}

}  // namespace
