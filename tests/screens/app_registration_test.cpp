// The host's registration knows every component the authored data names, so
// a scene or template never meets an unknown component type in the app or in
// the tests, which register through the same function.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/object_template.h"
#include "platform/io/json.h"
#include "screens/app_registration.h"

namespace hearts::test_support {
namespace {

// Gathers the component type names found in the .json files under the packaged data folder into
// one set, then looks each one up in the component registry once RegisterAppComponents has run.
// The set means that a type named in many files is checked once.
void CollectComponentTypes(const platform::json::Json& node, std::set<std::string>& types) {
    if (node.is_object()) {
        if (auto it = node.find("components"); it != node.end() && it->is_array()) {
            for (const auto& component : *it) {
                if (component.is_object() && component.contains("type") &&
                    component["type"].is_string()) {
                    types.insert(component["type"].get<std::string>());
                }
            }
        }
    }
    // Objects and arrays are both walked, so a components list nested at any depth is found; a
    // scalar ends the recursion.
    if (node.is_structured()) {
        for (const auto& child : node) {
            CollectComponentTypes(child, types);
        }
    }
}

TEST(AppRegistration, EveryComponentTheScenesAndTemplatesNameIsRegistered) {
    platform::EngineConfig config;
    config.fixedStep = true;
    config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
    platform::Engine engine(config);
    RegisterAppComponents();

    std::set<std::string> types;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(HEARTS_DEFAULT_DATA_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path());
        // With exceptions off, malformed text gives a discarded value instead of a throw, so the
        // assertion can name the file.
        const auto data = platform::json::Json::parse(in, nullptr, false);
        ASSERT_FALSE(data.is_discarded()) << entry.path();
        CollectComponentTypes(data, types);
    }
    // Guards against an empty pass: with no types collected, the loop below would check nothing
    // and still succeed.
    ASSERT_TRUE(types.contains("LobbyInfo")) << "the lobby scene is among the files read";
    for (const auto& type : types) {
        EXPECT_NE(platform::ComponentRegistry::Find(type), nullptr) << type;
    }
}

}  // namespace
}  // namespace hearts::test_support
