/*
 * Turns the main camera's view of the mesh and sprite renderers into batches of 2D triangles.
 * RenderFrame opens and closes the device frame; between these, DrawScene gathers items, sorts
 * them and passes them to DrawMesh or DrawSprite. Both send triangles through EmitTriangle into
 * shared buffers, which Flush hands to the device and empties. DrawScene sets the view-projection
 * matrix, camera position and frame size first, because the later steps read them as members.
 * Items with a negative sorting order form a backdrop that may be restored instead of redrawn.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderers.h"
#include "platform/render/texture.h"

namespace platform {
namespace {

// Nearer than this in front of the camera, a triangle is not drawn (it would
// project through infinity).
constexpr float kMinDepth = 1e-3f;

}  // namespace

SceneRenderer::SceneRenderer(RenderDevice& device) : device_(device) {}

// The callback captures a bare this, so the renderer has to stay alive for as long as the
// subscription is held.
Subscription SceneRenderer::AttachTo(Engine& engine) {
    return engine.Render().Add([this] { RenderFrame(); });
}

void SceneRenderer::RenderFrame() {
    const glm::ivec2 size = device_.FrameSize();
    if (Application::ScreenWidth() != size.x || Application::ScreenHeight() != size.y) {
        Application::SetScreenSize(size.x, size.y);
    }
    device_.BeginFrame(clearColor_);
    // Reset here and not in DrawScene, so a frame without a main camera reports zero counts and an
    // empty order.
    stats_ = Stats{};
    order_.clear();
    if (const Camera* camera = Camera::Main()) {
        DrawScene(*camera);
    }
    // The clip is lifted again after the layers, so one they leave set does not outlast them.
    device_.SetClip(std::nullopt);
    RenderLayers::DrawAll(device_);
    device_.SetClip(std::nullopt);
    device_.EndFrame();
}

void SceneRenderer::DrawScene(const Camera& camera) {
    const glm::ivec2 size = device_.FrameSize();
    frame_ = glm::vec2(size);
    viewProjection_ = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    const Transform& ct = camera.GetTransform();
    cameraPosition_ = ct.Position();
    // Unit length makes the dot products below signed distances along the view axis: 5 units ahead
    // gives 5, behind gives a negative number.
    const glm::vec3 forward = glm::normalize(ct.Forward());

    items_.clear();
    int sequence = 0;
    for (const MeshRenderer* r : MeshRenderer::All()) {
        const Mesh* mesh = r->RenderMesh();
        // DrawMesh dereferences the mesh without a check, so renderers without one must be left
        // out here.
        if (mesh == nullptr) {
            continue;
        }
        const glm::vec3 centre = r->GetTransform().TransformPoint(mesh->BoundsCenter());
        items_.push_back(Item{r, r->SortingOrder(), glm::dot(centre - cameraPosition_, forward),
                              sequence++, false});
    }
    for (const SpriteRenderer* r : SpriteRenderer::All()) {
        const glm::vec3 centre = r->GetTransform().Position();
        items_.push_back(Item{r, r->SortingOrder(), glm::dot(centre - cameraPosition_, forward),
                              sequence++, true});
    }
    // std::sort is not stable, so the sequence number settles ties; otherwise equal items could
    // change places between frames. Meshes are numbered before sprites and therefore go underneath
    // them at a tie.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
        return a.sequence < b.sequence;
    });
    std::size_t backdrop = 0;
    // Sorting has put the negative orders in front: orders -2, -1, 0, 3 give a backdrop of 2
    // items.
    while (backdrop < items_.size() && items_[backdrop].sortingOrder < 0) {
        ++backdrop;
    }
    std::size_t first = 0;
    if (backdrop > 0) {
        BackdropKey(backdrop, backdropKey_);
        // The restore is tried last, once the key matches. If it works, the skipped renderers
        // still enter order_, but they do not count in stats_.
        if (backdropKept_ && backdropKey_ == lastBackdropKey_ && device_.RestoreBackdrop()) {
            stats_.backdropReused = true;
            for (std::size_t i = 0; i < backdrop; ++i) {
                order_.push_back(items_[i].renderer);
            }
            first = backdrop;
        }
    }
    for (std::size_t i = first; i < items_.size(); ++i) {
        const Item& item = items_[i];
        order_.push_back(item.renderer);
        ++stats_.renderers;
        if (item.sprite) {
            DrawSprite(item);
        } else {
            DrawMesh(item);
        }
        // Reached right after the last backdrop item, before anything in front of it is drawn: i =
        // 1 for a backdrop of 2. After a restore the loop starts beyond this point, so the kept
        // key stays.
        if (i + 1 == backdrop) {
            backdropKept_ = device_.KeepBackdrop();
            lastBackdropKey_ = backdropKey_;
        }
    }
}

// Flattens the inputs into numbers that compare with one vector equality. Pointers stand for
// identity; the mesh version is added so that a new version at the same address still changes the
// key.
void SceneRenderer::BackdropKey(std::size_t count, std::vector<double>& key) const {
    key.clear();
    auto add = [&](const float* values, int n) { key.insert(key.end(), values, values + n); };
    add(&viewProjection_[0][0], 16);
    add(&frame_[0], 2);
    add(&clearColor_[0], 4);
    for (std::size_t i = 0; i < count; ++i) {
        const Item& item = items_[i];
        key.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(item.renderer)));
        const glm::mat4 world = item.renderer->GetTransform().LocalToWorldMatrix();
        add(&world[0][0], 16);
        if (item.sprite) {
            const auto& sprite = static_cast<const SpriteRenderer&>(*item.renderer);
            add(&sprite.Color()[0], 4);
            add(&sprite.Size()[0], 2);
            key.push_back(static_cast<double>(
                reinterpret_cast<std::uintptr_t>(sprite.SpriteTexture().get())));
        } else {
            const auto& mesh = static_cast<const MeshRenderer&>(*item.renderer);
            const Mesh* m = mesh.RenderMesh();
            key.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(m)));
            key.push_back(m != nullptr ? m->Version() : 0);
            for (const auto& material : mesh.Materials()) {
                key.push_back(
                    static_cast<double>(reinterpret_cast<std::uintptr_t>(material.get())));
                if (material) {
                    add(&material->Color()[0], 4);
                    key.push_back(static_cast<double>(
                        reinterpret_cast<std::uintptr_t>(material->MainTextureAsset().get())));
                }
            }
        }
    }
}

void SceneRenderer::EmitTriangle(const glm::vec3 (&world)[3], const glm::vec2 (&uv)[3],
                                 const glm::vec4& color, bool cull, bool hasTexture) {
    // The vertex order decides which way the normal points. Zero, from an edge-on or zero-area
    // triangle, is dropped as well.
    if (cull) {
        const glm::vec3 normal = glm::cross(world[1] - world[0], world[2] - world[0]);
        if (glm::dot(normal, cameraPosition_ - world[0]) <= 0.0f) {
            ++stats_.culledTriangles;
            return;
        }
    }
    RenderVertex out[3];
    for (int k = 0; k < 3; ++k) {
        const glm::vec4 clip = viewProjection_ * glm::vec4(world[k], 1.0f);
        // One corner too near drops the whole triangle; it is not cut. Nothing has been appended
        // yet, so returning is harmless to the batch.
        if (clip.w < kMinDepth) {
            ++stats_.culledTriangles;
            return;
        }
        const float iw = 1.0f / clip.w;
        // Maps -1..1 to pixels with y turned downwards: in an 800x600 frame, x = y = 0.5 after the
        // division lands at (600, 150).
        out[k].position = {(clip.x * iw * 0.5f + 0.5f) * frame_.x,
                           (0.5f - clip.y * iw * 0.5f) * frame_.y};
        out[k].color = color;
    }
    if (hasTexture) {
        // Coordinates repeat: the whole triangle moves into the 0..1 cell of
        // its lowest corner, then v turns to the device's downward axis.
        const float su = std::floor(std::min({uv[0].x, uv[1].x, uv[2].x}));
        const float sv = std::floor(std::min({uv[0].y, uv[1].y, uv[2].y}));
        for (int k = 0; k < 3; ++k) {
            // Corners at u 1.25 and 1.75 become 0.25 and 0.75; v 0.25 becomes 0.75. A separate
            // floor for each corner would tear the mapping apart.
            out[k].uv = {uv[k].x - su, 1.0f - (uv[k].y - sv)};
        }
    }
    // Indices count from the start of the current batch, so its second triangle gets 3, 4, 5.
    const int base = static_cast<int>(batch_.size());
    batch_.insert(batch_.end(), std::begin(out), std::end(out));
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
    ++stats_.triangles;
}

// A batch has a single texture, so it must be flushed before triangles with another handle are
// added.
void SceneRenderer::Flush(unsigned handle) {
    if (!indices_.empty()) {
        device_.DrawTriangles(handle, batch_, indices_);
    }
    batch_.clear();
    indices_.clear();
}

void SceneRenderer::DrawMesh(const Item& item) {
    const auto& renderer = static_cast<const MeshRenderer&>(*item.renderer);
    const Mesh& mesh = *renderer.RenderMesh();
    const glm::mat4 model = renderer.GetTransform().LocalToWorldMatrix();
    // A mirroring transform turns every triangle over.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    const auto& vertices = mesh.Vertices();
    const auto& uvs = mesh.UV();
    world_.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        world_[i] = glm::vec3(model * glm::vec4(vertices[i], 1.0f));
    }
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const Material* material = renderer.GetMaterial(static_cast<std::size_t>(s));
        if (material == nullptr) {
            continue;
        }
        const auto& texture = material->MainTextureAsset();
        const unsigned handle = texture ? texture->HandleFor(device_) : 0;
        const auto& indices = mesh.GetTriangles(s);
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            // A negative index becomes a huge unsigned value here and fails the range check below.
            const auto a = static_cast<std::size_t>(indices[t]);
            // Swapping two corners undoes the flip: a scale of (-1, 1, 1) has determinant -1, and
            // 0, 1, 2 becomes 0, 2, 1. Otherwise EmitTriangle would drop the wrong side.
            const auto b = static_cast<std::size_t>(mirrored ? indices[t + 2] : indices[t + 1]);
            const auto c = static_cast<std::size_t>(mirrored ? indices[t + 1] : indices[t + 2]);
            // Vertices replaced by a shorter list after the triangles were set.
            if (std::max({a, b, c}) >= world_.size()) {
                continue;
            }
            const glm::vec3 world[3] = {world_[a], world_[b], world_[c]};
            const glm::vec2 uv[3] = {uvs[a], uvs[b], uvs[c]};
            EmitTriangle(world, uv, material->Color(), true, handle != 0);
        }
        Flush(handle);
    }
}

void SceneRenderer::DrawSprite(const Item& item) {
    const auto& sprite = static_cast<const SpriteRenderer&>(*item.renderer);
    const auto& texture = sprite.SpriteTexture();
    const unsigned handle = texture ? texture->HandleFor(device_) : 0;
    const Transform& t = sprite.GetTransform();
    const glm::vec2 half = sprite.Size() * 0.5f;
    // The quad lies in the local x-z plane around the origin: a 2 by 4 sprite reaches x ±1 and z
    // ±2.
    const glm::vec3 corners[4] = {
        t.TransformPoint({-half.x, 0.0f, -half.y}), t.TransformPoint({half.x, 0.0f, -half.y}),
        t.TransformPoint({half.x, 0.0f, half.y}), t.TransformPoint({-half.x, 0.0f, half.y})};
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const glm::vec3 first[3] = {corners[0], corners[1], corners[2]};
    const glm::vec2 firstUv[3] = {uvs[0], uvs[1], uvs[2]};
    const glm::vec3 second[3] = {corners[0], corners[2], corners[3]};
    const glm::vec2 secondUv[3] = {uvs[0], uvs[2], uvs[3]};
    // Sprites show from both sides.
    EmitTriangle(first, firstUv, sprite.Color(), false, handle != 0);
    EmitTriangle(second, secondUv, sprite.Color(), false, handle != 0);
    Flush(handle);
}

}  // namespace platform
