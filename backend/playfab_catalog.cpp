/*
 * Answers lookups by scanning the loaded items in order and hands out pointers into catalogItems_,
 * not copies. Such a pointer holds only as long as the catalog object lives, so it must not be
 * kept past it.
 */
#include "backend/playfab_catalog.h"

#include <algorithm>

namespace hearts {

const CatalogItem* PlayFabCatalog::GetItem(const std::string& itemId) const {
    for (const auto& item : catalogItems_) {
        if (item.ItemId == itemId) {
            return &item;
        }
    }
    return nullptr;
}

std::vector<std::string> PlayFabCatalog::GetCatalogItemClasses() const {
    std::vector<std::string> classes;
    for (const auto& item : catalogItems_) {
        // Keeps first-seen order without duplicates: A, B, A yields A, B.
        if (std::find(classes.begin(), classes.end(), item.ItemClass) == classes.end()) {
            classes.push_back(item.ItemClass);
        }
    }
    return classes;
}

std::vector<const CatalogItem*> PlayFabCatalog::GetCatalogItemsOfClass(
    const std::string& itemClass) const {
    std::vector<const CatalogItem*> items;
    for (const auto& item : catalogItems_) {
        if (item.ItemClass == itemClass) {
            items.push_back(&item);
        }
    }
    return items;
}

}  // namespace hearts
