#pragma once
// A choice among text options. The caption shows the chosen option; a click
// opens the list over everything else on the root canvas (the authored
// template gives its place, size and look), a click on an option chooses it
// and closes the list, a click beside it closes it unchanged.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/object.h"
#include "platform/ui/ui_selectable.h"

namespace platform {

class GameObject;
class Image;
class RectTransform;
class Text;

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<const Sprite> image;
    };

    const std::vector<OptionData>& Options() const { return options_; }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptionData(const std::vector<OptionData>& options);

    int Value() const { return value_; }
    // Clamped to the options; the listeners are called when it changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    Event<int>& OnValueChanged() { return onValueChanged_; }
    // Writes the chosen option into the caption.
    void RefreshShownValue();

    Text* CaptionText() const { return captionText_; }
    void SetCaptionText(Text* text);
    Image* CaptionImage() const { return captionImage_; }
    void SetCaptionImage(Image* image) { captionImage_ = image; }
    // The inactive list panel whose rectangle the open list takes.
    RectTransform* Template() const { return template_; }
    void SetTemplate(RectTransform* t) { template_ = t; }
    // A text whose font, size, colour and alignment the option rows copy.
    Text* ItemText() const { return itemText_; }
    void SetItemText(Text* text) { itemText_ = text; }
    float ItemHeight() const { return itemHeight_; }
    void SetItemHeight(float h) { itemHeight_ = h; }

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    // The rows of the open list, in option order (for tests and tools).
    std::vector<RectTransform*> ListItems() const;

    void OnPointerClick(const PointerEventData&) override;

    // Selectable's fields, and "options": [texts], "value", "captionText",
    // "captionImage", "template", "itemText": refs, "itemHeight".
    void LoadFields(FieldReader& reader) override;

    // Called by the open list.
    void ChooseFromList(int index);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    std::vector<OptionData> options_;
    int value_ = 0;
    Text* captionText_ = nullptr;
    Image* captionImage_ = nullptr;
    RectTransform* template_ = nullptr;
    Text* itemText_ = nullptr;
    float itemHeight_ = 40.0f;
    Event<int> onValueChanged_;
    WeakRef<GameObject> list_;
    WeakRef<GameObject> blocker_;
};

}  // namespace platform
