/*
 * Builds materials from JSON and serves their properties by name. Textures are held as paths; the
 * main one is loaded when MainTextureAsset first asks for it, and the result is kept until
 * SetMainTexture changes the path. Other textures stay paths for the caller to resolve.
 */
#include "platform/render/material.h"

#include "platform/io/log.h"
#include "platform/render/texture.h"

namespace platform {

std::shared_ptr<Material> Material::LoadAsset(const json::Json& data, std::string_view path) {
    if (!data.is_object()) {
        Log::Error("Material \"" + std::string(path) + "\" is not an object");
        return nullptr;
    }
    // The asset's path stands in when "name" is absent.
    auto material = std::make_shared<Material>(data.value("name", std::string(path)));
    try {
        json::Archive ar(json::Archive::Mode::Read, const_cast<json::Json&>(data), {});
        ar("color", material->color_);
        ar("texture", material->mainTexture_);
        // Read into a plain map first because the members use a different comparator, which makes
        // them another type.
        std::map<std::string, float> floats;
        ar("floats", floats);
        material->floats_.insert(floats.begin(), floats.end());
        std::map<std::string, std::string> textures;
        ar("textures", textures);
        material->textures_.insert(textures.begin(), textures.end());
    } catch (const json::Error& e) {
        Log::Error("Material \"" + std::string(path) + "\": " + e.what());
        return nullptr;
    }
    return material;
}

// Clearing the flag makes the next MainTextureAsset call load again, even when the path is the
// same.
void Material::SetMainTexture(std::string path) {
    mainTexture_ = std::move(path);
    mainTextureAsset_.reset();
    mainTextureLoaded_ = false;
}

// Writes its cache although const, so threads must not call it on one material at once. The
// returned reference follows later changes of the texture.
const std::shared_ptr<const Texture>& Material::MainTextureAsset() const {
    if (!mainTextureLoaded_) {
        // Tried once per path, so a missing file is logged once, not per frame.
        mainTextureLoaded_ = true;
        mainTextureAsset_ = mainTexture_.empty() ? nullptr : Texture::Load(mainTexture_);
    }
    return mainTextureAsset_;
}

bool Material::HasFloat(std::string_view name) const {
    return floats_.find(name) != floats_.end();
}

// A stored 0 looks like a missing property; HasFloat tells them apart.
float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
    floats_.insert_or_assign(std::string(name), value);
}

bool Material::HasTexture(std::string_view name) const {
    return textures_.find(name) != textures_.end();
}

const std::string& Material::GetTexture(std::string_view name) const {
    // Static, so the reference returned for a missing name stays valid after the call.
    static const std::string kNone;
    auto it = textures_.find(name);
    return it == textures_.end() ? kNone : it->second;
}

void Material::SetTexture(std::string_view name, std::string path) {
    textures_.insert_or_assign(std::string(name), std::move(path));
}

}  // namespace platform
