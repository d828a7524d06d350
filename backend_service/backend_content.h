#pragma once
// What the local back-end service serves to every player: the title's id and
// currencies, its catalogs with their drop tables, its stores and its title
// data, read once from the seed folder and checked as a whole.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/client/backend_client.h"

namespace platform::backend {

struct CurrencyDefinition {
    std::string CurrencyCode;
    std::string DisplayName;
    int InitialDeposit = 0;
};

struct DropTableNode {
    std::string ResultItemType;  // "ItemId" or "TableId"
    std::string ResultItem;
    int Weight = 0;
};

struct DropTable {
    std::string TableId;
    std::vector<DropTableNode> Nodes;
};

struct CatalogContent {
    std::string CatalogVersion;
    std::vector<CatalogItem> Items;  // in the order the service sends them
    std::map<std::string, DropTable> DropTables;

    const CatalogItem* Find(std::string_view itemId) const;
    std::unordered_map<std::string, std::size_t> index;
};

struct StoreContent {
    std::string StoreId;
    std::string CatalogVersion;
    std::vector<StoreItem> Items;

    const StoreItem* Find(std::string_view itemId) const;
};

class BackendContent {
public:
    // Reads "Title.json", every "Catalog*.json", "Stores.json" and every file
    // of "TitleData" (file name without extension = key, text = value).
    // Throws std::runtime_error naming the file and the culprit when the
    // content does not hold together (an unknown item, table or currency).
    static BackendContent Load(const std::filesystem::path& folder);

    const std::string& TitleId() const { return titleId_; }
    const std::string& PrimaryCatalogVersion() const { return primaryCatalog_; }
    const std::vector<CurrencyDefinition>& Currencies() const { return currencies_; }
    const CurrencyDefinition* FindCurrency(std::string_view code) const;
    // An empty version names the primary catalog; nullptr when unknown.
    const CatalogContent* Catalog(std::string_view version) const;
    const StoreContent* Store(std::string_view catalogVersion, std::string_view storeId) const;
    const std::map<std::string, std::string>& TitleData() const { return titleData_; }

private:
    void Check() const;

    std::string titleId_;
    std::string primaryCatalog_;
    std::vector<CurrencyDefinition> currencies_;
    std::map<std::string, CatalogContent, std::less<>> catalogs_;
    std::vector<StoreContent> stores_;
    std::map<std::string, std::string> titleData_;
};

}  // namespace platform::backend
