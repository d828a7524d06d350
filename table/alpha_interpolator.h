#pragma once
// Fades a UI text by an authored curve over normalised time, restarting at
// each activation and hiding its object when the time is up.
//
// Authored fields: "duration", "opacityCurve", "text" (a reference).
#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"

namespace platform {
class Text;
}

namespace hearts {

class AlphaInterpolator : public platform::Component {
public:
    void SetOpacityCurve(platform::AnimationCurve curve) { opacityCurve_ = std::move(curve); }
    void SetDuration(float duration) { duration_ = duration; }
    void SetText(platform::Text* text) { text_ = text; }

    const platform::AnimationCurve& OpacityCurve() const { return opacityCurve_; }
    float Duration() const { return duration_; }
    float Elapsed() const { return elapsed_; }
    platform::Text* GetText() const { return text_; }

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

private:
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    platform::AnimationCurve opacityCurve_;
    // Normally a text of the same object or template.
    platform::Text* text_ = nullptr;
};

}  // namespace hearts
