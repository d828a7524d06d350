#pragma once
// A triangle mesh: positions, a first texture-coordinate channel, normals and
// sub-meshes with their own index lists (one material slot each). Shared
// meshes come from data/ by resource path and are never edited; a component
// that wants to change its mesh (a card remapping its face into the atlas)
// edits a copy of its own.
//
// Asset: { "vertices": [[x,y,z], ...], "uv": [[u,v], ...],
//          "submeshes": [[i0, i1, i2, ...], ...] }
// Texture coordinates put v = 0 at the bottom of the image; a triangle whose
// normal, by the right-hand rule, points at the camera is its front.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/io/json.h"

namespace platform {

class Mesh {
public:
    static std::shared_ptr<Mesh> LoadAsset(const json::Json& data, std::string_view path);

    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    void SetVertices(std::vector<glm::vec3> vertices);
    const std::vector<glm::vec3>& Normals() const { return normals_; }

    // Channel 0 is the only channel; other channels read empty and refuse writes.
    void GetUVs(int channel, std::vector<glm::vec2>& uvs) const;
    void SetUVs(int channel, const std::vector<glm::vec2>& uvs);
    const std::vector<glm::vec2>& UV() const { return uv_; }

    int SubMeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubMeshCount(int count);
    // Empty for a sub-mesh that does not exist.
    const std::vector<int>& GetTriangles(int submesh) const;
    // Indices outside the vertex list are refused (logged), so a drawn mesh
    // never reads past its vertices.
    bool SetTriangles(std::vector<int> indices, int submesh);

    // Area-weighted vertex normals from the triangles of every sub-mesh.
    void RecalculateNormals();

    // Centre of the axis-aligned box around the vertices.
    glm::vec3 BoundsCenter() const { return boundsCenter_; }

    // Increases on every change, so that a drawer can tell a mesh was edited.
    unsigned Version() const { return version_; }

private:
    void Changed();

    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uv_;
    std::vector<std::vector<int>> submeshes_;
    glm::vec3 boundsCenter_{0.0f};
    unsigned version_ = 0;
};

}  // namespace platform
