#pragma once

namespace hearts {

// Registers the screens, the screen machines, the start-up's managers and
// the stand-ins of the meta layer's screens with the template registry.
void RegisterScreenComponents();
// Called by RegisterScreenComponents.
void RegisterBoardScreenComponents();

}  // namespace hearts
