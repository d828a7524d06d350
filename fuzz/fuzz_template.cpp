// Object templates: checked on load, then instantiated into a headless
// engine and destroyed again.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "fuzz_support.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/io/json.h"

namespace {

// Built on the first call and kept until the process ends, so all inputs share one engine and any
// state an earlier input left in it.
platform::Engine& FuzzEngine() {
    static std::unique_ptr<platform::Engine> engine = [] {
        platform::EngineConfig config;
        config.fixedStep = true;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        return std::make_unique<platform::Engine>(config);
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hearts::fuzz::InitOnce();
    auto& engine = FuzzEngine();
    platform::json::Json root;
    try {
        root = platform::json::Parse(hearts::fuzz::AsText(data, size));
    } catch (const std::exception&) {
        // Only a parse failure is swallowed; an exception from loading, instantiating or stepping
        // below escapes and stops the fuzzer as a finding.
        return 0;
    }
    const auto tmpl = platform::ObjectTemplate::LoadAsset(root, "fuzz");
    if (!tmpl) {
        return 0;
    }
    if (platform::GameObject* object = platform::Instantiate(*tmpl)) {
        platform::GameObject::Destroy(object);
    }
    // Steps once per loaded template, even when Instantiate gave null, and after the destroy
    // request.
    engine.Step();
    return 0;
}
