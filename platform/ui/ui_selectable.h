#pragma once
// The base of controls: interactable, and how the target graphic looks when
// normal, pressed or disabled (a colour tint over its colour, or another
// sprite).
#include <memory>

#include <glm/glm.hpp>

#include "platform/engine/component.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_sprite.h"

namespace platform {

class Graphic;

class Selectable : public Component, public PointerHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    bool IsPressed() const { return pressed_; }

    Graphic* TargetGraphic() const { return targetGraphic_; }
    void SetTargetGraphic(Graphic* graphic);

    Transition GetTransition() const { return transition_; }
    void SetTransition(Transition t);
    const glm::vec4& NormalColor() const { return normalColor_; }
    void SetNormalColor(const glm::vec4& c);
    const glm::vec4& PressedColor() const { return pressedColor_; }
    void SetPressedColor(const glm::vec4& c);
    const glm::vec4& DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(const glm::vec4& c);
    // SpriteSwap: the target must be an Image; its own sprite shows when
    // normal (or when the state's sprite is unset).
    void SetPressedSprite(std::shared_ptr<const Sprite> s);
    void SetDisabledSprite(std::shared_ptr<const Sprite> s);

    bool AcceptsPointer() const override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

    // "interactable", "targetGraphic": ref, "transition": "None" |
    // "ColorTint" | "SpriteSwap", "normalColor", "pressedColor",
    // "disabledColor", "pressedSprite", "disabledSprite".
    void LoadFields(FieldReader& reader) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Applies the look of the current state to the target graphic.
    void ApplyState();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    Graphic* targetGraphic_ = nullptr;
    Transition transition_ = Transition::ColorTint;
    glm::vec4 normalColor_{1.0f};
    glm::vec4 pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    std::shared_ptr<const Sprite> normalSprite_;
    std::shared_ptr<const Sprite> pressedSprite_;
    std::shared_ptr<const Sprite> disabledSprite_;
    bool normalSpriteKnown_ = false;
};

}  // namespace platform
