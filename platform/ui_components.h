#pragma once
// The UI toolkit's component types for object templates: RectTransform,
// Canvas, Image, Text, Button, Toggle, Slider, Dropdown, UiMask,
// UiParticleSystem and EventSystem. The host and every test that
// instantiates UI templates call this once, beside RegisterPlatformComponents.
namespace platform {

void RegisterUiComponents();

}  // namespace platform
