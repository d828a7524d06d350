/*
 * Loads sprites by path and shares each one while something still holds it. A plain path means a
 * whole picture, with an optional slice border from a JSON file in its folder; a path with '#'
 * means a named region of a JSON atlas. Sprite::Load tries a cache first and then LoadUncached,
 * and both kinds of path build their sprite through FromRegion, which fits the region to the
 * texture.
 */
#include "platform/ui/ui_sprite.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/io/log.h"
#include "platform/io/resources.h"

namespace platform {

namespace {

// Weak pointers let a sprite die with its last user. std::less<> allows lookup by string_view
// without building a string.
std::map<std::string, std::weak_ptr<const Sprite>, std::less<>>& SpriteCache() {
    static std::map<std::string, std::weak_ptr<const Sprite>, std::less<>> cache;
    return cache;
}

// The border "slices.json" beside the picture gives it; zero when the file
// or its entry is missing. A border wider than the picture is cut to it.
glm::vec4 SliceBorderOf(std::string_view path, const Sprite& sprite) {
    // "ui/icons/ok" splits into the folder "ui/icons/" and the file "ok"; a path without a slash
    // has an empty folder.
    const auto slash = path.rfind('/');
    const std::string folder(slash == std::string_view::npos ? "" : path.substr(0, slash + 1));
    const std::string file(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
    static std::map<std::string, std::optional<json::Json>, std::less<>> folders;
    auto it = folders.find(folder);
    if (it == folders.end()) {
        // Each folder's file is read once. An empty result is stored too, so a folder without one
        // is not tried again for every sprite, and later edits to the file are not picked up.
        it = folders.emplace(folder, Resources::LoadJson(folder + "slices", true)).first;
    }
    if (!it->second || !it->second->is_object()) {
        return glm::vec4(0.0f);
    }
    const auto entry = it->second->find(file + ".png");
    if (entry == it->second->end() || !entry->is_object()) {
        return glm::vec4(0.0f);
    }
    // A side that is missing, not a number or negative counts as 0.
    auto side = [&entry](const char* name) {
        const auto v = entry->find(name);
        return v != entry->end() && v->is_number() ? std::max(0.0f, v->get<float>()) : 0.0f;
    };
    const glm::vec2 size = sprite.Size();
    // Packed as x left, y top, z right, w bottom, so x + z is measured against the width and y + w
    // against the height.
    glm::vec4 border(side("left"), side("top"), side("right"), side("bottom"));
    if (border.x + border.z > size.x || border.y + border.w > size.y) {
        Log::Warning("Sprite \"" + std::string(path) + "\": its border is wider than the picture");
        border = glm::vec4(0.0f);
    }
    return border;
}

std::shared_ptr<const Sprite> LoadUncached(std::string_view path) {
    const auto hash = path.find('#');
    if (hash == std::string_view::npos) {
        auto texture = Texture::Load(path);
        if (!texture) {
            return nullptr;  // Texture::Load logged it
        }
        auto sprite = Sprite::FromTexture(std::move(texture), std::string(path));
        const glm::vec4 border = SliceBorderOf(path, *sprite);
        // Without a border the sprite is returned as it is, saving a copy.
        return border == glm::vec4(0.0f) ? sprite : Sprite::WithBorder(sprite, border);
    }
    const std::string_view atlasPath = path.substr(0, hash);
    const std::string region(path.substr(hash + 1));
    auto atlas = Resources::LoadJson(atlasPath);
    if (!atlas) {
        return nullptr;
    }
    // at() throws for a missing key and get() for a wrong type; the handler below turns both into
    // a logged null result.
    try {
        const auto& rect = atlas->at("sprites").at(region);
        if (!rect.is_array() || rect.size() != 4) {
            Log::Error("Sprite \"" + std::string(path) + "\": the region is not [x, y, w, h]");
            return nullptr;
        }
        auto texture = Texture::Load(atlas->at("texture").get<std::string>());
        if (!texture) {
            return nullptr;
        }
        const glm::ivec4 r(rect[0].get<int>(), rect[1].get<int>(), rect[2].get<int>(),
                           rect[3].get<int>());
        return Sprite::FromRegion(std::move(texture), r, std::string(path));
    } catch (const nlohmann::json::exception&) {
        Log::Error("Sprite \"" + std::string(path) + "\": no such region in the atlas");
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<const Sprite> Sprite::Load(std::string_view path) {
    auto& cache = SpriteCache();
    if (auto it = cache.find(path); it != cache.end()) {
        // An entry whose sprite has died locks to null; the load below then replaces it.
        if (auto live = it->second.lock()) {
            return live;
        }
    }
    auto sprite = LoadUncached(path);
    // Failures are not cached, so a later call tries the path again.
    if (sprite) {
        cache[std::string(path)] = sprite;
    }
    return sprite;
}

std::shared_ptr<const Sprite> Sprite::WithBorder(const std::shared_ptr<const Sprite>& sprite,
                                                 glm::vec4 border) {
    if (!sprite) {
        return nullptr;
    }
    // Others may share the original, so the border goes on a copy, which still shares the same
    // texture.
    auto copy = std::make_shared<Sprite>(*sprite);
    copy->border_ = glm::max(border, glm::vec4(0.0f));
    return copy;
}

std::shared_ptr<const Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture,
                                                  std::string name) {
    if (!texture) {
        return nullptr;
    }
    // The size is read before the call, since the texture is moved from in the argument list.
    const glm::ivec4 whole(0, 0, texture->Width(), texture->Height());
    return FromRegion(std::move(texture), whole, std::move(name));
}

std::shared_ptr<const Sprite> Sprite::FromRegion(std::shared_ptr<const Texture> texture,
                                                 glm::ivec4 region, std::string name) {
    if (!texture) {
        return nullptr;
    }
    // A region reaching outside the texture is cut to it rather than
    // sampling beyond its edge.
    const int w = texture->Width();
    const int h = texture->Height();
    region.x = std::clamp(region.x, 0, w);
    region.y = std::clamp(region.y, 0, h);
    // Must follow the clamping of x and y, which set the room left: in a texture 100 wide, x = 90
    // with width 30 is cut to width 10.
    region.z = std::clamp(region.z, 0, w - region.x);
    region.w = std::clamp(region.w, 0, h - region.y);
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_ = std::move(texture);
    sprite->region_ = region;
    sprite->name_ = std::move(name);
    return sprite;
}

glm::vec2 Sprite::UvMin() const {
    // Needs a texture, which FromRegion guarantees. The minimum of 1 avoids dividing by zero for
    // an empty one. In a 256-wide texture, x = 64 with width 32 runs from 0.25 here to 0.375 in
    // UvMax.
    const glm::vec2 size(std::max(1, texture_->Width()), std::max(1, texture_->Height()));
    return glm::vec2(region_.x, region_.y) / size;
}

glm::vec2 Sprite::UvMax() const {
    const glm::vec2 size(std::max(1, texture_->Width()), std::max(1, texture_->Height()));
    return glm::vec2(region_.x + region_.z, region_.y + region_.w) / size;
}

}  // namespace platform
