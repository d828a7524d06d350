#pragma once
// The rectangle of a UI element within its parent's rectangle.
//
// UI space is the screen: a UI object's world position is in pixels from the
// bottom-left corner of the screen (the same space as touches and
// Camera::WorldToScreenPoint), so tweens that move objects by world position
// work on UI objects as they do on scene objects. A root canvas places its own
// transform at the centre of the screen and scales it by its scale factor;
// below it, each rect transform writes its object's local position from its
// anchors and anchored position.
//
// The anchored position stays authoritative when the parent's rectangle
// changes (a new screen size keeps an element at the same distance from its
// anchors). A local or world position written straight into the transform (an
// animator track, a tween) is taken over as the new anchored position at the
// next read or layout.
#include <array>

#include <glm/glm.hpp>

#include "platform/engine/animator.h"
#include "platform/engine/component.h"

namespace platform {

class Canvas;
class Camera;
class Transform;

// An axis-aligned rectangle: min is the bottom-left corner.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component, public AnimatedAnchoredPosition {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    const glm::vec2& AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(const glm::vec2& v);
    const glm::vec2& AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(const glm::vec2& v);
    const glm::vec2& Pivot() const { return pivot_; }
    // Keeps the anchored position; the rectangle moves around the new pivot.
    void SetPivot(const glm::vec2& v);
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& v);
    const glm::vec2& SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const glm::vec2& v);
    // Sets the size along one axis, whatever the anchors' spread.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    glm::vec3 LocalScale() const;
    void SetLocalScale(const glm::vec3& s);

    // The rectangle in the object's own space, relative to its pivot.
    UiRect Rect() const;
    glm::vec2 Size() const { return Rect().Size(); }
    // Corners in world (screen) space: bottom-left, top-left, top-right,
    // bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The bounding rectangle of the world corners, in screen pixels from the
    // bottom-left.
    UiRect ScreenRect() const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;
    // The screen point in this rectangle's own space; false when the object's
    // transform cannot be inverted (a zero scale).
    bool ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& local) const;

    // The parent's rect transform, or null at a root.
    RectTransform* ParentRect() const;
    // Re-parents; keeps the world position when worldPositionStays, else the
    // anchored position (and size) relative to the new parent. An element that
    // was outside any UI keeps its anchored position either way.
    void SetParent(RectTransform* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();

    // The root canvas this element is drawn on, or null.
    Canvas* RootCanvas() const;

    // Rewrites the local position from the anchored position against the
    // parent's current rectangle (the canvas does this for its tree before
    // drawing and ray casting).
    void ApplyLayout();

    // The rect transform of the object, added when it has none.
    static RectTransform& Of(GameObject& object);

    glm::vec2 GetAnimatedAnchoredPosition() const override { return AnchoredPosition(); }
    void SetAnimatedAnchoredPosition(const glm::vec2& p) override { SetAnchoredPosition(p); }

    // "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta": [x, y].
    void LoadFields(FieldReader& reader) override;

protected:
    void Awake() override;

private:
    glm::vec2 AnchorReference() const;
    void PullFromTransform() const;
    void PushToTransform() const;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    // What this component last wrote into the transform and against which
    // anchor reference, to tell an outside write from its own.
    mutable glm::vec2 writtenLocal_{0.0f};
    mutable glm::vec2 writtenReference_{0.0f};
    mutable const Transform* writtenParent_ = nullptr;
    mutable bool writtenInLayout_ = false;
    mutable bool written_ = false;
};

// Where a world point of the 3D scene appears in UI space (screen pixels from
// the bottom-left, z = 0), for placing UI elements over scene objects.
glm::vec3 WorldToUiPosition(const Camera& camera, const glm::vec3& world);

}  // namespace platform
