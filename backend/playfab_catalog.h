#pragma once
// The mirror of the one catalog, loaded at login.
#include <memory>
#include <string>
#include <vector>

#include "backend/backend_client.h"
#include "foundation/json_logger.h"

namespace hearts {

class PlayFabCatalog {
public:
    PlayFabCatalog(std::string id, std::vector<CatalogItem> items)
        : catalogId_(std::move(id)), catalogItems_(std::move(items)) {}

    const std::string& CatalogId() const { return catalogId_; }
    void SetCatalogId(std::string id) { catalogId_ = std::move(id); }

    const CatalogItem* GetItem(const std::string& itemId) const;
    std::vector<std::string> GetCatalogItemClasses() const;
    std::vector<const CatalogItem*> GetCatalogItemsOfClass(const std::string& itemClass) const;
    const std::vector<CatalogItem>& Items() const { return catalogItems_; }

    // The item's custom data as T; null (logged) when it does not decode.
    template <class T>
    static std::shared_ptr<T> CustomData(const CatalogItem& item) {
        return JsonLogger::GetJsonObject<T>(item.CustomData, false);
    }

private:
    std::string catalogId_;
    std::vector<CatalogItem> catalogItems_;
};

}  // namespace hearts
