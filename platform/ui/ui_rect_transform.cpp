/*
 * Computes UI rectangles from anchors, pivot and size delta, and keeps the anchored position and
 * the transform's local position in step. Two private methods do the syncing: PullFromTransform
 * takes over a position written from outside, and PushToTransform writes the local position and
 * remembers what it wrote. Setters pull, change a value, then push; in the other order, an outside
 * write would be lost. Sizes are not stored but worked out on request up the chain of parents,
 * ending at the root canvas or at an element with no UI ancestor.
 */
#include "platform/ui/ui_rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_canvas.h"

namespace platform {

namespace {

// The rectangle that children of this transform are laid out in: its own
// rect transform's, or, for a plain object between UI objects, that of the
// nearest UI ancestor (a plain object stretches over its parent).
const RectTransform* LayoutParentOf(const Transform& t) {
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
        if (const auto* r = p->GetGameObject().GetComponent<RectTransform>()) {
            return r;
        }
    }
    return nullptr;
}

// A canvas nested inside another doesn't count here, so its object is sized and placed by its
// anchors like other elements.
const Canvas* RootCanvasOn(const GameObject& g) {
    const Canvas* c = g.GetComponent<Canvas>();
    return c != nullptr && c->IsRootCanvas() ? c : nullptr;
}

}  // namespace

// This can change the object: one without a rect transform gains one with default anchors and
// size.
RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* r = object.GetComponent<RectTransform>()) {
        return *r;
    }
    return object.AddComponent<RectTransform>();
}

void RectTransform::SetAnchorMin(const glm::vec2& v) {
    // Must come before the anchor changes: after a re-parenting, the pull measures the position
    // against the current anchors. The anchored position itself is kept, so the element moves with
    // its anchors.
    PullFromTransform();
    anchorMin_ = v;
    PushToTransform();
}

void RectTransform::SetAnchorMax(const glm::vec2& v) {
    PullFromTransform();
    anchorMax_ = v;
    PushToTransform();
}

void RectTransform::SetPivot(const glm::vec2& v) {
    PullFromTransform();
    pivot_ = v;
    PushToTransform();
}

glm::vec2 RectTransform::AnchoredPosition() const {
    PullFromTransform();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const glm::vec2& v) {
    PullFromTransform();
    anchoredPosition_ = v;
    PushToTransform();
}

void RectTransform::SetSizeDelta(const glm::vec2& v) {
    PullFromTransform();
    sizeDelta_ = v;
    PushToTransform();
}

// Solves Rect's formula for the size delta. Under an 800 wide parent with anchors 0 and 1, a size
// of 300 needs a delta of -500. Without a UI ancestor the delta is the size itself. The other axis
// keeps its delta.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    glm::vec2 parentSize{0.0f};
    if (const RectTransform* parent = LayoutParentOf(GetTransform())) {
        parentSize = parent->Size();
    }
    glm::vec2 delta = sizeDelta_;
    delta[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

glm::vec3 RectTransform::LocalScale() const {
    return GetTransform().LocalScale();
}

void RectTransform::SetLocalScale(const glm::vec3& s) {
    GetTransform().SetLocalScale(s);
}

UiRect RectTransform::Rect() const {
    glm::vec2 size = sizeDelta_;
    // A root canvas takes its size from the canvas, so its anchors and size delta have no say.
    if (const Canvas* canvas = RootCanvasOn(GetGameObject())) {
        size = canvas->Size();
    } else if (const RectTransform* parent = LayoutParentOf(GetTransform())) {
        size += parent->Size() * (anchorMax_ - anchorMin_);
    }
    UiRect r;
    // The pivot is the origin of this space: a 100x50 element with pivot (0.5, 0) runs from (-50,
    // 0) to (50, 50).
    r.min = -pivot_ * size;
    r.max = r.min + size;
    return r;
}

// Uses the transform as it stands, so after a parent's rectangle has changed the corners are right
// only once ApplyLayout has run.
std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    const UiRect r = Rect();
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

UiRect RectTransform::ScreenRect() const {
    const auto corners = WorldCorners();
    // Starts from a real corner, not from zero, which would stretch the bounds to the screen's
    // origin.
    UiRect out{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const auto& c : corners) {
        out.min = glm::min(out.min, glm::vec2(c));
        out.max = glm::max(out.max, glm::vec2(c));
    }
    return out;
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& local) const {
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    // The element lies in its own z = 0 plane; solve the 2D part.
    const glm::mat2 m2{glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = glm::determinant(m2);
    // With no usable inverse, local is left untouched and must not be read.
    if (std::abs(det) < 1e-12f) {
        return false;
    }
    local = glm::inverse(m2) * (screenPoint - glm::vec2(m[3]));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    glm::vec2 local;
    // The short circuit matters, as local has no value when the conversion fails. Points on the
    // edge count as inside.
    return ScreenPointToLocalPoint(screenPoint, local) && Rect().Contains(local);
}

// Looks at the direct parent only, so a plain object in between gives null even where layout would
// use an ancestor further up.
RectTransform* RectTransform::ParentRect() const {
    const Transform* p = GetTransform().Parent();
    return p != nullptr ? p->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

void RectTransform::SetParent(RectTransform* parent, bool worldPositionStays) {
    Transform* target = parent != nullptr ? &parent->GetTransform() : nullptr;
    // Takes over an outside write while the old parent is still in place; after the move it could
    // no longer be measured against the old anchors.
    PullFromTransform();
    if (!worldPositionStays) {
        GetTransform().SetParent(target, false);
        PushToTransform();
        return;
    }
    if (!writtenInLayout_) {
        // Nothing to keep outside any UI: the world position means nothing.
        GetTransform().SetParent(target, true);
        PushToTransform();
        return;
    }
    const glm::vec2 oldSize = Size();
    GetTransform().SetParent(target, true);
    // Keep the size too, whatever the new parent's rectangle.
    sizeDelta_ += oldSize - Size();
    // The transform has kept the world position, so its new local position is converted into an
    // anchored one. Without this, the push would move the element back to its old offset from the
    // new anchors.
    anchoredPosition_ = glm::vec2(GetTransform().LocalPosition()) - AnchorReference();
    PushToTransform();
}

int RectTransform::GetSiblingIndex() const {
    return GetTransform().GetSiblingIndex();
}

void RectTransform::SetSiblingIndex(int index) {
    GetTransform().SetSiblingIndex(index);
}

void RectTransform::SetAsFirstSibling() {
    GetTransform().SetAsFirstSibling();
}

void RectTransform::SetAsLastSibling() {
    GetTransform().SetAsLastSibling();
}

// The search starts at the element itself and goes on to the top, so the outermost enabled canvas
// wins over nested ones. Disabled canvases are passed over.
Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        if (auto* c = t->GetGameObject().GetComponent<Canvas>(); c != nullptr && c->Enabled()) {
            found = c;
        }
    }
    return found;
}

glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = LayoutParentOf(GetTransform());
    if (parent == nullptr) {
        return glm::vec2(0.0f);
    }
    const UiRect pr = parent->Rect();
    const glm::vec2 lo = pr.min + anchorMin_ * pr.Size();
    const glm::vec2 hi = pr.min + anchorMax_ * pr.Size();
    return lo + (hi - lo) * pivot_;
}

