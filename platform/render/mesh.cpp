/*
 * Builds a triangle mesh from JSON and keeps its derived data in step with its vertices. LoadAsset
 * reads plain lists and passes them through the same setters that other callers use, so loaded and
 * edited meshes meet the same checks. Vertices have to go in first, because texture coordinates
 * and triangle indices are checked against the vertex count, and a sub-mesh must exist before it
 * can take triangles. Any failure found while loading yields a null pointer, not a partly filled
 * mesh.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <string>

#include "platform/io/log.h"

namespace platform {

std::shared_ptr<Mesh> Mesh::LoadAsset(const json::Json& data, std::string_view path) {
    const std::string where = "Mesh \"" + std::string(path) + "\"";
    if (!data.is_object()) {
        Log::Error(where + " is not an object");
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    try {
        json::Archive ar(json::Archive::Mode::Read, const_cast<json::Json&>(data), {});
        std::vector<glm::vec3> vertices;
        std::vector<glm::vec2> uv;
        std::vector<std::vector<int>> submeshes;
        ar("vertices", vertices);
        ar("uv", uv);
        ar("submeshes", submeshes);
        mesh->SetVertices(std::move(vertices));
        if (!uv.empty() && uv.size() != mesh->vertices_.size()) {
            Log::Error(where + ": uv count differs from the vertex count");
            return nullptr;
        }
        mesh->SetUVs(0, uv);
        mesh->SetSubMeshCount(static_cast<int>(submeshes.size()));
        for (std::size_t i = 0; i < submeshes.size(); ++i) {
            if (!mesh->SetTriangles(std::move(submeshes[i]), static_cast<int>(i))) {
                Log::Error(where + ": sub-mesh " + std::to_string(i) + " is invalid");
                return nullptr;
            }
        }
    } catch (const json::Error& e) {
        Log::Error(where + ": " + e.what());
        return nullptr;
    }
    // Needs the triangles of all sub-meshes in place. Until this call the normals are just the
    // upward filler from SetVertices.
    mesh->RecalculateNormals();
    return mesh;
}

void Mesh::Changed() {
    ++version_;
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    if (vertices_.empty()) {
        boundsCenter_ = glm::vec3(0.0f);
    } else {
        // Starting from a real vertex keeps the origin out of the box: x values 2 and 6 give a
        // centre of 4, where starting from zero would give 3.
        glm::vec3 lo = vertices_.front();
        glm::vec3 hi = lo;
        for (const auto& v : vertices_) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        boundsCenter_ = (lo + hi) * 0.5f;
    }
    // Keeps one texture coordinate and one normal per vertex. Entries for surviving indices keep
    // their old values, so after moving vertices the normals are stale until RecalculateNormals
    // runs.
    uv_.resize(vertices_.size(), glm::vec2(0.0f));
    normals_.resize(vertices_.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    Changed();
}

void Mesh::GetUVs(int channel, std::vector<glm::vec2>& uvs) const {
    if (channel != 0) {
        uvs.clear();
        return;
    }
    uvs = uv_;
}

void Mesh::SetUVs(int channel, const std::vector<glm::vec2>& uvs) {
    if (channel != 0) {
        Log::Error("Mesh: only the first texture-coordinate channel exists");
        return;
    }
    if (uvs.size() != vertices_.size()) {
        Log::Error("Mesh: " + std::to_string(uvs.size()) + " texture coordinates for " +
                   std::to_string(vertices_.size()) + " vertices refused");
        return;
    }
    uv_ = uvs;
    Changed();
}

void Mesh::SetSubMeshCount(int count) {
    // A negative count becomes 0. Growing adds empty sub-meshes, while shrinking drops the last
    // ones with their triangles.
    submeshes_.resize(static_cast<std::size_t>(std::max(0, count)));
    Changed();
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<int> kNone;
    if (submesh < 0 || submesh >= SubMeshCount()) {
        return kNone;
    }
    return submeshes_[static_cast<std::size_t>(submesh)];
}

bool Mesh::SetTriangles(std::vector<int> indices, int submesh) {
    if (submesh < 0 || submesh >= SubMeshCount()) {
        Log::Error("Mesh: no sub-mesh " + std::to_string(submesh));
        return false;
    }
    const int count = static_cast<int>(vertices_.size());
    // The whole list is checked before anything is stored, so a refused list leaves the old
    // triangles in place. With 4 vertices, indices 0 to 3 pass, 4 is refused, and so is a list of
    // 5 indices.
    if (indices.size() % 3 != 0 ||
        std::any_of(indices.begin(), indices.end(), [&](int i) { return i < 0 || i >= count; })) {
        Log::Error("Mesh: triangle list of sub-mesh " + std::to_string(submesh) + " refused");
        return false;
    }
    submeshes_[static_cast<std::size_t>(submesh)] = std::move(indices);
    Changed();
    return true;
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> sums(vertices_.size(), glm::vec3(0.0f));
    for (const auto& indices : submeshes_) {
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const int a = indices[t];
            const int b = indices[t + 1];
            const int c = indices[t + 2];
            // Left unnormalised on purpose: its length is twice the triangle's area, which
            // supplies the weighting. A right triangle with legs of 1 adds length 1, one with legs
            // of 2 adds length 4.
            const glm::vec3 n = glm::cross(
                vertices_[static_cast<std::size_t>(b)] - vertices_[static_cast<std::size_t>(a)],
                vertices_[static_cast<std::size_t>(c)] - vertices_[static_cast<std::size_t>(a)]);
            for (int v : {a, b, c}) {
                sums[static_cast<std::size_t>(v)] += n;
            }
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const float len = glm::length(sums[i]);
        // A vertex that no triangle uses, or whose sums cancel out, has length 0; it gets the
        // upward normal instead of a division by zero.
        normals_[i] = len > 0.0f ? sums[i] / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    Changed();
}

}  // namespace platform
