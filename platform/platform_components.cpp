// Hands the UI toolkit's components to the engine's registry before any
// engine is made; the engine itself cannot name the UI room.
#include "platform/engine/object_template.h"
#include "platform/ui/ui_components.h"

namespace {

const bool kUiComponentsHandedIn = [] {
    platform::ComponentRegistry::AddComponentSet(&platform::RegisterUiComponents);
    return true;
}();

}  // namespace
