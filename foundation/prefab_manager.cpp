/*
 * Turns prefab ids into instantiated game objects, using a database whose list index is the id.
 * Queued requests are checked against that database and then wait in prefabRequests_ until the
 * scene transition takes them out and creates each object through RequestPrefabImmediate. Every
 * route goes through PathFor, which logs the problem and yields an empty path for an id that has
 * no template.
 */
#include "foundation/prefab_manager.h"

#include <string>

#include "foundation/debug_logger.h"
#include "platform/engine/object_template.h"

namespace hearts {

std::shared_ptr<PrefabDatabase> PrefabDatabase::LoadAsset(const platform::json::Json& data,
                                                          std::string_view path) {
    auto db = std::make_shared<PrefabDatabase>();
    auto list = data.find("prefabs");
    if (list == data.end() || !list->is_array()) {
        DebugLogger::LogError("Template list \"" + std::string(path) +
                              "\" has no \"prefabs\" list");
        return nullptr;
    }
    for (const auto& entry : *list) {
        // A null or other non-string entry still takes a slot, because position is the id: ["a",
        // null, "b"] keeps "b" at id 2.
        db->prefabs_.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    }
    return db;
}

void PrefabManager::LoadFields(platform::FieldReader& reader) {
    reader.Asset("prefabDatabase", prefabDatabase_);
}

void PrefabManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    SetInitialized(true);
}

std::string PrefabManager::PathFor(ePrefabTypes id) const {
    const int index = static_cast<int>(id);
    const auto* list = prefabDatabase_ ? &prefabDatabase_->Prefabs() : nullptr;
    // The null test must come first, since the later tests read the list. With three paths, ids 0
    // to 2 pass the range test and 3 is refused.
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size()) ||
        (*list)[static_cast<std::size_t>(index)].empty()) {
        DebugLogger::LogError("PrefabManager: no object template for id " + std::to_string(index) +
                              ", request dropped");
        return {};
    }
    return (*list)[static_cast<std::size_t>(index)];
}

void PrefabManager::RequestPrefab(ePrefabTypes factoryObject,
                                  std::function<void(platform::GameObject*)> initializeMethod) {
    // glm::quat takes w first, so this is the identity rotation.
    RequestPrefab(factoryObject, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                  std::move(initializeMethod));
}

void PrefabManager::RequestPrefab(ePrefabTypes factoryObject, const glm::vec3& position,
                                  const glm::quat& rotation,
                                  std::function<void(platform::GameObject*)> initializeMethod) {
    // An id outside the list would fail only when served, frames later.
    if (PathFor(factoryObject).empty()) {
        // The request is dropped whole: initializeMethod is never called, so the caller gets no
        // answer beyond the log.
        return;
    }
    prefabRequests_.push(
        PrefabRequest{factoryObject, position, rotation, std::move(initializeMethod)});
}

platform::GameObject* PrefabManager::RequestPrefabImmediate(ePrefabTypes factoryObject) {
    const std::string path = PathFor(factoryObject);
    if (path.empty()) {
        return nullptr;
    }
    platform::GameObject* object = platform::Instantiate(path);
    if (object == nullptr) {
        DebugLogger::LogError("PrefabManager: object template \"" + path +
                              "\" could not be loaded");
    }
    return object;
}

platform::GameObject* PrefabManager::RequestPrefabImmediate(ePrefabTypes factoryObject,
                                                            const glm::vec3& position,
                                                            const glm::quat& rotation) {
    // A request served from the queue looks its path up again here, so a database replaced since
    // queuing decides what is created.
    const std::string path = PathFor(factoryObject);
    if (path.empty()) {
        return nullptr;
    }
    platform::GameObject* object = platform::Instantiate(path, position, rotation);
    if (object == nullptr) {
        DebugLogger::LogError("PrefabManager: object template \"" + path +
                              "\" could not be loaded");
    }
    return object;
}

}  // namespace hearts
