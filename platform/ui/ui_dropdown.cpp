/*
 * Keeps a list of options with one chosen, and builds the pop-up list from ordinary UI objects
 * each time it opens. Show puts a full-screen blocker and then the list under the root canvas. The
 * blocker and the rows carry a DropdownListHandler, which turns a click into Hide or
 * ChooseFromList. A choice then goes through SetValue, which clamps it, refreshes the caption and
 * notifies listeners if the value changed.
 */
#include "platform/ui/ui_dropdown.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"

namespace platform {

namespace {

// A row of the open list, or the full-screen catcher behind it.
class DropdownListHandler : public Component, public PointerHandler {
public:
    // A row carries its option's index; -1 marks the blocker.
    DropdownListHandler(Dropdown* owner, int index) : owner_(owner), index_(index) {}

    void OnPointerClick(const PointerEventData&) override {
        // The list hangs under the root canvas, not the dropdown, so a click could arrive after
        // its owner is gone.
        if (Dropdown* d = owner_.Get()) {
            if (index_ >= 0) {
                d->ChooseFromList(index_);
            } else {
                d->Hide();
            }
        }
    }

private:
    WeakRef<Dropdown> owner_;
    int index_;
};

// Anchors on opposite corners with a zero size delta make the rectangle match its parent's.
RectTransform& Stretch(GameObject& g) {
    RectTransform& r = RectTransform::Of(g);
    r.SetAnchorMin(glm::vec2(0.0f));
    r.SetAnchorMax(glm::vec2(1.0f));
    r.SetSizeDelta(glm::vec2(0.0f));
    r.SetAnchoredPosition(glm::vec2(0.0f));
    return r;
}

}  // namespace

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) {
        options_.push_back(OptionData{t, nullptr});
    }
    RefreshShownValue();
}

