#pragma once

namespace hearts {

// Registers the card game's component types with the template registry.
void RegisterGameComponents();

}  // namespace hearts