// Const because plain reads call it too; what it updates is mutable. Before the first push there
// is nothing to compare with, so the loaded anchored position stands.
void RectTransform::PullFromTransform() const {
    if (!written_) {
        return;
    }
    const Transform& t = GetTransform();
    const glm::vec2 local(t.LocalPosition());
    if (t.Parent() != writtenParent_) {
        // Re-parented through the plain transform: it kept its world pose,
        // unless it comes from outside any UI (a view instantiated at the
        // origin and then put under its canvas), where the world position
        // means nothing and the authored anchored position counts.
        if (!writtenInLayout_) {
            PushToTransform();
            return;
        }
        anchoredPosition_ = local - AnchorReference();
        writtenParent_ = t.Parent();
        writtenReference_ = AnchorReference();
        writtenLocal_ = local;
    } else if (local != writtenLocal_) {
        // Uses the reference of the last push, not the current one, since the parent may have been
        // resized meanwhile. If the reference was -400 and a tween wrote -390, the offset is 10,
        // and the next push applies that 10 to the new reference.
        anchoredPosition_ = local - writtenReference_;
        writtenLocal_ = local;
    }
}

void RectTransform::PushToTransform() const {
    // Leaves written_ as it is, so a root canvas that has not been pushed before is ignored by the
    // pull as well.
    if (RootCanvasOn(GetGameObject()) != nullptr) {
        return;  // the canvas places its own root
    }
    Transform& t = GetTransform();
    const glm::vec2 reference = AnchorReference();
    // Only x and y belong to the layout; z is kept as found.
    glm::vec3 local = t.LocalPosition();
    local.x = reference.x + anchoredPosition_.x;
    local.y = reference.y + anchoredPosition_.y;
    t.SetLocalPosition(local);
    // These records let the next pull tell an outside write or a new parent from this one, so they
    // must be updated with each write. The parent pointer is only compared, not followed.
    writtenLocal_ = glm::vec2(local);
    writtenReference_ = reference;
    writtenParent_ = t.Parent();
    writtenInLayout_ = LayoutParentOf(t) != nullptr;
    written_ = true;
}

void RectTransform::ApplyLayout() {
    // Pulling first lets a position set by a tween or animator survive the layout instead of being
    // overwritten.
    PullFromTransform();
    PushToTransform();
}

void RectTransform::Awake() {
    ApplyLayout();
}

// Changes only the members. The object moves at the next push, such as the one Awake makes through
// ApplyLayout.
void RectTransform::LoadFields(FieldReader& reader) {
    reader.Field("anchorMin", anchorMin_);
    reader.Field("anchorMax", anchorMax_);
    reader.Field("pivot", pivot_);
    reader.Field("anchoredPosition", anchoredPosition_);
    reader.Field("sizeDelta", sizeDelta_);
}

glm::vec3 WorldToUiPosition(const Camera& camera, const glm::vec3& world) {
    const glm::vec3 screen = camera.WorldToScreenPoint(world);
    // The z that the camera returns is dropped to keep the result in the UI plane, so a caller
    // that needs it must ask the camera itself.
    return {screen.x, screen.y, 0.0f};
}

}  // namespace platform
