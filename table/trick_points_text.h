#pragma once
// One pooled "+N" text of the trick-points fly-out: what it shows, whose
// panel it flies to, and the settings of its last flight. Its object is
// inactive while idle; activating it starts both of its tweens.
//
// Authored fields: "text", "transformInterpolator", "alphaInterpolator"
// (references, normally to the text's own object).
#include "platform/engine/component.h"
#include "table/trick_points_animation.h"

namespace platform {
class Text;
}

namespace hearts {

class AlphaInterpolator;
class TransformInterpolator;

class TrickTakingPointsText : public platform::Component {
public:
    // Null before the first flight. Owned by the fly-out, which outlives
    // its pooled texts' flights.
    const TrickTakingPointsAnimation::AnimationSettings* Settings() const { return settings_; }
    void SetSettings(const TrickTakingPointsAnimation::AnimationSettings* settings) {
        settings_ = settings;
    }
    int Point() const { return point_; }
    void SetPoint(int point) { point_ = point; }
    int TargetPlayerID() const { return targetPlayerID_; }
    void SetTargetPlayerID(int seat) { targetPlayerID_ = seat; }

    platform::Text* GetText() const { return text_; }
    TransformInterpolator* GetTransformInterpolator() const { return transformInterpolator_; }
    AlphaInterpolator* GetAlphaInterpolator() const { return alphaInterpolator_; }
    // For texts put together in code.
    void SetParts(platform::Text* text, TransformInterpolator* transformInterpolator,
                  AlphaInterpolator* alphaInterpolator);

    void LoadFields(platform::FieldReader& reader) override;

private:
    const TrickTakingPointsAnimation::AnimationSettings* settings_ = nullptr;
    int point_ = 0;
    int targetPlayerID_ = -1;
    platform::Text* text_ = nullptr;
    TransformInterpolator* transformInterpolator_ = nullptr;
    AlphaInterpolator* alphaInterpolator_ = nullptr;
};

}  // namespace hearts
