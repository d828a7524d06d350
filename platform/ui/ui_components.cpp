/*
 * Binds the UI component types to the names that templates give in "type". Each string is part of
 * the data format, so changing one breaks templates that still use the old name.
 */
#include "platform/ui/ui_components.h"

#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_mask.h"
#include "platform/ui/ui_particles.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_toggle.h"

namespace platform {

// A type listed here becomes available to templates; one that is added only in code, such as the
// dropdown's row handler, needs no entry.
void RegisterUiComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Dropdown>("Dropdown");
    ComponentRegistry::Register<UiMask>("UiMask");
    ComponentRegistry::Register<UiParticleSystem>("UiParticleSystem");
    ComponentRegistry::Register<EventSystem>("EventSystem");
}

}  // namespace platform
