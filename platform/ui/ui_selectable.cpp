/*
 * Keeps a control's interactable and pressed flags and shows them on a target graphic, by tint or
 * by swapped sprite. Setters, pointer handlers and lifecycle callbacks change their fields and
 * then call ApplyState, which works out the look from the current fields. LoadFields only fills
 * fields, so what it reads shows at the next ApplyState.
 */
#include "platform/ui/ui_selectable.h"

#include "platform/engine/game_object.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_image.h"

namespace platform {

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable_) {
        // Forgets a press in progress, so making the control interactable again does not bring
        // back the pressed look.
        pressed_ = false;
    }
    ApplyState();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (graphic == targetGraphic_) {
        return;
    }
    if (targetGraphic_ != nullptr && transition_ == Transition::ColorTint) {
        // Puts the old graphic back to a white tint, since later ApplyState calls no longer reach
        // it.
        targetGraphic_->SetTint(glm::vec4(1.0f));
    }
    targetGraphic_ = graphic;
    // The remembered sprite came from the old graphic; keeping the flag could put that picture on
    // the new one.
    normalSpriteKnown_ = false;
    ApplyState();
}

void Selectable::SetTransition(Transition t) {
    transition_ = t;
    ApplyState();
}

void Selectable::SetNormalColor(const glm::vec4& c) {
    normalColor_ = c;
    ApplyState();
}

void Selectable::SetPressedColor(const glm::vec4& c) {
    pressedColor_ = c;
    ApplyState();
}

void Selectable::SetDisabledColor(const glm::vec4& c) {
    disabledColor_ = c;
    ApplyState();
}

void Selectable::SetPressedSprite(std::shared_ptr<const Sprite> s) {
    pressedSprite_ = std::move(s);
    ApplyState();
}

void Selectable::SetDisabledSprite(std::shared_ptr<const Sprite> s) {
    disabledSprite_ = std::move(s);
    ApplyState();
}

bool Selectable::AcceptsPointer() const {
    return interactable_ && IsActiveAndEnabled();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    pressed_ = true;
    ApplyState();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyState();
}

void Selectable::Awake() {
    // A target set earlier wins; the graphic on the same object is only the fallback.
    if (targetGraphic_ == nullptr) {
        targetGraphic_ = GetGameObject().GetComponent<Graphic>();
    }
    ApplyState();
}

void Selectable::OnEnable() {
    ApplyState();
}

void Selectable::OnDisable() {
    pressed_ = false;
    ApplyState();
}

void Selectable::ApplyState() {
    Graphic* target = targetGraphic_;
    if (target == nullptr || target->IsBeingDestroyed()) {
        return;
    }
    const bool disabled = !interactable_;
    // Disabled takes precedence over pressed, for tint and sprite alike.
    const bool pressed = pressed_ && !disabled;
    switch (transition_) {
        case Transition::None:
            break;
        case Transition::ColorTint:
            target->SetTint(disabled ? disabledColor_ : pressed ? pressedColor_ : normalColor_);
            break;
        case Transition::SpriteSwap: {
            auto* image = dynamic_cast<Image*>(target);
            if (image == nullptr) {
                break;
            }
            const auto& stateSprite = disabled  ? disabledSprite_
                                      : pressed ? pressedSprite_
                                                : normalSprite_;
            const bool normal = !disabled && !pressed;
            if (normal) {
                // The flag is set while normalSprite_ holds a picture to restore. Showing A, a
                // press saves A and shows the pressed sprite; release puts A back and clears the
                // flag. If a view then sets B, the next press saves B.
                if (normalSpriteKnown_) {
                    image->SetSprite(normalSprite_);
                    normalSpriteKnown_ = false;
                }
            } else if (stateSprite) {
                // The sprite shown now is the normal one (views change it,
                // e.g. an on/off picture), so it is what comes back.
                if (!normalSpriteKnown_) {
                    normalSprite_ = image->GetSprite();
                    normalSpriteKnown_ = true;
                }
                image->SetSprite(stateSprite);
            }
            break;
        }
    }
}

void Selectable::LoadFields(FieldReader& reader) {
    reader.Field("interactable", interactable_);
    reader.Ref("targetGraphic", targetGraphic_);
    static constexpr std::array<std::pair<Transition, std::string_view>, 3> kTransitions{{
        {Transition::None, "None"},
        {Transition::ColorTint, "ColorTint"},
        {Transition::SpriteSwap, "SpriteSwap"},
    }};
    ui_fields::Enum(reader, "transition", kTransitions, transition_);
    ui_fields::Color(reader, "normalColor", normalColor_);
    ui_fields::Color(reader, "pressedColor", pressedColor_);
    ui_fields::Color(reader, "disabledColor", disabledColor_);
    ui_fields::SpritePath(reader, "pressedSprite", pressedSprite_);
    ui_fields::SpritePath(reader, "disabledSprite", disabledSprite_);
}

}  // namespace platform
