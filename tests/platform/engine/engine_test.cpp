#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "tests/support/engine_fixture.h"

using platform::Component;
using platform::GameObject;
using testing_support::EngineTest;
using testing_support::Trace;

namespace {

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
        Trace().clear();
    }
};

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder) {
    GameObject& g = GameObject::Create("a");
    g.AddComponent<EngineProbe>();
    EXPECT_EQ(Trace(), (Strings{"p.Awake", "p.OnEnable"}));
    Trace().clear();

    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.Start", "p.Update", "p.LateUpdate"}));
    Trace().clear();

    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.Update", "p.LateUpdate"}));
    Trace().clear();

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
    engine().Step();
    EXPECT_EQ(Trace(), (Strings{"p.OnDisable", "p.OnDestroy"}))
        << "an object destroyed before the frame's updates is already skipped by them";
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectsWakeOnFirstActivationAndDisabledComponentsStayQuiet) {
    GameObject& parent = GameObject::Create("parent");
    parent.SetActive(false);
    GameObject& child = GameObject::Create("child", &parent.GetTransform());
    auto& a = child.AddComponent<EngineProbe>();
    a.tag = "a";
    EXPECT_TRUE(Trace().empty());
    engine().Step();
    EXPECT_TRUE(Trace().empty()) << "no Start or Update under an inactive parent";

    parent.SetActive(true);
    EXPECT_EQ(Trace(), (Strings{"a.Awake", "a.OnEnable"}));
    Trace().clear();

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
    platform::WeakRef<GameObject> weakChild(&child);
    GameObject::Destroy(&root);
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

    b.GetTransform().SetParent(&a.GetTransform(), true);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(b.GetTransform().Position(), glm::vec3(1, 2, 3), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(b.GetTransform().LossyScale(), glm::vec3(1), 1e-4f)));

    GameObject& c = GameObject::Create("c");
    c.GetTransform().SetLocalPosition({1, 0, 0});
    c.GetTransform().SetParent(&a.GetTransform(), false);
    EXPECT_EQ(c.GetTransform().LocalPosition(), glm::vec3(1, 0, 0));
    // Rotated 90 degrees about y and scaled 2: local +x lands at world -z.
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(c.GetTransform().Position(), glm::vec3(10, 0, -2), 1e-4f)));

    EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 1);
    c.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(a.GetTransform().GetChild(0), &c.GetTransform());
    EXPECT_EQ(a.GetTransform().Find("b"), &b.GetTransform());

    a.GetTransform().SetParent(&c.GetTransform());
    EXPECT_EQ(a.GetTransform().Parent(), nullptr) << "a cycle is refused";
}

TEST_F(LifecycleTest, RemovingAComponentLeavesItsObject) {
    GameObject& g = GameObject::Create("g");
    g.AddComponent<EngineProbe>();
    Trace().clear();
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
    g.GetTransform().SetParent(&hidden.GetTransform());
    EXPECT_FALSE(g.ActiveInHierarchy());
    EXPECT_EQ(Trace(), (Strings{"p.OnDisable"}));
}

TEST_F(EngineTest, FixedStepTimeAndTimeScale) {
    engine().RunFrames(10);
    EXPECT_NEAR(platform::Time::GameTime(), 1.0f, 1e-5f);
    EXPECT_EQ(platform::Time::FrameCount(), 10);
    platform::Time::SetTimeScale(0.0f);
    engine().RunFrames(5);
    EXPECT_NEAR(platform::Time::GameTime(), 1.0f, 1e-5f);
    EXPECT_EQ(platform::Time::DeltaTime(), 0.0f);
    EXPECT_NEAR(platform::Time::UnscaledTime(), 1.5f, 1e-5f);
    EXPECT_NEAR(platform::Time::RealtimeSinceStartup(), 1.5f, 1e-5f);
}

}  // namespace
