#pragma once
// The quick store of the three power-ups, built from the item store. Its
// screens are not built yet; it keeps the store it sells from.
#include <memory>

#include "backend/playfab_store.h"

namespace hearts {

class PowerUpQuickStore {
public:
    explicit PowerUpQuickStore(std::shared_ptr<PlayFabStore> store) : store_(std::move(store)) {}
    const std::shared_ptr<PlayFabStore>& Store() const { return store_; }

private:
    std::shared_ptr<PlayFabStore> store_;
};

}  // namespace hearts
