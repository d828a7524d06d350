#pragma once

namespace hearts {

// Registers the AI's component types with the template registry, and the
// scorer classes with the JSON layer so the tuning record can be read.
void RegisterAIComponents();

}  // namespace hearts
