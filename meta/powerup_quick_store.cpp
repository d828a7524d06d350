/*
 * Picks one bundle for each power-up out of a store's bundles and carries out purchases through
 * that store. The constructor sorts bundles by text found in their item ids, and the getters hand
 * out what matched. A purchase goes to the store, whose success callback unlocks the bundled
 * power-ups, logs the spending and then tells the caller.
 */
#include "meta/powerup_quick_store.h"

#include <algorithm>
#include <cctype>

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "foundation/game_instance_manager.h"
#include "meta/powerup_data.h"
#include "services/analytics_manager.h"

namespace hearts {

namespace {
// Returns a reference, so the empty fallback is static and outlives the call. It serves both a
// null store and a store without bundle data.
const std::vector<UIStoreBundleData>& BundlesOf(const std::shared_ptr<PlayFabStore>& store) {
    static const std::vector<UIStoreBundleData> none;
    return store && store->GetUIStoreBundlesData() ? *store->GetUIStoreBundlesData() : none;
}
}  // namespace

PowerUpQuickStore::PowerUpQuickStore(std::shared_ptr<PlayFabStore> store)
    : PowerUpQuickStore(store, BundlesOf(store)) {}

PowerUpQuickStore::PowerUpQuickStore(std::shared_ptr<PlayFabStore> store,
                                     const std::vector<UIStoreBundleData>& bundles)
    : store_(std::move(store)) {
    for (const auto& bundle : bundles) {
        std::string id = bundle.ItemID;
        // The search texts are lower case, so the id is lowered first and "GoldenHand_3" matches
        // "goldenhand". The unsigned char parameter matters because tolower is undefined for
        // negative values.
        std::transform(id.begin(), id.end(), id.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // An id goes to the first text it contains, in this order. When several bundles match the
        // same power-up, the last one replaces the earlier ones.
        if (id.find(goldenHandItemID) != std::string::npos) {
            goldenHand_ = bundle;
        } else if (id.find(pointsBlockerItemID) != std::string::npos) {
            pointsBlocker_ = bundle;
        } else if (id.find(undoItemID) != std::string::npos) {
            undo_ = bundle;
        }
    }
}

void PowerUpQuickStore::PurchasePowerUp(const std::string& itemId, float price,
                                        std::function<void()> onSuccess,
                                        std::function<void()> onFailure) const {
    if (!store_) {
        if (onFailure) {
            onFailure();
        }
        return;
    }
    // The callback holds its own reference, so the store is still there for the catalog lookup
    // even if this object is gone by then.
    std::shared_ptr<const PlayFabStore> store = store_;
    store_->PurchaseItem(
        itemId,
        [store, itemId, price, onSuccess]() {
            auto* backend = BackendManager::Instance();
            auto* manager = GameInstanceManager::Instance();
            const CatalogItem* item = store->GetCatalogItem(itemId);
            // If anything is missing here the unlock is skipped, but the purchase is still logged
            // and reported as a success.
            if (backend != nullptr && manager != nullptr && item != nullptr && item->Bundle) {
                for (const auto& id : item->Bundle->BundledItems) {
                    // Diamonds and other items in a bundle have no power-up to unlock.
                    if (const PowerupData* data = manager->GetPowerupData(id)) {
                        backend->Progression().UnlockPowerup(data->PowerupID);
                    }
                }
            }
            // The cast drops any fraction of the price.
            AnalyticsManager::LogSpentCreditsPowerUp(static_cast<int>(price));
            if (onSuccess) {
                onSuccess();
            }
        },
        std::move(onFailure));
}

std::string PowerUpQuickStore::PurchaseResultMessage(bool successful) {
    return successful ? "Purchase complete!" : notEnoughDiamondsMessage;
}

}  // namespace hearts
