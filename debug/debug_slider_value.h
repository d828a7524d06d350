#pragma once
// Shows a debug slider's value beside it, with two decimals.
#include <string>

#include "platform/engine/component.h"

namespace platform {
class Slider;
class Text;
}  // namespace platform

namespace hearts {

class DebugSliderValue : public platform::Component {
public:
    static std::string Format(float value);

    // "slider", "text": refs.
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    platform::Slider* slider_ = nullptr;
    platform::Text* text_ = nullptr;
};

}  // namespace hearts
