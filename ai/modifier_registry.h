#pragma once
// Makes the scorer classes known to the JSON layer by name, so that the AI
// tuning record can create them from their "$type". Call once at start-up,
// before the tuning record is read; calling again adds nothing.

namespace hearts {

void RegisterStrategyModifiers();

}  // namespace hearts
