#pragma once
// Draws the scene through the main camera into a render device: every mesh
// and sprite renderer on an active object, lowest sorting order first and,
// within one order, back to front by camera depth (there is no depth buffer;
// the cards are thin and do not cut through one another). Triangles facing
// away from the camera are dropped, so a card shows its face from one side
// and its back from the other with any rotation. Then the UI layers draw.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/render/render_device.h"

namespace platform {

class Camera;
class Engine;
class Renderer;

class SceneRenderer {
public:
    struct Stats {
        int renderers = 0;        // drawn this frame
        int triangles = 0;        // handed to the device
        int culledTriangles = 0;  // facing away or behind the camera
        bool backdropReused = false;
    };

    explicit SceneRenderer(RenderDevice& device);

    void SetClearColor(const glm::vec4& color) { clearColor_ = color; }

    // One whole frame: clear, the scene (when a camera exists), the UI layers.
    // The application's screen size follows the device's frame size, so the
    // camera's screen conversions match what is drawn.
    void RenderFrame();
    // The scene alone, into the device's open frame.
    void DrawScene(const Camera& camera);

    // Draws a frame at the engine's render step while the handle is held.
    [[nodiscard]] Subscription AttachTo(Engine& engine);

    const Stats& LastStats() const { return stats_; }
    // The renderers of the last frame in the order they were drawn.
    const std::vector<const Renderer*>& LastOrder() const { return order_; }

private:
    struct Item {
        const Renderer* renderer = nullptr;
        int sortingOrder = 0;
        float depth = 0.0f;
        int sequence = 0;
        bool sprite = false;
    };

    void DrawMesh(const Item& item);
    void DrawSprite(const Item& item);
    // Projects and culls one triangle in world space; appends its three
    // vertices when it faces the camera.
    void EmitTriangle(const glm::vec3 (&world)[3], const glm::vec2 (&uv)[3], const glm::vec4& color,
                      bool cull, bool hasTexture);
    void Flush(unsigned handle);
    // A fingerprint of everything the backdrop's pixels depend on.
    void BackdropKey(std::size_t count, std::vector<double>& key) const;

    RenderDevice& device_;
    glm::vec4 clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
    Stats stats_;
    std::vector<Item> items_;
    std::vector<const Renderer*> order_;
    std::vector<RenderVertex> batch_;
    std::vector<int> indices_;
    std::vector<glm::vec3> world_;
    glm::mat4 viewProjection_{1.0f};
    glm::vec3 cameraPosition_{0.0f};
    glm::vec2 frame_{1.0f};
    std::vector<double> backdropKey_;
    std::vector<double> lastBackdropKey_;
    bool backdropKept_ = false;
};

}  // namespace platform
