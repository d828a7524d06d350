/*
 * Answers questions about one store's items and prices, builds display data for its bundles and
 * sends purchases to the back end. Display data is built once, in the constructor, by joining each
 * store item with its catalog entry, so the catalog should be loaded before such a store is
 * created. Items that cannot be joined are logged and left out. Purchases report their outcome
 * only through callbacks.
 */
#include "backend/playfab_store.h"

#include <stdexcept>

#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "backend/playfab_bridge.h"
#include "backend/playfab_catalog.h"
#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"

namespace hearts {

PlayFabStore::PlayFabStore(std::string id, std::string catalog, std::vector<StoreItem> items,
                           bool createUIData)
    : storeId_(std::move(id)), catalog_(std::move(catalog)), storeItems_(std::move(items)) {
    // Runs after all the members above are set, because the build reads the items and names the
    // store in its log messages. Without the flag the optional stays unset, which differs from a
    // built but empty list.
    if (createUIData) {
        uiStoreBundlesData_ = GetUIStoreBundlesData(storeItems_);
    }
}

std::vector<std::string> PlayFabStore::GetStoreItemIds() const {
    std::vector<std::string> ids;
    for (const auto& item : storeItems_) {
        ids.push_back(item.ItemId);
    }
    return ids;
}

// The pointer refers into this store's own item list and is valid only while the store lives. If
// an id occurs twice, the first entry wins.
const StoreItem* PlayFabStore::GetItem(const std::string& itemId) const {
    for (const auto& item : storeItems_) {
        if (item.ItemId == itemId) {
            return &item;
        }
    }
    return nullptr;
}

const CatalogItem* PlayFabStore::GetCatalogItem(const std::string& itemId) const {
    auto* backend = BackendManager::Instance();
    // During start-up or shutdown there may be no back end or no catalog; callers then see the
    // same null as for an unknown item.
    if (backend == nullptr || !backend->Catalog()) {
        return nullptr;
    }
    return backend->Catalog()->GetItem(itemId);
}

PlayFabStore::Price PlayFabStore::GetItemPrice(const std::string& itemId) const {
    const StoreItem* item = GetItem(itemId);
    // An item without any price is answered like a missing one, which also keeps front() from
    // being called on an empty list.
    if (item == nullptr || item->VirtualCurrencyPrices.empty()) {
        return {};
    }
    return item->VirtualCurrencyPrices.front();
}

std::vector<UIStoreBundleData> PlayFabStore::GetUIStoreBundlesData(
    const std::vector<StoreItem>& items) const {
    std::vector<UIStoreBundleData> bundles;
    for (const auto& item : items) {
        // The exception is caught per item, so one bad entry costs only itself: with three items
        // and the second missing from the catalog, two bundles are returned.
        try {
            bundles.push_back(GetUIStoreBundleData(item));
        } catch (const std::exception& e) {
            DebugLogger::LogError(FormatComposite(
                "Skipping store item '{0}' in store '{1}' beacause of exception: {2}", item.ItemId,
                storeId_, e.what()));
        }
    }
    return bundles;
}

UIStoreBundleData PlayFabStore::GetUIStoreBundleData(const StoreItem& storeItem) const {
    const CatalogItem* bundle = GetCatalogItem(storeItem.ItemId);
    if (bundle == nullptr) {
        throw std::runtime_error("no catalog item " + storeItem.ItemId);
    }
    if (!bundle->Bundle) {
        throw std::runtime_error("no bundle information for " + storeItem.ItemId);
    }
    UIStoreBundleData data;
    data.ItemID = storeItem.ItemId;
    data.Name = bundle->DisplayName;
    data.Description = bundle->Description;
    // Only a diamond price is copied. An item sold in other currencies alone keeps the default
    // price fields.
    for (const auto& [currency, amount] : storeItem.VirtualCurrencyPrices) {
        if (currency == BackendConsts::Currency_Diamond) {
            data.PriceType = PriceType::HardCurrency;
            data.OriginalPrice = static_cast<float>(amount);
            data.OriginalPriceString = FormatComposite("{0}", data.OriginalPrice);
            break;
        }
    }
    // Folds repeated ids into amounts. A vector keeps the order of first appearance, which a map
    // would lose: A, B, A becomes A with 2, then B with 1.
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& id : bundle->Bundle->BundledItems) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&id](const auto& entry) { return entry.first == id; });
        if (it == counts.end()) {
            counts.emplace_back(id, 1);
        } else {
            ++it->second;
        }
    }
    for (const auto& [id, count] : counts) {
        // A bundled item missing from the catalog is still listed, with an empty name and
        // description, whereas a missing bundle rejects the whole entry.
        const CatalogItem* item = GetCatalogItem(id);
        UIStoreBundledItemData entry;
        entry.Name = item != nullptr ? item->DisplayName : std::string();
        entry.ItemID = id;
        entry.Description = item != nullptr ? item->Description : std::string();
        entry.Amount = count;
        entry.IconID = UIItemIconDatabase::GetIconID(id, count);
        data.BundledItems.push_back(std::move(entry));
    }
    // Diamonds are a currency and not a catalog item, so they get a fixed name and no item id, and
    // come after the items.
    if (auto hc =
            FindAmount(bundle->Bundle->BundledVirtualCurrencies, BackendConsts::Currency_Diamond)) {
        UIStoreBundledItemData diamonds;
        diamonds.Name = "Diamonds";
        diamonds.Amount = static_cast<int>(*hc);
        diamonds.IconID = UIItemIconDatabase::GetIconID(
            std::string(BackendConsts::Currency_Diamond), diamonds.Amount);
        data.BundledItems.push_back(std::move(diamonds));
    }
    return data;
}

void PlayFabStore::PurchaseItem(const std::string& itemId, std::function<void()> onSuccess,
                                std::function<void()> onFailure) const {
    auto* backend = BackendManager::Instance();
    // The failure callback runs before this method returns, so callers must be ready for it at
    // once.
    if (backend == nullptr) {
        DebugLogger::LogError("PlayFabStore: no back end to purchase " + itemId);
        if (onFailure) {
            onFailure();
        }
        return;
    }
    // Most failures offer a manual retry, but retrying cannot help a player who lacks the funds,
    // so that case is overridden to have no such handling.
    const APIActionData data(FormatComposite(PurchaseItemAPIAction, itemId), true,
                             ApiActionSpinnerType::Always,
                             APIActionFailureHandlingType::ManualRetry,
                             APIActionData::Overrides{{APIActionFailureType::InsufficientFunds,
                                                       APIActionFailureHandlingType::None}});
    backend->PlayFab().RequestPurchaseItem(itemId, *this, data, std::move(onSuccess),
                                           std::move(onFailure));
}

}  // namespace hearts
