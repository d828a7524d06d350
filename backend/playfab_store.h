#pragma once
// The mirror of one store: its items with their virtual-currency prices, the
// purchase of one item, and, for the stores shown on screens, the display
// data of each bundle. Immutable once built; every fetch builds a new one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend_client.h"
#include "meta/ui_store_bundle_data.h"

namespace hearts {

class PlayFabStore {
public:
    static constexpr const char* PurchaseItemAPIAction = "PRC:{0}";

    using Price = std::pair<std::string, std::uint32_t>;

    PlayFabStore(std::string id, std::string catalog, std::vector<StoreItem> items,
                 bool createUIData);

    const std::string& StoreId() const { return storeId_; }
    const std::string& Catalog() const { return catalog_; }
    const std::vector<StoreItem>& GetStoreItems() const { return storeItems_; }
    std::vector<std::string> GetStoreItemIds() const;
    const StoreItem* GetItem(const std::string& itemId) const;
    const CatalogItem* GetCatalogItem(const std::string& itemId) const;
    // The first price; (empty, 0) when the store lacks the item.
    Price GetItemPrice(const std::string& itemId) const;
    const std::optional<std::vector<UIStoreBundleData>>& GetUIStoreBundlesData() const {
        return uiStoreBundlesData_;
    }
    std::vector<UIStoreBundleData> GetUIStoreBundlesData(const std::vector<StoreItem>& items) const;
    UIStoreBundleData GetUIStoreBundleData(const StoreItem& storeItem) const;

    void PurchaseItem(const std::string& itemId, std::function<void()> onSuccess,
                      std::function<void()> onFailure) const;

private:
    std::string storeId_;
    std::string catalog_;
    std::vector<StoreItem> storeItems_;
    std::optional<std::vector<UIStoreBundleData>> uiStoreBundlesData_;
};

}  // namespace hearts
