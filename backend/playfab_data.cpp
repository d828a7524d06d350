/*
 * Sends a record to the service as the player's data, in JSON form. Without a back-end manager or
 * client the call ends after a log line.
 */
#include "backend/playfab_data.h"

#include "backend/backend_manager.h"
#include "backend/playfab_bridge.h"

namespace hearts {

void PlayFabData::Upload(std::string_view dataId, bool typeName) {
    if (playFabKey_.empty()) {
        return;
    }
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !PlayFabBridge::HasClient()) {
        DebugLogger::Log("No back-end service: " + playFabKey_ + " stays on the device");
        return;
    }
    const std::string json = JsonLogger::GetJsonString(*this, false, typeName);
    // With key K and data id D the action is named U:K:D.
    backend->PlayFab().RequestUpdateUserData(
        playFabKey_, json,
        APIActionData(FormatComposite(UploadDataAPIAction, playFabKey_, dataId), true,
                      ApiActionSpinnerType::Never, APIActionFailureHandlingType::AutoRetry),
        nullptr, nullptr);
}

}  // namespace hearts
