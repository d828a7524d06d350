/*
 * Scales a UI tree to the screen, lays it out, and draws or hit-tests it. Enabling a canvas puts
 * it in a shared list and hooks it into RenderLayers; the hook draws only while no enabled canvas
 * sits above, so a nested canvas is reached through its root's walk instead. Draw and RaycastAll
 * both work on a laid-out tree, flattened by CollectGraphics into parallel lists of graphics and
 * clips. Drawing reads them forwards and hit testing backwards, so what is painted last is hit
 * first.
 */
#include "platform/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_mask.h"

namespace platform {

namespace {

std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Counts up from 1 on each enable, so a canvas that is disabled and enabled again draws after its
// equals in sort order.
std::uint64_t NextEnableSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

std::optional<UiRect> Intersect(const std::optional<UiRect>& a, const UiRect& b) {
    if (!a) {
        return b;
    }
    UiRect r{glm::max(a->min, b.min), glm::min(a->max, b.max)};
    // Rectangles that lie apart leave max below min: spans 0 to 10 and 20 to 30 give min 20, max
    // 10. Raising max to 20 turns that into an empty rectangle.
    r.max = glm::max(r.max, r.min);
    return r;
}

// Lays out parents before their children, and passes through objects without a RectTransform to
// reach those below. The starting transform itself is left alone.
void LayoutTree(Transform& t) {
    for (Transform* child : t.Children()) {
        if (auto* r = child->GetGameObject().GetComponent<RectTransform>()) {
            r->ApplyLayout();
        }
        LayoutTree(*child);
    }
}

}  // namespace

void Canvas::SetSortingOrder(int order) {
    if (order == sortingOrder_) {
        return;
    }
    sortingOrder_ = order;
    // The order is handed over when the layer is added, so a live canvas registers again; a
    // disabled one picks it up in OnEnable.
    if (layer_.Connected()) {
        Register();
    }
}

float Canvas::ScaleFactor() const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize) {
        return constantScale_ > 0.0f ? constantScale_ : 1.0f;
    }
    const float w = static_cast<float>(std::max(1, Application::ScreenWidth()));
    const float h = static_cast<float>(std::max(1, Application::ScreenHeight()));
    if (referenceResolution_.x <= 0.0f || referenceResolution_.y <= 0.0f) {
        return 1.0f;
    }
    // Blending in log space keeps a match of 0.5 neutral between a screen
    // twice as wide and one twice as tall.
    const float logW = std::log2(w / referenceResolution_.x);
    const float logH = std::log2(h / referenceResolution_.y);
    const float m = std::clamp(match_, 0.0f, 1.0f);
    // A 1440 by 1280 screen against a 720 by 1280 reference gives logs 1 and 0: match 0 scales by
    // 2, match 1 by 1, and 0.5 by about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::Size() const {
    const glm::vec2 screen(std::max(1, Application::ScreenWidth()),
                           std::max(1, Application::ScreenHeight()));
    return screen / ScaleFactor();
}

// Disabled canvases above don't count, so switching one off can make those below it roots.
bool Canvas::IsRootCanvas() const {
    for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        if (const auto* c = t->GetGameObject().GetComponent<Canvas>();
            c != nullptr && c->Enabled()) {
            return false;
        }
    }
    return true;
}

RectTransform& Canvas::GetRectTransform() const {
    return RectTransform::Of(GetGameObject());
}

void Canvas::UpdateLayout() {
    // A nested canvas keeps its own transform and only lays out what lies below it.
    if (IsRootCanvas()) {
        Transform& t = GetTransform();
        const float s = ScaleFactor();
        const glm::vec2 screen(std::max(1, Application::ScreenWidth()),
                               std::max(1, Application::ScreenHeight()));
        t.SetLocalScale(glm::vec3(s, s, 1.0f));
        t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The root rectangle's pivot sits where it falls on the screen.
        const glm::vec2 pivot = GetRectTransform().Pivot();
        t.SetPosition(glm::vec3(screen * pivot, 0.0f));
    }
    LayoutTree(GetTransform());
    layoutFrame_ = Time::FrameCount();
    layoutScreen_ = glm::ivec2(Application::ScreenWidth(), Application::ScreenHeight());
}

