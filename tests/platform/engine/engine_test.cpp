/*
 * Drives the engine by hand, frame by frame, and checks when component hooks run, how transforms
 * behave under reparenting and what destruction leaves behind. Probe components append to a shared
 * trace as their hooks run, and the tests compare that trace with an exact list, clearing it
 * between phases. Creating, activating and reparenting act at once, while Start, the updates and
 * the final removal of destroyed objects wait for a Step. The transform tests read a pose before
 * changing something above it, so that a remembered matrix or rotation would show if it were not
 * refreshed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/mathf.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "tests/support/engine_fixture.h"

using platform::Component;
using platform::GameObject;
using testing_support::EngineTest;
using testing_support::Trace;

namespace {

// Records its hooks under the tag held at that moment. On an active object Awake and OnEnable run
// inside AddComponent, before a caller can set the tag, so they appear as "p"; under an inactive
// parent the tag is in place first.
class EngineProbe : public Component {
public:
    std::string tag = "p";

protected:
    void Awake() override { Trace().push_back(tag + ".Awake"); }
    void OnEnable() override { Trace().push_back(tag + ".OnEnable"); }
    void Start() override { Trace().push_back(tag + ".Start"); }
    void Update(float) override { Trace().push_back(tag + ".Update"); }
    void LateUpdate(float) override { Trace().push_back(tag + ".LateUpdate"); }
    void OnDisable() override { Trace().push_back(tag + ".OnDisable"); }
    void OnDestroy() override { Trace().push_back(tag + ".OnDestroy"); }
    void OnApplicationPause(bool p) override {
        Trace().push_back(tag + (p ? ".Pause" : ".Resume"));
    }
    void OnApplicationQuit() override { Trace().push_back(tag + ".Quit"); }
};

using Strings = std::vector<std::string>;

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Expected lists are compared whole, so entries left from set-up or from an earlier test
        // would make the first comparison fail.
        Trace().clear();
    }
};

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder) {
    GameObject& g = GameObject::Create("a");
    g.AddComponent<EngineProbe>();
    EXPECT_EQ(Trace(), (Strings{"p.Awake", "p.OnEnable"}));
    Trace().clear();

    // Start is held back from AddComponent to the first frame, where it runs just ahead of the
    // first Update.
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.Start", "p.Update", "p.LateUpdate"}));
    Trace().clear();

    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.Update", "p.LateUpdate"}));
    Trace().clear();

    // SetActive runs its hooks at once, and the step in between adds nothing for an inactive
    // object. Coming back gives OnEnable alone: Awake and Start do not run a second time.
    g.SetActive(false);
    engine().Step();
    g.SetActive(true);
    EXPECT_EQ(Trace(), (Strings{"p.OnDisable", "p.OnEnable"}));
    Trace().clear();

    engine().SetPaused(true);
    engine().SetPaused(false);
    platform::Application::Quit();  // what the host does on SIGINT and SIGTERM
    platform::Application::Quit();
    EXPECT_TRUE(engine().QuitRequested());
    EXPECT_EQ(Trace(), (Strings{"p.Pause", "p.Resume", "p.Quit"})) << "quit callbacks run once";
    Trace().clear();

    GameObject::Destroy(&g);
    EXPECT_TRUE(Trace().empty()) << "destruction waits for the end of the frame";
    // The object is gone after this step, so g must not be used below it.
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.OnDisable", "p.OnDestroy"}))
        << "an object destroyed before the frame's updates is already skipped by them";
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnFirstActivationAndDisabledComponentsStayQuiet) {
    GameObject& parent = GameObject::Create("parent");
    parent.SetActive(false);
    GameObject& child = GameObject::Create("child", &parent.GetTransform());
    // No hook runs here, as the parent is inactive. That leaves time to set the tag, and so the
    // later Awake is recorded as "a.Awake".
    auto& a = child.AddComponent<EngineProbe>();
    a.tag = "a";
    EXPECT_TRUE(Trace().empty());
    engine().Step();
    EXPECT_TRUE(Trace().empty()) << "no Start or Update under an inactive parent";

    parent.SetActive(true);
    EXPECT_EQ(Trace(), (Strings{"a.Awake", "a.OnEnable"}));
    Trace().clear();

    // Disabling before the first frame leaves Start pending. It runs on the first step after the
    // component is enabled again, and Awake is not repeated.
    a.SetEnabled(false);
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"a.OnDisable"}))
        << "a disabled component is not started or updated";
    Trace().clear();
    a.SetEnabled(true);
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        bool spawned = false;
        void Update(float) override {
            // Without this guard the second step would add another probe and put its Awake and
            // OnEnable into the trace.
            if (!spawned) {
                spawned = true;
                GetGameObject().AddComponent<EngineProbe>().tag = "late";
            }
        }
    };
    GameObject::Create("s").AddComponent<Spawner>();
    engine().Step();
    // Awake ran before the tag was set; no LateUpdate, as it has not started.
    EXPECT_EQ(Trace(), (Strings{"p.Awake", "p.OnEnable"}));
    Trace().clear();
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndComponentLookupsSkipTheDying) {
    GameObject& root = GameObject::Create("root");
    GameObject& child = GameObject::Create("child", &root.GetTransform());
    child.AddComponent<EngineProbe>().tag = "c";
    EXPECT_EQ(root.GetComponentInChildren<EngineProbe>(), child.GetComponent<EngineProbe>());
    // The weak reference is taken while the child is alive. After the step the plain reference
    // child dangles, so the weak one is what can still be asked.
    platform::WeakRef<GameObject> weakChild(&child);
    GameObject::Destroy(&root);
    // Destroying the root marks its children as dying immediately, so the lookup skips the probe
    // although nothing has been removed yet.
    EXPECT_EQ(root.GetComponentInChildren<EngineProbe>(), nullptr);
    engine().Step();
    EXPECT_FALSE(weakChild) << "a weak reference reads null once its object is gone";
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(EngineTest, ReparentingKeepsTheWorldOrTheLocalPoseAndOrdersSiblings) {
    GameObject& a = GameObject::Create("a");
    a.GetTransform().SetLocalPosition({10, 0, 0});
    a.GetTransform().SetLocalEulerAngles({0, 90, 0});
    a.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& b = GameObject::Create("b");
    b.GetTransform().SetLocalPosition({1, 2, 3});

    // Passing true keeps the world pose, so the local one is recomputed: under a parent scaled by
    // 2, a world scale of 1 means a local scale of 0.5.
    b.GetTransform().SetParent(&a.GetTransform(), true);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(b.GetTransform().Position(), glm::vec3(1, 2, 3), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b.GetTransform().LossyScale(), glm::vec3(1), 1e-4f)));

    GameObject& c = GameObject::Create("c");
    c.GetTransform().SetLocalPosition({1, 0, 0});
    // Passing false keeps the local values as they are, and the world position changes with the
    // new parent.
    c.GetTransform().SetParent(&a.GetTransform(), false);
    EXPECT_EQ(c.GetTransform().LocalPosition(), glm::vec3(1, 0, 0));
    // Rotated 90 degrees about y and scaled 2: local +x lands at world -z.
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(c.GetTransform().Position(), glm::vec3(10, 0, -2), 1e-4f)));

    EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 1);
    c.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(a.GetTransform().GetChild(0), &c.GetTransform());
    EXPECT_EQ(a.GetTransform().Find("b"), &b.GetTransform());
    c.GetTransform().SetAsLastSibling();
    EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 1);
    c.GetTransform().SetAsLastSibling();
    EXPECT_EQ(a.GetTransform().GetChild(0), &b.GetTransform()) << "already last: nothing moves";

    // c is already a child of a, so accepting this would make a loop that no walk up to the root
    // could leave.
    a.GetTransform().SetParent(&c.GetTransform());
    EXPECT_EQ(a.GetTransform().Parent(), nullptr) << "a cycle is refused";
}

// A snap re-parents without keeping the world pose, then sets the local one:
// it must end exactly, to the bit, where keeping the world pose and then
// setting the same local one ends, whichever way the parent changes.
TEST_F(EngineTest, ReparentingThatKeepsOnlyTheScaleEndsAsTheWorldPoseWayOnceThePoseIsSet) {
    enum class Where { Root, Parent, Other };
    // Plain pointers to objects created through the engine; the rig does not own them.
    struct Rig {
        GameObject* parent;
        GameObject* other;
        GameObject* moved;
        GameObject* below;
    };
    // Rotations and uneven scales at several levels make the recomputed local values inexact, so a
    // different order of arithmetic in the two ways would show in the last bits. Two calls give
    // two identical but separate rigs.
    const auto build = [] {
        GameObject& grand = GameObject::Create("grand");
        grand.GetTransform().SetLocalPosition({1, 2, 3});
        grand.GetTransform().SetLocalEulerAngles({10, 20, 30});
        grand.GetTransform().SetLocalScale({2, 1, 0.5f});
        GameObject& parent = GameObject::Create("parent", &grand.GetTransform());
        parent.GetTransform().SetLocalPosition({-4, 0.5f, 7});
        parent.GetTransform().SetLocalEulerAngles({0, 75, -15});
        parent.GetTransform().SetLocalScale({3, 3, 3});
        GameObject& other = GameObject::Create("other");
        other.GetTransform().SetLocalEulerAngles({33, 0, 12});
        other.GetTransform().SetLocalScale({0.5f, 0.25f, 4});
        GameObject& moved = GameObject::Create("moved");
        moved.GetTransform().SetLocalPosition({0.3f, -2, 9});
        moved.GetTransform().SetLocalEulerAngles({5, 6, 7});
        moved.GetTransform().SetLocalScale({1.5f, 0.7f, 1.1f});
        GameObject& below = GameObject::Create("below", &moved.GetTransform());
        below.GetTransform().SetLocalPosition({0, 1, 0});
        return Rig{&parent, &other, &moved, &below};
    };
    const auto at = [](const Rig& rig, Where where) -> platform::Transform* {
        switch (where) {
            case Where::Parent:
                return &rig.parent->GetTransform();
            case Where::Other:
                return &rig.other->GetTransform();
            default:
                return nullptr;
        }
    };
    // Both ways end by setting this same local position and rotation. What reparenting itself
    // computed then survives in the local scale alone.
    const glm::vec3 place{0.25f, -1.5f, 2};
    const glm::quat turn = platform::Euler(12, -40, 3);
    struct Case {
        const char* what;
        Where from;
        Where to;
    };
    const Case cases[] = {
        {"a root into a parent", Where::Root, Where::Parent},
        {"from one parent into another", Where::Parent, Where::Other},
        {"out to the root", Where::Other, Where::Root},
    };
    for (const Case& c : cases) {
        Rig kept = build();
        Rig snapped = build();
        // Both rigs reach the starting parent by the same call, so a difference found later must
        // come from the second change of parent.
        for (const Rig* rig : {&kept, &snapped}) {
            rig->moved->GetTransform().SetParent(at(*rig, c.from), true);
            rig->below->GetTransform().LocalToWorldMatrix();  // held, so it must be dropped
        }
        // a takes the reference way, with the world pose kept, and b the shortcut. The pose has to
        // be set after the change of parent on both, as reparenting rewrites or reinterprets the
        // local values.
        platform::Transform& a = kept.moved->GetTransform();
        a.SetParent(at(kept, c.to), true);
        a.SetLocalPosition(place);
        a.SetLocalRotation(turn);
        platform::Transform& b = snapped.moved->GetTransform();
        b.SetParentKeepingScale(at(snapped, c.to));
        b.SetLocalPosition(place);
        b.SetLocalRotation(turn);

        // Exact equality is meant here: a tolerance would hide the rounding differences this test
        // looks for.
        EXPECT_EQ(b.LocalPosition(), a.LocalPosition()) << c.what;
        EXPECT_EQ(b.LocalRotation(), a.LocalRotation()) << c.what;
        EXPECT_EQ(b.LocalScale(), a.LocalScale()) << c.what;
        EXPECT_EQ(b.LocalToWorldMatrix(), a.LocalToWorldMatrix()) << c.what;
        // The child's matrix was computed before the move, so this fails if the shortcut refreshes
        // the moved object but not what hangs below it.
        EXPECT_EQ(snapped.below->GetTransform().LocalToWorldMatrix(),
                  kept.below->GetTransform().LocalToWorldMatrix())
            << c.what;
        EXPECT_EQ(b.Parent() == nullptr, c.to == Where::Root) << c.what;
        EXPECT_EQ(b.GetSiblingIndex(), a.GetSiblingIndex()) << c.what;
        EXPECT_EQ(snapped.moved->SceneHandle(), kept.moved->SceneHandle()) << c.what;
        // The line above checks that both objects are in the same scene, so one list of roots
        // serves for both.
        const auto roots = engine().RootsOf(kept.moved->SceneHandle());
        const auto isRoot = [&roots](const GameObject* g) {
            return std::find(roots.begin(), roots.end(), g) != roots.end();
        };
        EXPECT_EQ(isRoot(snapped.moved), isRoot(kept.moved)) << c.what;
    }
}

// An object taken under an inactive parent is switched off like any other
// re-parenting, and back on when it leaves, however many children and
// components it has.
TEST_F(LifecycleTest, ReparentingAcrossAnInactiveParentSwitchesAWholeWideSubtree) {
    GameObject& off = GameObject::Create("off");
    off.SetActive(false);
    GameObject& moved = GameObject::Create("moved");
    for (int i = 0; i < 20; ++i) {
        // The objects are active at this point, so these calls fill the trace with "p" entries. It
        // is cleared before the part that is checked.
        moved.AddComponent<EngineProbe>().tag = "c" + std::to_string(i);
    }
    std::vector<std::string> disabled;
    for (int i = 0; i < 20; ++i) {
        GameObject& child = GameObject::Create("child", &moved.GetTransform());
        child.AddComponent<EngineProbe>().tag = "k" + std::to_string(i);
    }
    // Expected order: the object's own components as they were added, then its children in sibling
    // order.
    for (int i = 0; i < 20; ++i) {
        disabled.push_back("c" + std::to_string(i) + ".OnDisable");
    }
    for (int i = 0; i < 20; ++i) {
        disabled.push_back("k" + std::to_string(i) + ".OnDisable");
    }
    Trace().clear();
    moved.GetTransform().SetParentKeepingScale(&off.GetTransform());
    EXPECT_EQ(Trace(), disabled);
    EXPECT_FALSE(moved.ActiveInHierarchy());

    Trace().clear();
    moved.GetTransform().SetParent(nullptr, true);
    // 20 components on the object and one on each of 20 children make 40. The assert stops the
    // test here on a mismatch, since front and back are undefined on an empty vector.
    ASSERT_EQ(Trace().size(), 40u);
    EXPECT_EQ(Trace().front(), "c0.OnEnable");
    EXPECT_EQ(Trace().back(), "k19.OnEnable");
}

// Adds nothing of its own. It gives an object two component types that both answer to EngineProbe,
// of which one answers to DerivedProbe.
class DerivedProbe : public EngineProbe {};

// Lookups by type are remembered per object; each add, destroy request and
// removal must show in the next answer, for the type and its bases alike.
TEST_F(LifecycleTest, ComponentLookupsFollowEveryAddAndRemoval) {
    GameObject& g = GameObject::Create("g");
    // Asking before anything is added matters: a remembered "none" has to be replaced once the
    // component arrives.
    EXPECT_EQ(g.GetComponent<EngineProbe>(), nullptr);
    EXPECT_TRUE(g.GetComponents<EngineProbe>().empty());
    auto& plain = g.AddComponent<EngineProbe>();
    EXPECT_EQ(g.GetComponent<EngineProbe>(), &plain);
    EXPECT_EQ(g.GetComponent<DerivedProbe>(), nullptr);
    EXPECT_TRUE(g.GetComponents<DerivedProbe>().empty());

    auto& derived = g.AddComponent<DerivedProbe>();
    EXPECT_EQ(g.GetComponent<DerivedProbe>(), &derived);
    EXPECT_EQ(g.GetComponent<EngineProbe>(), &plain) << "the first of the type";
    EXPECT_EQ(g.GetComponents<EngineProbe>().size(), 2u);
    // A lookup through the common base class also returns the first component added, not the most
    // derived one.
    EXPECT_EQ(g.GetComponent<Component>(), &plain);

    GameObject::Destroy(&plain);
    EXPECT_EQ(g.GetComponent<EngineProbe>(), &derived) << "a dying component is skipped at once";
    EXPECT_EQ(g.GetComponents<EngineProbe>().size(), 1u);
    // The step removes the dying component for good, which must not disturb the answer already
    // given.
    engine().Step();
    EXPECT_EQ(g.GetComponent<EngineProbe>(), &derived);

    GameObject& child = GameObject::Create("child", &g.GetTransform());
    EXPECT_EQ(child.GetComponentInParent<DerivedProbe>(), &derived);
    EXPECT_EQ(g.GetComponentsInChildren<EngineProbe>().size(), 1u);
    auto& below = child.AddComponent<EngineProbe>();
    // The search upwards begins at the object itself, so its own probe now wins over the parent's.
    EXPECT_EQ(child.GetComponentInParent<EngineProbe>(), &below);
    // Components on the object come before those of its children.
    EXPECT_EQ(g.GetComponentsInChildren<EngineProbe>(),
              (std::vector<EngineProbe*>{&derived, &below}));
    GameObject::Destroy(&child);
    // The flag widens the search but does not bring back a dying object, so derived is the one
    // result left.
    EXPECT_EQ(g.GetComponentsInChildren<EngineProbe>(true).size(), 1u)
        << "the dying child is skipped";
}

// World matrices are kept between changes; each change above a transform
// must show in its world pose, and each reparenting in both directions.
TEST_F(EngineTest, WorldPosesFollowEveryChangeAboveThem) {
    auto near = [](const glm::vec3& a, const glm::vec3& b) {
        return glm::all(glm::epsilonEqual(a, b, 1e-4f));
    };
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b", &a.GetTransform());
    GameObject& c = GameObject::Create("c", &b.GetTransform());
    a.GetTransform().SetLocalPosition({10, 0, 0});
    b.GetTransform().SetLocalPosition({0, 5, 0});
    c.GetTransform().SetLocalPosition({1, 0, 0});
    platform::Transform& t = c.GetTransform();
    // Offsets simply add up here: 10 + 0 + 1 and 0 + 5 + 0. Reading the position also computes the
    // matrices that the changes below must refresh.
    EXPECT_TRUE(near(t.Position(), {11, 5, 0}));

    a.GetTransform().SetLocalPosition({20, 0, 0});
    EXPECT_TRUE(near(t.Position(), {21, 5, 0})) << "the grandparent moved";
    // A quarter turn about z takes the local (1, 0, 0) to (0, 1, 0), so the world position is (20,
    // 5 + 1, 0).
    b.GetTransform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(near(t.Position(), {20, 6, 0})) << "the parent turned";
    // The same offset doubled gives (0, 2, 0), and y becomes 5 + 2 = 7.
    b.GetTransform().SetLocalScale({2, 2, 2});
    EXPECT_TRUE(near(t.Position(), {20, 7, 0})) << "the parent grew";
    EXPECT_TRUE(near(b.GetTransform().InverseTransformPoint(t.Position()), t.LocalPosition()));

    GameObject& d = GameObject::Create("d");
    d.GetTransform().SetPosition({0, 0, -3});
    // The local position is still (1, 0, 0), so adding the new parent's (0, 0, -3) gives (1, 0,
    // -3).
    t.SetParent(&d.GetTransform(), false);
    EXPECT_TRUE(near(t.Position(), {1, 0, -3}));
    t.SetParent(&b.GetTransform(), true);
    EXPECT_TRUE(near(t.Position(), {1, 0, -3})) << "the world pose stays";
    // The root goes from x = 20 to x = 30, and the object two levels down moves by the same 10,
    // from 1 to 11.
    a.GetTransform().SetPosition({30, 0, 0});
    EXPECT_TRUE(near(t.Position(), {11, 0, -3}));
    // Detached with its world pose kept before the old root moves, so the position below must not
    // change.
    t.SetParent(nullptr, true);
    a.GetTransform().SetPosition({0, 0, 0});
    EXPECT_TRUE(near(t.Position(), {11, 0, -3})) << "a root no longer follows";
}

TEST_F(EngineTest, WorldRotationsFollowEveryTurnAboveThem) {
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b", &a.GetTransform());
    GameObject& c = GameObject::Create("c", &b.GetTransform());
    platform::Transform& t = c.GetTransform();
    // The product from the object up, as the chain gives it.
    auto chain = [&]() {
        // Built from the local rotations afresh on every call, so it cannot be out of date. The
        // multiplication order matters twice: quaternion products do not commute, and the exact
        // comparisons below need the same rounding.
        glm::quat q = t.LocalRotation();
        for (const platform::Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
            q = p->LocalRotation() * q;
        }
        return q;
    };
    a.GetTransform().SetLocalEulerAngles({0, 30, 0});
    b.GetTransform().SetLocalEulerAngles({10, 0, 0});
    t.SetLocalEulerAngles({0, 0, 45});
    (void)t.Position();  // the world matrices are held from here on
    EXPECT_EQ(t.Rotation(), chain());
    EXPECT_EQ(t.Rotation(), chain()) << "asked again";

    a.GetTransform().SetLocalEulerAngles({0, 60, 0});
    EXPECT_EQ(t.Rotation(), chain()) << "the grandparent turned";
    // glm's constructor takes w first, so this is the identity rotation.
    b.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    EXPECT_EQ(t.Rotation(), chain()) << "the parent turned";
    t.SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(t.Rotation(), chain()) << "it turned itself";

    GameObject& d = GameObject::Create("d");
    d.GetTransform().SetLocalEulerAngles({0, 0, 20});
    (void)d.GetTransform().Position();
    // Taken before the move to compare with afterwards. The comparison is by component and has a
    // tolerance, because the new local rotation is computed through the parent's; it also requires
    // the same sign, although q and -q are the same turn.
    const glm::quat before = t.Rotation();
    t.SetParent(&d.GetTransform(), true);
    EXPECT_EQ(t.Rotation(), chain()) << "reparented";
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(glm::vec4(t.Rotation().x, t.Rotation().y, t.Rotation().z, t.Rotation().w),
                          glm::vec4(before.x, before.y, before.z, before.w), 1e-5f)))
        << "keeping its world rotation";
    d.GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_EQ(t.Rotation(), chain()) << "the new parent turned";
}

TEST_F(LifecycleTest, RemovingAComponentLeavesItsObject) {
    GameObject& g = GameObject::Create("g");
    g.AddComponent<EngineProbe>();
    Trace().clear();
    // The first call marks the component as dying and reports success. The second finds none left
    // and returns false, even though removal waits for the step.
    EXPECT_TRUE(g.RemoveComponent<EngineProbe>());
    EXPECT_EQ(g.GetComponent<EngineProbe>(), nullptr) << "a dying component is no longer found";
    EXPECT_FALSE(g.RemoveComponent<EngineProbe>());
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(engine().ObjectCount(), 1u);
    EXPECT_TRUE(g.Components().empty());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& hidden = GameObject::Create("hidden");
    hidden.SetActive(false);
    GameObject& g = GameObject::Create("g");
    g.AddComponent<EngineProbe>();
    Trace().clear();
    // No step follows, so OnDisable has to run within SetParent itself.
    g.GetTransform().SetParent(&hidden.GetTransform());
    EXPECT_FALSE(g.ActiveInHierarchy());
    EXPECT_EQ(Trace(), (Strings{"p.OnDisable"}));
}

TEST_F(EngineTest, FixedStepTimeAndTimeScale) {
    // Ten frames of 0.1 seconds make 1 second of game time.
    engine().RunFrames(10);
    EXPECT_NEAR(platform::Time::GameTime(), 1.0f, 1e-5f);
    EXPECT_EQ(platform::Time::FrameCount(), 10);
    platform::Time::SetTimeScale(0.0f);
    engine().RunFrames(5);
    EXPECT_NEAR(platform::Time::GameTime(), 1.0f, 1e-5f);
    EXPECT_EQ(platform::Time::DeltaTime(), 0.0f);
    // A time scale of 0 freezes game time but not unscaled time: 15 frames of 0.1 make 1.5. The
    // real-time clock agrees, so it follows the steps here and not the wall clock.
    EXPECT_NEAR(platform::Time::UnscaledTime(), 1.5f, 1e-5f);
    EXPECT_NEAR(platform::Time::RealtimeSinceStartup(), 1.5f, 1e-5f);
}

}  // namespace
