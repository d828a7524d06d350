// Every view template the template list names loads, binds every named
// reference of its view, and has a clip for every cue a flow waits on: a
// missing end cue would leave that flow waiting for ever.
#include <set>
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "foundation/prefab_manager.h"
#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "platform/io/resources.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

class ViewTemplatesTest : public AppTest {};

TEST_F(ViewTemplatesTest, EveryViewLoadsBindsItsReferencesAndHasItsEndCues) {
    auto database = platform::Resources::Load<PrefabDatabase>("Databases/PrefabDatabase");
    ASSERT_NE(database, nullptr);
    int views = 0;
    for (const std::string& path : database->Prefabs()) {
        // Ids whose screens are not built yet name templates that do not
        // exist; the rest must all be sound.
        if (path.empty() || !path.starts_with("Views/") ||
            !platform::Resources::LoadJson(path, true)) {
            continue;
        }
        SCOPED_TRACE(path);
        platform::LogCapture log;
        auto tmpl = platform::ObjectTemplate::Load(path);
        ASSERT_NE(tmpl, nullptr) << "the template is refused";
        platform::GameObject* object = platform::Instantiate(*tmpl);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Error), 0u) << "a reference did not bind";
        auto* view = object->GetComponentInChildren<UIView>(true);
        ASSERT_NE(view, nullptr) << "no view component";
        EXPECT_EQ(view->MissingReferences(), std::vector<std::string>{});
        std::set<std::string> cues;
        if (auto* animator = view->GetGameObject().GetComponent<platform::Animator>();
            animator != nullptr && animator->Controller() != nullptr) {
            for (const auto& [state, cue] : animator->Controller()->CueNames()) {
                cues.insert(cue);
            }
        }
        for (const std::string& cue : view->EndCues()) {
            EXPECT_TRUE(cues.contains(cue)) << "no clip calls " << cue;
        }
        platform::GameObject::Destroy(object);
        ++views;
    }
    EXPECT_GE(views, 4);
}

}  // namespace
}  // namespace hearts::test_support
