#pragma once

namespace hearts {

// Everything the app's scenes, templates and saved games name: components,
// game commands and flow steps. The desktop host calls it once at start, and
// so does every test that loads the app's scenes, so neither can miss a
// component the other knows.
void RegisterAppComponents();

}  // namespace hearts
