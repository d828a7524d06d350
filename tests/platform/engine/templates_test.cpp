/*
 * Covers the path from a JSON description to live objects: parsing and checking a template,
 * caching it as a resource and building copies from it. Good templates must yield copies that
 * share no state and whose references point inside the same copy. Bad ones must give a null result
 * and a log message that names the fault, without throwing or leaving objects behind. The last
 * test checks path rules and shows that a cached asset is released only once nobody holds it.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/engine/object_template.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"

using platform::GameObject;
using testing_support::EngineTest;
using testing_support::TestHolder;
using testing_support::TestRecorder;

namespace {

TEST_F(EngineTest, ATemplateInstantiatesIntoIndependentCopiesWithLocalReferences) {
    GameObject* a = platform::Instantiate("templates/Seat");
    // The glm quaternion constructor takes w first, so this is the identity rotation.
    GameObject* b =
        platform::Instantiate("templates/Seat", glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    auto* ha = a->GetComponent<TestHolder>();
    auto* hb = b->GetComponent<TestHolder>();
    ASSERT_NE(ha, nullptr);
    EXPECT_EQ(ha->label, "north");
    EXPECT_EQ(ha->count, 3);
    EXPECT_EQ(ha->weights, (std::vector<float>{0.5f, 0.25f}));
    // The flag is recorded during Awake, so it catches an order of work in which components wake
    // before their references are filled in. Checking the pointer now would not reveal that.
    EXPECT_TRUE(ha->handSeenInAwake) << "references resolve before any Awake";

    // Each copy points into itself, never into the other one.
    EXPECT_EQ(ha->hand,
              a->GetTransform().Find("Hand")->GetGameObject().GetComponent<TestRecorder>());
    EXPECT_EQ(hb->hand,
              b->GetTransform().Find("Hand")->GetGameObject().GetComponent<TestRecorder>());
    EXPECT_NE(ha->hand, hb->hand);
    EXPECT_EQ(ha->pile, a->GetTransform().Find("Pile"));
    ASSERT_EQ(ha->all.size(), 2u);
    // A slash in the path steps down through the children, here from Pile to its child Other.
    EXPECT_EQ(ha->all[1],
              a->GetTransform().Find("Pile/Other")->GetGameObject().GetComponent<TestRecorder>());
    // A disabled component can still be the target of a reference.
    EXPECT_FALSE(ha->all[1]->Enabled());

    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(0, 0, 5)) << "own pose by default";
    EXPECT_EQ(b->GetTransform().Position(), glm::vec3(1, 0, 0)) << "placed where asked";
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a->GetTransform().Find("Pile")->EulerAngles(),
                                           glm::vec3(0, 90, 0), 1e-3f)));

    ha->label = "changed";
    EXPECT_EQ(hb->label, "north");
}

TEST_F(EngineTest, AnUnknownComponentTypeRefusesTheTemplateByName) {
    platform::LogCapture log;
    EXPECT_EQ(platform::Instantiate("templates/Unknown"), nullptr);
    EXPECT_TRUE(log.ContainsText("Unknown component type \"NoSuchComponent\""));
    // The refusal must come before anything is built, or must undo it: no part of the template may
    // remain in the engine.
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

// Members read only when a copy is made must be refused when the template
// loads: instantiating used to throw out of the engine on a bad pose.
TEST_F(EngineTest, ANodeMemberOfTheWrongShapeRefusesTheTemplate) {
    struct Case {
        const char* node;
        const char* message;
    };
    // Each case pairs a node with a fragment its log message must contain. The last one puts the
    // fault in a child, so the message has to name B, the node at fault, and not the root A.
    const Case cases[] = {
        {R"({"name": "A", "position": [1, 2]})", "\"position\" of \"A\" is not 3 numbers"},
        {R"({"name": "A", "position": [1, "2", 3]})", "\"position\" of \"A\" is not 3 numbers"},
        {R"({"name": "A", "rotation": [1, 2]})", "\"rotation\" of \"A\""},
        {R"({"name": "A", "scale": "big"})", "\"scale\" of \"A\""},
        {R"({"name": "A", "layer": "UI"})", "\"layer\" of \"A\" is not a whole number"},
        {R"({"name": "A", "active": 1})", "\"active\" of \"A\" is not true or false"},
        {R"({"name": 7})", "a node's \"name\" is not text"},
        {R"({"name": "A", "components": [{"type": 3}]})", "a component type of \"A\" is not text"},
        {R"({"name": "A", "children": [{"name": "B", "position": {"x": 1}}]})",
         "\"position\" of \"B\" is not 3 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // A fresh capture for each case keeps an earlier message from satisfying a later check.
        // The first two cases expect the same text, so a shared log would hide a failure of the
        // second.
        platform::LogCapture log;
        EXPECT_EQ(platform::ObjectTemplate::LoadAsset(platform::json::Parse(c.node), "bad"),
                  nullptr);
        EXPECT_TRUE(log.ContainsText(c.message));
    }
    // The counterpart to the refused nodes, with members of the accepted shapes: three numbers for
    // position, four for rotation and a whole number for layer. Scale may be a single number.
    auto good = platform::ObjectTemplate::LoadAsset(
        platform::json::Parse(R"({"name": "A", "position": [1, 2, 3], "rotation": [0, 0, 0, 1],
                                  "scale": 2, "layer": 5, "active": false})"),
        "good");
    ASSERT_NE(good, nullptr);
    // The root is marked inactive, but instantiating it still returns the object.
    platform::GameObject* a = platform::Instantiate(*good);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a->Layer(), 5);
}

TEST_F(EngineTest, ResourcePathsAreCheckedAndUnusedAssetsReleased) {
    // A valid path is relative, uses forward slashes and has no empty, single-dot or double-dot
    // segments. The double dot is refused even in the middle, where a/../b would lead back to b.
    for (const char* bad : {"", "/etc/passwd", "../secrets", "a/../b", "a\\b", "a//b", "./a"}) {
        EXPECT_FALSE(platform::Resources::IsValidPath(bad)) << bad;
    }
    EXPECT_TRUE(platform::Resources::IsValidPath("Databases/CardTransitions/TransitionSettings"));
    platform::LogCapture log;
    EXPECT_EQ(platform::Instantiate("../templates/Seat"), nullptr);

    // Empties the cache of whatever was loaded earlier, so that the release count at the end can
    // be exactly 1.
    platform::Resources::ClearCache();
    {
        // The block limits how long the template is held. While this variable lives, nothing may
        // be released; once it goes out of scope the cache is the last holder, and the next call
        // frees the one asset.
        auto held = platform::ObjectTemplate::Load("templates/Seat");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(platform::ObjectTemplate::Load("templates/Seat"), held) << "cached";
        EXPECT_EQ(platform::Resources::UnloadUnusedAssets(), 0u);
    }
    EXPECT_EQ(platform::Resources::UnloadUnusedAssets(), 1u);
}

}  // namespace