void Dropdown::AddOptionData(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::SetValue(int value) {
    const int before = value_;
    SetValueWithoutNotify(value);
    // Compared after clamping: with three options and 2 chosen, SetValue(9) lands on 2 again and
    // notifies nobody.
    if (value_ != before) {
        onValueChanged_.Invoke(value_);
    }
}

void Dropdown::SetValueWithoutNotify(int value) {
    // With three options, 5 becomes 2 and -1 becomes 0. An empty list also gives 0: the inner max
    // keeps the upper bound from falling to -1, below the lower one, which std::clamp doesn't
    // allow.
    value_ = std::clamp(value, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // Value 0 with no options has nothing to point at, so the caption is blanked.
    const OptionData* option =
        value_ >= 0 && value_ < static_cast<int>(options_.size()) ? &options_[value_] : nullptr;
    if (captionText_ != nullptr) {
        captionText_->SetText(option != nullptr ? option->text : std::string());
    }
    if (captionImage_ != nullptr) {
        captionImage_->SetSprite(option != nullptr ? option->image : nullptr);
    }
}

void Dropdown::SetCaptionText(Text* text) {
    captionText_ = text;
    RefreshShownValue();
}

void Dropdown::Show() {
    if (IsExpanded() || !AcceptsPointer()) {
        return;
    }
    Canvas* canvas = RectTransform::Of(GetGameObject()).RootCanvas();
    if (canvas == nullptr) {
        return;
    }
    Transform& root = canvas->GetTransform();

    // Behind the list, over everything else: a click there closes the list.
    GameObject& blocker = GameObject::Create("Blocker", &root);
    Stretch(blocker);
    auto& catcher = blocker.AddComponent<Image>();
    // Unseen, but the Image gives ray casts something to hit.
    catcher.SetColor(glm::vec4(0.0f));
    blocker.AddComponent<DropdownListHandler>(this, -1);
    blocker_ = &blocker;

    GameObject& list = GameObject::Create("Dropdown List", &root);
    RectTransform& listRect = RectTransform::Of(list);
    const float height = itemHeight_ * static_cast<float>(options_.size());
    if (template_ != nullptr) {
        // Where the template is, however it is anchored.
        const UiRect screen = template_->ScreenRect();
        // ScreenRect is in pixels and size deltas are in canvas units: 300 pixels at a factor of 2
        // is 150 units. The floor avoids dividing by zero.
        const float scale = std::max(canvas->ScaleFactor(), 1e-3f);
        listRect.SetPivot(glm::vec2(0.0f, 1.0f));
        listRect.SetSizeDelta(glm::vec2(screen.Width() / scale, height));
        // The pivot is the top-left corner, so the list starts at the template's top edge and
        // grows down.
        list.GetTransform().SetPosition(glm::vec3(screen.min.x, screen.max.y, 0.0f));
        if (auto* look = template_->GetGameObject().GetComponent<Image>()) {
            auto& panel = list.AddComponent<Image>();
            panel.SetSprite(look->GetSprite());
            panel.SetColor(look->Color());
        }
    } else {
        const UiRect own = RectTransform::Of(GetGameObject()).ScreenRect();
        const float scale = std::max(canvas->ScaleFactor(), 1e-3f);
        listRect.SetPivot(glm::vec2(0.0f, 1.0f));
        listRect.SetSizeDelta(glm::vec2(own.Width() / scale, height));
        // Without a template the list hangs from the dropdown's own bottom edge.
        list.GetTransform().SetPosition(glm::vec3(own.min.x, own.min.y, 0.0f));
        list.AddComponent<Image>().SetColor(glm::vec4(0.15f, 0.15f, 0.15f, 0.95f));
    }
    listRect.ApplyLayout();
    list_ = &list;

    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        GameObject& row = GameObject::Create("Item " + std::to_string(i) + ": " + options_[i].text,
                                             &list.GetTransform());
        RectTransform& r = RectTransform::Of(row);
        r.SetAnchorMin(glm::vec2(0.0f, 1.0f));
        r.SetAnchorMax(glm::vec2(1.0f, 1.0f));
        r.SetPivot(glm::vec2(0.5f, 1.0f));
        r.SetSizeDelta(glm::vec2(0.0f, itemHeight_));
        // Rows hang from the list's top edge: at a height of 40, row 2 sits at -80.
        r.SetAnchoredPosition(glm::vec2(0.0f, -itemHeight_ * static_cast<float>(i)));
        auto& background = row.AddComponent<Image>();
        // The chosen option stands out.
        background.SetColor(i == value_ ? glm::vec4(1.0f, 1.0f, 1.0f, 0.25f) : glm::vec4(0.0f));
        row.AddComponent<DropdownListHandler>(this, i);

        GameObject& label = GameObject::Create("Item Label", &row.GetTransform());
        RectTransform& lr = Stretch(label);
        lr.SetSizeDelta(glm::vec2(-20.0f, 0.0f));
        auto& text = label.AddComponent<Text>();
        // Lets a click on the words reach the row behind, which holds the handler.
        text.SetRaycastTarget(false);
        text.SetText(options_[i].text);
        text.SetAlignment(TextAnchor::MiddleLeft);
        // A caption lends font, size and colour but not alignment, which then stays middle left.
        if (itemText_ != nullptr) {
            text.SetFont(itemText_->GetFont());
            text.SetFontSize(itemText_->FontSize());
            text.SetColor(itemText_->Color());
            text.SetAlignment(itemText_->Alignment());
        } else if (captionText_ != nullptr) {
            text.SetFont(captionText_->GetFont());
            text.SetFontSize(captionText_->FontSize());
            text.SetColor(captionText_->Color());
        }
    }
}

void Dropdown::Hide() {
    if (GameObject* list = list_.Get()) {
        GameObject::Destroy(list);
    }
    if (GameObject* blocker = blocker_.Get()) {
        GameObject::Destroy(blocker);
    }
    list_.Reset();
    blocker_.Reset();
}

std::vector<RectTransform*> Dropdown::ListItems() const {
    std::vector<RectTransform*> out;
    if (GameObject* list = list_.Get()) {
        for (Transform* child : list->GetTransform().Children()) {
            out.push_back(&RectTransform::Of(child->GetGameObject()));
        }
    }
    return out;
}

void Dropdown::ChooseFromList(int index) {
    // Closing first means listeners to the new value run with the list already dismissed.
    Hide();
    SetValue(index);
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (AcceptsPointer()) {
        Show();
    }
}

void Dropdown::Awake() {
    Selectable::Awake();
    if (template_ != nullptr) {
        // The template only lends its place and look to Show, so it is kept hidden.
        template_->GetGameObject().SetActive(false);
    }
    // LoadFields stores the value as read; this brings it into range without telling listeners.
    SetValueWithoutNotify(value_);
}

void Dropdown::OnDisable() {
    // The list isn't a child of the dropdown, so it wouldn't go away with it.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::LoadFields(FieldReader& reader) {
    Selectable::LoadFields(reader);
    std::vector<std::string> texts;
    if (reader.Field("options", texts)) {
        options_.clear();
        for (auto& t : texts) {
            options_.push_back(OptionData{std::move(t), nullptr});
        }
    }
    reader.Field("value", value_);
    reader.Ref("captionText", captionText_);
    reader.Ref("captionImage", captionImage_);
    reader.Ref("template", template_);
    reader.Ref("itemText", itemText_);
    reader.Field("itemHeight", itemHeight_);
}

}  // namespace platform
