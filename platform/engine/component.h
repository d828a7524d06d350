#pragma once
// Behaviour attached to a scene object. The engine calls, in this order:
//   Awake        once, when the object is first active (after template fields)
//   OnEnable     each time it becomes enabled and active
//   Start        once, before its first Update
//   FixedUpdate  per fixed step; Update per frame; LateUpdate after all updates
//   OnDisable    each time it stops being enabled and active
//   OnDestroy    once, at the end of the frame it was destroyed in
// plus OnApplicationPause(bool) and OnApplicationQuit() for every active one.
#include <string_view>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace platform {

class GameObject;
class Transform;
class FieldReader;
class Engine;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsBeingDestroyed() const { return destroying_; }

    // Routines run while the object is active; they stop with the owner.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    std::size_t RunningRoutineCount() const;

    // Reads authored fields from an object template. References to other
    // objects of the same template are resolved after every object exists.
    virtual void LoadFields(FieldReader&) {}

    // The registered type name (set by the registry for template components).
    std::string_view TypeName() const { return typeName_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate(float) {}
    virtual void Update(float) {}
    virtual void LateUpdate(float) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class ComponentRegistry;

    GameObject* gameObject_ = nullptr;
    std::string_view typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroying_ = false;
    // Cards are moved thousands of times a game and each move stops their
    // routines; one that never started any has nothing to look for.
    bool startedRoutine_ = false;
};

}  // namespace platform
