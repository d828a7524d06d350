/*
 * Ties each component type to the string under which the registry knows it. The calls only fill
 * the registry and create no components, so they must run before a template that uses these names
 * is loaded.
 */
#include "table/table_registration.h"

#include "foundation/scene_info.h"
#include "platform/engine/object_template.h"
#include "platform/engine/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "table/alpha_interpolator.h"
#include "table/billboard_rotator.h"
#include "table/card_animation.h"
#include "table/card_atlas_setter.h"
#include "table/card_container.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"
#include "table/local_hand.h"
#include "table/swipe_input_handler.h"
#include "table/touch_input_manager.h"
#include "table/touch_input_object.h"
#include "table/transform_interpolator.h"
#include "table/trick_points_animation.h"
#include "table/trick_points_text.h"

namespace hearts {

void RegisterTableComponents() {
    using platform::ComponentRegistry;
    // The engine's own types that the card template and the table scene use;
    // registering a name twice is a no-op.
    ComponentRegistry::Register<platform::BoxCollider>("BoxCollider");
    // TouchInputManager's "raycastCamera" field refers to a component of this type.
    ComponentRegistry::Register<platform::Camera>("Camera");
    ComponentRegistry::Register<platform::MeshFilter>("MeshFilter");
    ComponentRegistry::Register<platform::MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<platform::SpriteRenderer>("SpriteRenderer");
    // Not an engine type: it comes from the foundation headers.
    ComponentRegistry::Register<SceneInfo>("SceneInfo");
    ComponentRegistry::Register<CardContainer>("CardContainer");
    ComponentRegistry::Register<GoldenHandContainer>("GoldenHandContainer");
    ComponentRegistry::Register<CardAnimation>("CardAnimation");
    // Its "inputCollider" field refers to a BoxCollider, which is why that type is registered too.
    ComponentRegistry::Register<TouchInputObject>("TouchInputObject");
    // The two atlas setters share one header but are separate types, so each needs a name of its
    // own.
    ComponentRegistry::Register<MeshRendererAtlasSetter>("MeshRendererAtlasSetter");
    ComponentRegistry::Register<SkinnedMeshRendererAtlasSetter>("SkinnedMeshRendererAtlasSetter");
    ComponentRegistry::Register<LevelInfo>("LevelInfo");
    ComponentRegistry::Register<LocalHand>("LocalHand");
    // The touch manager and the swipe handler each read the first touch for themselves, so either
    // can be used without the other.
    ComponentRegistry::Register<TouchInputManager>("TouchInputManager");
    ComponentRegistry::Register<SwipeInputHandler>("SwipeInputHandler");
    ComponentRegistry::Register<TransformInterpolator>("TransformInterpolator");
    ComponentRegistry::Register<BillboardRotator>("BillboardRotator");
    ComponentRegistry::Register<AlphaInterpolator>("AlphaInterpolator");
    // These last two names are longer than those of their headers, trick_points_text.h and
    // trick_points_animation.h; search by type name to find them.
    ComponentRegistry::Register<TrickTakingPointsText>("TrickTakingPointsText");
    ComponentRegistry::Register<TrickTakingPointsAnimation>("TrickTakingPointsAnimation");
}

}  // namespace hearts
