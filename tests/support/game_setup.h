#pragma once
// An authored game set-up from data/Databases/GameSetups, with some of its
// model's values replaced, as a fresh copy a test may change.
#include <memory>
#include <string>

#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "game/hearts_data_model.h"
#include "meta/powerup_data.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"
#include "screens/app_registration.h"

namespace hearts::test_support {

inline std::shared_ptr<HeartsDataModel> LoadGameSetup(const std::string& name,
                                                      const platform::json::Json& changes = {}) {
    auto data = platform::Resources::LoadJson("Databases/GameSetups/" + name);
    if (!data) {
        return nullptr;
    }
    if (changes.is_object()) {
        (*data)["model"].update(changes);
    }
    auto asset = HeartsDataModelScriptableObject::LoadAsset(*data, name);
    return asset ? Cloner::Clone(*asset->Model()) : nullptr;
}

struct TableManagers {
    BackendManager* backend = nullptr;
    GameInstanceManager* manager = nullptr;
};

// The managers a game on the authored table needs, as the app builds them:
// the back end without a service (it keeps the packaged AI data), nothing
// unlocked, and the game instance manager.
inline TableManagers StartTableManagers() {
    platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
    // Rules objects are rebound to each game; start from fresh assets.
    platform::Resources::ClearCache();
    // As the host does: a game that ends goes back to the lobby's scene.
    RegisterAppComponents();
    TableManagers managers;
    managers.backend =
        &platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
    managers.backend->Initialize();
    managers.backend->UserData().UnlockedPowerupsData = std::make_shared<UnlockedPowerupsData>();
    managers.manager =
        &platform::GameObject::Create("GameInstanceManager").AddComponent<GameInstanceManager>();
    managers.manager->Initialize();
    return managers;
}

}  // namespace hearts::test_support
