#pragma once

namespace hearts {

// Hands the developer menu's meta and services screens (ads, back end,
// souvenirs, goals, prize boxes, stores, popups) to the component registry.
void RegisterDebugServiceScreenComponents();

}  // namespace hearts
