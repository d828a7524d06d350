/*
 * Turns a resource path into a file under the packaged data folder, reads it whole and parses it
 * as JSON. Each step reports failure as an empty result, so a caller needs no exception handling
 * for a bad path, a missing file or malformed JSON. Finished assets sit in one shared cache, where
 * they stay until a sweep finds them unused or the cache is cleared.
 */
#include "platform/io/resources.h"

#include <fstream>
#include <sstream>

#include "platform/io/application.h"
#include "platform/io/log.h"

namespace platform {

bool Resources::IsValidPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes size() so that a trailing slash is caught: for "Game/" start becomes 5,
    // equal to the size, and the empty last segment is refused.
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto segment =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

std::filesystem::path Resources::FileOf(std::string_view path, std::string_view extension) {
    if (!IsValidPath(path)) {
        return {};
    }
    return Application::PackagedDataPath() / (std::string(path) + std::string(extension));
}

// A bad path is logged here, but a file that cannot be opened is not; LoadJson reports that one
// unless told to be quiet.
std::optional<std::string> Resources::LoadText(std::string_view path, std::string_view extension) {
    const auto file = FileOf(path, extension);
    if (file.empty()) {
        Log::Error("Invalid resource path \"" + std::string(path) + "\"");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<json::Json> Resources::LoadJson(std::string_view path, bool quiet) {
    auto text = LoadText(path, ".json");
    if (!text) {
        if (!quiet) {
            Log::Error("Resource not found: \"" + std::string(path) + "\"");
        }
        return std::nullopt;
    }
    try {
        return json::Parse(*text);
    } catch (const json::Error& e) {
        Log::Error("Resource \"" + std::string(path) + "\" is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

std::map<Resources::Key, std::shared_ptr<const void>>& Resources::Cache() {
    static std::map<Key, std::shared_ptr<const void>> cache;
    return cache;
}

std::size_t Resources::UnloadUnusedAssets() {
    // Assets may hold other assets; repeat until nothing more is freed.
    std::size_t freed = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = Cache().begin(); it != Cache().end();) {
            // A count of 1 is the cache's own reference. If A holds B and B sorts first, pass one
            // frees only A, pass two frees B and pass three ends the loop.
            if (it->second.use_count() == 1) {
                it = Cache().erase(it);
                ++freed;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return freed;
}

// Assets still held elsewhere live on, but the next load builds a separate object.
void Resources::ClearCache() {
    Cache().clear();
}
std::size_t Resources::CachedCount() {
    return Cache().size();
}

}  // namespace platform
