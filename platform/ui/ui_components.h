#pragma once
// The UI toolkit's component types for object templates: RectTransform,
// Canvas, Image, Text, Button, Toggle, Slider, Dropdown, UiMask,
// UiParticleSystem and EventSystem. The platform's umbrella
// library hands this to ComponentRegistry::AddComponentSet, and every Engine
// runs the sets when it is made, so hosts and tests need nothing.
//
// A view is a template whose root (or an ancestor it is instantiated under)
// holds a Canvas, with its view class as a component that names its
// controls by reference:
//   { "name": "PauseMenu",
//     "components": [
//       { "type": "Canvas", "fields": { "sortingOrder": 10, "scaleMode": "ScaleWithScreenSize",
//                                       "referenceResolution": [720, 1280] } },
//       { "type": "PauseMenuStateView", "fields": { "exitButton": { "$ref": "exit" } } } ],
//     "children": [
//       { "name": "Exit", "id": "exit", "components": [
//         { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//                                                "anchoredPosition": [0, 120],
//                                                "sizeDelta": [300, 90] } },
//         { "type": "Image", "fields": { "sprite": "UI/Buttons#exit" } },
//         { "type": "Button" } ] } ] }
// A scene that takes touches on its UI holds one object with an EventSystem.
// Put a view under its parent with RectTransform::SetParent(parent, false)
// or by instantiating it under the parent.
namespace platform {

void RegisterUiComponents();

}  // namespace platform
