#pragma once
// The back-end service's types as the request layer reads them, in the
// service's own field names. The service is reached only through
// platform::backend::BackendClient::Current(), so a transport to a hosted
// service can replace the local stand-in without touching the back end.
#include "backend/client/backend_client.h"

namespace hearts {

using platform::backend::CatalogItem;
using platform::backend::CatalogItemBundleInfo;
using platform::backend::ExecuteCloudScriptResult;
using platform::backend::FindAmount;
using platform::backend::GetPlayerCombinedInfoResultPayload;
using platform::backend::GetUserInventoryResult;
using platform::backend::ItemInstance;
using platform::backend::ItemInstanceFromJson;
using platform::backend::LoginResult;
using platform::backend::PlayFabError;
using platform::backend::PlayFabErrorCode;
using platform::backend::StoreItem;
using platform::backend::UserDataRecord;
using IBackendClient = platform::backend::BackendClient;

}  // namespace hearts
