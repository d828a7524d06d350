#pragma once
// An authored game set-up from data/Databases/GameSetups, with some of its
// model's values replaced, as a fresh copy a test may change.
#include <memory>
#include <string>

#include "foundation/json_logger.h"
#include "game/hearts_data_model.h"
#include "platform/json.h"
#include "platform/resources.h"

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

}  // namespace hearts::test_support
