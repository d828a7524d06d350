/*
 * Ties UI component types to the names that object templates use. It must run before a template
 * naming one of them is instantiated, and a renamed class must keep its string or existing
 * templates stop matching.
 */
#include "platform/ui_components.h"

#include "platform/object_template.h"
#include "platform/ui_button.h"
#include "platform/ui_canvas.h"
#include "platform/ui_event_system.h"
#include "platform/ui_image.h"
#include "platform/ui_mask.h"
#include "platform/ui_rect_transform.h"
#include "platform/ui_text.h"

namespace platform {

void RegisterUiComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<UiMask>("UiMask");
    ComponentRegistry::Register<EventSystem>("EventSystem");
}

}  // namespace platform
