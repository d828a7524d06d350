#pragma once
// Stored view templates by id, and the queue of instantiation requests that
// the scene transition serves one per frame.
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/prefab_types.h"
#include "foundation/singleton.h"
#include "platform/io/json.h"

namespace platform {
class FieldReader;
class GameObject;
}  // namespace platform

namespace hearts {

// Authored list of template resource paths, one per id in id order; an
// unassigned id holds null.
class PrefabDatabase {
public:
    static std::shared_ptr<PrefabDatabase> LoadAsset(const platform::json::Json& data,
                                                     std::string_view path);
    const std::vector<std::string>& Prefabs() const { return prefabs_; }
    void SetPrefabs(std::vector<std::string> prefabs) { prefabs_ = std::move(prefabs); }

private:
    std::vector<std::string> prefabs_;
};

struct PrefabRequest {
    ePrefabTypes PrefabType{};
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::function<void(platform::GameObject*)> InitializeMethod;
};

class PrefabManager : public Singleton<PrefabManager> {
public:
    void Initialize() override;

    void RequestPrefab(ePrefabTypes factoryObject,
                       std::function<void(platform::GameObject*)> initializeMethod);
    void RequestPrefab(ePrefabTypes factoryObject, const glm::vec3& position,
                       const glm::quat& rotation,
                       std::function<void(platform::GameObject*)> initializeMethod);
    // Null (logged) when the id has no template or the template cannot load.
    platform::GameObject* RequestPrefabImmediate(ePrefabTypes factoryObject);
    platform::GameObject* RequestPrefabImmediate(ePrefabTypes factoryObject,
                                                 const glm::vec3& position,
                                                 const glm::quat& rotation);

    std::queue<PrefabRequest>& PrefabRequests() { return prefabRequests_; }

    const PrefabDatabase* Database() const { return prefabDatabase_.get(); }
    void SetDatabase(std::shared_ptr<const PrefabDatabase> database) {
        prefabDatabase_ = std::move(database);
    }

    void LoadFields(platform::FieldReader& reader) override;

private:
    // The path for an id, or empty after logging why there is none.
    std::string PathFor(ePrefabTypes id) const;

    std::shared_ptr<const PrefabDatabase> prefabDatabase_;
    std::queue<PrefabRequest> prefabRequests_;
};

}  // namespace hearts
