#pragma once
// A canvas over the whole screen. A root canvas (one with no canvas above it)
// sizes its rectangle to the screen divided by its scale factor, draws its
// tree through RenderLayers after the scene, and is what the event system ray
// casts into. Canvases draw by sort order, then in the order they were
// enabled; within a canvas, in hierarchy order (later siblings on top).
// A canvas below another canvas is drawn as part of that one.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui_rect_transform.h"

namespace platform {

class Graphic;
class UiDrawContext;

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    ScaleMode GetScaleMode() const { return scaleMode_; }
    void SetScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    const glm::vec2& ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(const glm::vec2& r) { referenceResolution_ = r; }
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) { match_ = match; }
    // ConstantPixelSize: the factor used as is.
    void SetConstantScaleFactor(float factor) { constantScale_ = factor; }

    // Screen pixels per canvas unit at the current screen size.
    float ScaleFactor() const;
    // The canvas's size in canvas units.
    glm::vec2 Size() const;
    bool IsRootCanvas() const;
    RectTransform& GetRectTransform() const;

    // Sizes and places the root rectangle for the current screen and lays out
    // every rect transform below it.
    void UpdateLayout();
    // Draws the tree (the render layer calls this).
    void Draw(RenderDevice& device);

    // Graphics that accept ray casts under the screen point, topmost first.
    std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);

    // Enabled root canvases, lowest sort order first (draw order).
    static std::vector<Canvas*> RootCanvases();

    // "sortingOrder", "scaleMode" ("ConstantPixelSize" | "ScaleWithScreenSize"),
    // "referenceResolution": [w, h], "matchWidthOrHeight", "scaleFactor".
    void LoadFields(FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Register();
    void CollectGraphics(GameObject& object, std::vector<Graphic*>& out,
                         std::vector<std::optional<UiRect>>& clipOf, std::optional<UiRect> clip);

    int sortingOrder_ = 0;
    ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
    glm::vec2 referenceResolution_{720.0f, 1280.0f};
    float match_ = 0.0f;
    float constantScale_ = 1.0f;
    std::uint64_t enableSerial_ = 0;
    std::int64_t layoutFrame_ = -1;
    glm::ivec2 layoutScreen_{0};
    Subscription layer_;
};

}  // namespace platform
