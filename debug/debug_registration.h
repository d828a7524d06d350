#pragma once

namespace hearts {

// The developer menu's machine, menu, screens and way in.
void RegisterDebugComponents();

}  // namespace hearts