// Walks depth first, an object before its children, which gives back-to-front order. The clip is
// passed by value, so a mask narrows its own object and descendants but not its siblings. Checking
// ActiveSelf is enough because the walk doesn't go below an inactive object.
void Canvas::CollectGraphics(GameObject& object, std::vector<Graphic*>& out,
                             std::vector<std::optional<UiRect>>& clipOf,
                             std::optional<UiRect> clip) {
    if (!object.ActiveSelf()) {
        return;
    }
    if (auto* mask = object.GetComponent<UiMask>(); mask != nullptr && mask->Enabled()) {
        clip = Intersect(clip, mask->GetRectTransform().ScreenRect());
    }
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->Enabled()) {
            out.push_back(g);
            clipOf.push_back(clip);
        }
    }
    for (Transform* child : object.GetTransform().Children()) {
        CollectGraphics(child->GetGameObject(), out, clipOf, clip);
    }
}

void Canvas::Draw(RenderDevice& device) {
    if (!IsActiveAndEnabled()) {
        return;
    }
    UpdateLayout();
    std::vector<Graphic*> graphics;
    std::vector<std::optional<UiRect>> clips;
    CollectGraphics(GetGameObject(), graphics, clips, std::nullopt);
    UiDrawContext context(device);
    std::optional<UiRect> currentClip;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        // Only a change of clip is passed on, including the change back to none when the walk
        // leaves a mask.
        if (clips[i] != currentClip) {
            context.SetClip(clips[i]);
            currentClip = clips[i];
        }
        graphics[i]->Draw(context);
    }
}

std::vector<Graphic*> Canvas::RaycastAll(glm::vec2 screenPoint) {
    std::vector<Graphic*> hits;
    if (!IsActiveAndEnabled()) {
        return hits;
    }
    // Several tests may ask in one frame (the game's touch handling asks the
    // pointer-over-UI test); one layout per frame and screen size serves them.
    const glm::ivec2 screen(Application::ScreenWidth(), Application::ScreenHeight());
    if (Time::FrameCount() != layoutFrame_ || screen != layoutScreen_) {
        UpdateLayout();
    }
    std::vector<Graphic*> graphics;
    std::vector<std::optional<UiRect>> clips;
    CollectGraphics(GetGameObject(), graphics, clips, std::nullopt);
    for (std::size_t i = graphics.size(); i-- > 0;) {
        Graphic* g = graphics[i];
        if (!g->RaycastTarget()) {
            continue;
        }
        if (clips[i] && !clips[i]->Contains(screenPoint)) {
            continue;
        }
        if (g->Raycast(screenPoint)) {
            hits.push_back(g);
        }
    }
    return hits;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : EnabledCanvases()) {
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) {
            out.push_back(c);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder_ != b->sortingOrder_) {
            return a->sortingOrder_ < b->sortingOrder_;
        }
        return a->enableSerial_ < b->enableSerial_;
    });
    return out;
}

void Canvas::Register() {
    layer_ = RenderLayers::Add(sortingOrder_, [this](RenderDevice& device) {
        // Tested at draw time, so reparenting or toggling a canvas above takes effect without
        // registering again.
        if (IsRootCanvas()) {
            Draw(device);
        }
    });
}

void Canvas::OnEnable() {
    enableSerial_ = NextEnableSerial();
    EnabledCanvases().push_back(this);
    Register();
    UpdateLayout();
}

void Canvas::OnDisable() {
    // The layer's callback captures a raw this, so it must be gone before the canvas is.
    layer_.Reset();
    std::erase(EnabledCanvases(), this);
}

void Canvas::LoadFields(FieldReader& reader) {
    reader.Field("sortingOrder", sortingOrder_);
    static constexpr std::array<std::pair<ScaleMode, std::string_view>, 2> kModes{{
        {ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"},
    }};
    ui_fields::Enum(reader, "scaleMode", kModes, scaleMode_);
    reader.Field("referenceResolution", referenceResolution_);
    reader.Field("matchWidthOrHeight", match_);
    reader.Field("scaleFactor", constantScale_);
}

}  // namespace platform
