#pragma once
// Authored assets loaded by resource path from the packaged data folder:
// "Game/Card" reads <data>/Game/Card.json. Typed assets are cached by path
// and type until nothing holds them and UnloadUnusedAssets runs.
//
// An asset type T provides
//   static std::shared_ptr<T> LoadAsset(const json::Json& data, std::string_view path);
// which logs its own errors and returns null on bad data. The C++ type asked
// for decides what is built, never the data.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "platform/io/json.h"

namespace platform {

class Resources {
public:
    // Relative, forward slashes, no "." or ".." segments, no extension needed.
    static bool IsValidPath(std::string_view path);
    static std::filesystem::path FileOf(std::string_view path,
                                        std::string_view extension = ".json");

    static std::optional<json::Json> LoadJson(std::string_view path, bool quiet = false);
    static std::optional<std::string> LoadText(std::string_view path, std::string_view extension);

    template <class T>
    static std::shared_ptr<const T> Load(std::string_view path) {
        const Key key{std::type_index(typeid(T)), std::string(path)};
        auto& cache = Cache();
        if (auto it = cache.find(key); it != cache.end()) {
            return std::static_pointer_cast<const T>(it->second);
        }
        auto data = LoadJson(path);
        if (!data) {
            return nullptr;
        }
        std::shared_ptr<const T> asset = T::LoadAsset(*data, path);
        if (asset) {
            cache.emplace(key, asset);
        }
        return asset;
    }

    // Drops cached assets that only the cache still holds.
    static std::size_t UnloadUnusedAssets();
    static void ClearCache();
    static std::size_t CachedCount();

private:
    using Key = std::pair<std::type_index, std::string>;
    static std::map<Key, std::shared_ptr<const void>>& Cache();
};

}  // namespace platform
