#pragma once
// The quick stores of the three power-ups: one diamond bundle each, cut out
// of the item store, and their purchase.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/playfab_store.h"
#include "meta/ui_store_bundle_data.h"

namespace hearts {

class PowerUpQuickStore {
public:
    static constexpr const char* goldenHandItemID = "goldenhand";
    static constexpr const char* pointsBlockerItemID = "pointblocker";
    static constexpr const char* undoItemID = "undo";
    static constexpr const char* notEnoughDiamondsMessage = "Not enough diamonds!";

    explicit PowerUpQuickStore(std::shared_ptr<PlayFabStore> store);
    // Cut from the given bundles, in store order.
    PowerUpQuickStore(std::shared_ptr<PlayFabStore> store,
                      const std::vector<UIStoreBundleData>& bundles);
    const std::shared_ptr<PlayFabStore>& Store() const { return store_; }

    // Each none until a bundle of the store matched.
    const std::optional<UIStoreBundleData>& GoldenHandQuickStore() const { return goldenHand_; }
    const std::optional<UIStoreBundleData>& PointsBlockerQuickStore() const {
        return pointsBlocker_;
    }
    const std::optional<UIStoreBundleData>& UndoQuickStore() const { return undo_; }

    // Buys one store item for its diamonds. On success the bought power-ups
    // are unlocked (an item that is no power-up is skipped).
    void PurchasePowerUp(const std::string& itemId, float price, std::function<void()> onSuccess,
                         std::function<void()> onFailure) const;

    // The purchase-result text the popup shows.
    static std::string PurchaseResultMessage(bool successful);

private:
    std::shared_ptr<PlayFabStore> store_;
    std::optional<UIStoreBundleData> goldenHand_;
    std::optional<UIStoreBundleData> pointsBlocker_;
    std::optional<UIStoreBundleData> undo_;
};

}  // namespace hearts
