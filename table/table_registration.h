#pragma once

namespace hearts {

// Registers the table's component types (and the rendering stand-ins and the
// scene announcement they build on) with the template registry.
void RegisterTableComponents();

}  // namespace hearts
