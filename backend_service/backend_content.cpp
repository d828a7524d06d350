/*
 * Loads the title's definition, catalogs, stores and title data from a folder of JSON files and
 * answers lookups in them. Load reads the title first, because stores without a catalog version
 * fall back to its primary catalog, then the catalogs, the stores and the title data. Only when
 * everything is in memory does Check follow the references between them, so the order of entries
 * in the files does not matter. Broken content ends the load with a std::runtime_error that names
 * the culprit. The lookups return pointers into the loaded content, or null when nothing matches.
 */
#include "backend_service/backend_content.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/io/storage.h"

namespace platform::backend {

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::error_code error;
    auto text = FileStore::ReadFile(path, error);
    if (!text) {
        // A read can yield no text without setting an error code; that case is reported as a
        // missing file.
        throw std::runtime_error(
            fmt::format("cannot read {}: {}", path.string(), error ? error.message() : "missing"));
    }
    return *text;
}

// Adds the path to a parse error, which would not name the file by itself. A failed read is a
// std::runtime_error, not a Json::exception, so it passes through with its own message.
Json ReadJson(const std::filesystem::path& path) {
    try {
        return Json::parse(ReadText(path));
    } catch (const Json::exception& e) {
        throw std::runtime_error(fmt::format("{} is not valid JSON: {}", path.string(), e.what()));
    }
}

// A missing key, a value of another type and a parent that is not an object all give an empty
// string. Callers that require the field must therefore test for emptiness.
std::string Text(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Entries that are not strings are dropped without an error, so the result can be shorter than the
// array.
std::vector<std::string> Texts(const Json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it != j.end() && it->is_array()) {
        for (const auto& v : *it) {
            if (v.is_string()) {
                out.push_back(v.get<std::string>());
            }
        }
    }
    return out;
}

// Stricter than the text helpers: an absent key means no amounts, but a present value of the wrong
// shape throws. A mistyped price thus stops the load instead of making an item look unpriced.
CurrencyAmounts Amounts(const Json& j, const char* key, const std::string& where) {
    CurrencyAmounts out;
    auto it = j.find(key);
    if (it == j.end()) {
        return out;
    }
    if (!it->is_object()) {
        throw std::runtime_error(fmt::format("{}: {} must be an object", where, key));
    }
    for (const auto& [code, amount] : it->items()) {
        // The parser marks only non-negative whole numbers as unsigned, so 0 and 250 pass while
        // -1, 1.5 and a quoted "250" are refused.
        if (!amount.is_number_unsigned()) {
            throw std::runtime_error(
                fmt::format("{}: {} of {} must be a whole number of at least 0", where, key, code));
        }
        out.emplace_back(code, amount.get<std::uint32_t>());
    }
    return out;
}

// Reads one catalog entry. The version comes from the enclosing file, and references to other
// items stay plain ids until Check resolves them.
CatalogItem ReadCatalogItem(const Json& j, const std::string& version) {
    CatalogItem item;
    item.ItemId = Text(j, "ItemId");
    const std::string where = "catalog item '" + item.ItemId + "'";
    // Also catches an array entry that is not an object, since every field of it reads as empty.
    // The message names the catalog because there is no id to show.
    if (item.ItemId.empty()) {
        throw std::runtime_error("catalog " + version + ": an item has no ItemId");
    }
    item.ItemClass = Text(j, "ItemClass");
    item.CatalogVersion = version;
    item.DisplayName = Text(j, "DisplayName");
    item.Description = Text(j, "Description");
    item.CustomData = Text(j, "CustomData");
    item.Tags = Texts(j, "Tags");
    item.VirtualCurrencyPrices = Amounts(j, "VirtualCurrencyPrices", where);
    // The optional is set only when the section is present, so later code can tell a bundle with
    // no contents from an item that is no bundle.
    if (auto it = j.find("Bundle"); it != j.end() && it->is_object()) {
        CatalogItemBundleInfo bundle;
        bundle.BundledItems = Texts(*it, "BundledItems");
        bundle.BundledResultTables = Texts(*it, "BundledResultTables");
        bundle.BundledVirtualCurrencies = Amounts(*it, "BundledVirtualCurrencies", where);
        item.Bundle = std::move(bundle);
    }
    if (auto it = j.find("Container"); it != j.end() && it->is_object()) {
        CatalogItemContainerInfo container;
        container.ItemContents = Texts(*it, "ItemContents");
        container.ResultTableContents = Texts(*it, "ResultTableContents");
        container.VirtualCurrencyContents = Amounts(*it, "VirtualCurrencyContents", where);
        // An empty key id is treated as no key; otherwise Check would look for an item with an
        // empty name and fail.
        if (auto key = Text(*it, "KeyItemId"); !key.empty()) {
            container.KeyItemId = key;
        }
        item.Container = std::move(container);
    }
    if (auto it = j.find("Consumable"); it != j.end() && it->is_object()) {
        CatalogItemConsumableInfo consumable;
        // A consumable without a usable count is still a consumable: the section is set and
        // UsageCount keeps its default.
        if (auto uses = it->find("UsageCount"); uses != it->end() && uses->is_number_unsigned()) {
            consumable.UsageCount = uses->get<std::uint32_t>();
        }
        item.Consumable = consumable;
    }
    if (auto it = j.find("IsStackable"); it != j.end() && it->is_boolean()) {
        item.IsStackable = it->get<bool>();
    }
    return item;
}

}  // namespace

// The index stores positions, not pointers, so it stays valid when the catalog is moved into the
// content or its item list is reallocated.
const CatalogItem* CatalogContent::Find(std::string_view itemId) const {
    auto it = index.find(std::string(itemId));
    return it == index.end() ? nullptr : &Items[it->second];
}

// A linear scan that returns the first match, or null when the store does not sell the item.
const StoreItem* StoreContent::Find(std::string_view itemId) const {
    for (const auto& item : Items) {
        if (item.ItemId == itemId) {
            return &item;
        }
    }
    return nullptr;
}

// Builds the content in a local object and returns it only after Check has passed, so a caller
// never receives a partly loaded one.
BackendContent BackendContent::Load(const std::filesystem::path& folder) {
    BackendContent content;

    const Json title = ReadJson(folder / "Title.json");
    content.titleId_ = Text(title, "TitleId");
    content.primaryCatalog_ = Text(title, "PrimaryCatalogVersion");
    if (auto it = title.find("Currencies"); it != title.end() && it->is_array()) {
        for (const auto& c : *it) {
            CurrencyDefinition currency;
            currency.CurrencyCode = Text(c, "CurrencyCode");
            currency.DisplayName = Text(c, "DisplayName");
            // Accepts negative whole numbers too; a value of any other type leaves the default
            // deposit in place.
            if (auto d = c.find("InitialDeposit"); d != c.end() && d->is_number_integer()) {
                currency.InitialDeposit = d->get<int>();
            }
            // The search covers the currencies added so far, so the second of two equal codes is
            // the one refused.
            if (currency.CurrencyCode.empty() || content.FindCurrency(currency.CurrencyCode)) {
                throw std::runtime_error("Title.json: a currency code is empty or repeated");
            }
            content.currencies_.push_back(std::move(currency));
        }
    }

    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The overload with an error code yields an empty range, instead of throwing, if the folder
    // cannot be opened.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting makes the load repeatable, including which of two
    // files with the same version is blamed.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        // Several catalogs may lie side by side: any JSON file whose name begins with Catalog
        // counts, and the version comes from its contents, not its name.
        if (!name.starts_with("Catalog") || path.extension() != ".json") {
            continue;
        }
        const Json j = ReadJson(path);
        CatalogContent catalog;
        catalog.CatalogVersion = Text(j, "CatalogVersion");
        // An empty version must be refused because lookups use it to mean the primary catalog.
        if (catalog.CatalogVersion.empty() || content.catalogs_.contains(catalog.CatalogVersion)) {
            throw std::runtime_error(name + ": the catalog version is empty or repeated");
        }
        if (auto it = j.find("Catalog"); it != j.end() && it->is_array()) {
            for (const auto& item : *it) {
                catalog.Items.push_back(ReadCatalogItem(item, catalog.CatalogVersion));
                // The reference points into the item list and holds only until the next push_back,
                // so it must not be kept beyond this pass.
                const auto& id = catalog.Items.back().ItemId;
                // The position is the size after adding, less one: the third item gets index 2.
                // The emplace fails for a known id, which reveals a duplicate.
                if (!catalog.index.emplace(id, catalog.Items.size() - 1).second) {
                    throw std::runtime_error(name + ": item '" + id + "' is listed twice");
                }
            }
        }
        if (auto it = j.find("DropTables"); it != j.end() && it->is_array()) {
            for (const auto& t : *it) {
                DropTable table;
                table.TableId = Text(t, "TableId");
                if (auto nodes = t.find("Nodes"); nodes != t.end() && nodes->is_array()) {
                    for (const auto& n : *nodes) {
                        DropTableNode node;
                        node.ResultItemType = Text(n, "ResultItemType");
                        node.ResultItem = Text(n, "ResultItem");
                        // A weight that is absent or not a whole number keeps the default here;
                        // Check later refuses every weight below 1.
                        if (auto w = n.find("Weight"); w != n.end() && w->is_number_integer()) {
                            node.Weight = w->get<int>();
                        }
                        table.Nodes.push_back(std::move(node));
                    }
                }
                // Nothing moves until the assignment itself runs, so the table's id is still
                // intact when it is read as the key.
                catalog.DropTables[table.TableId] = std::move(table);
            }
        }
        content.catalogs_.emplace(catalog.CatalogVersion, std::move(catalog));
    }

    const Json stores = ReadJson(folder / "Stores.json");
    if (auto it = stores.find("Stores"); it != stores.end() && it->is_array()) {
        for (const auto& s : *it) {
            StoreContent store;
            store.StoreId = Text(s, "StoreId");
            store.CatalogVersion = Text(s, "CatalogVersion");
            // Filled in before the duplicate check below, so a store that omits the version
            // collides with one of the same id that names the primary catalog outright.
            if (store.CatalogVersion.empty()) {
                store.CatalogVersion = content.primaryCatalog_;
            }
            if (auto items = s.find("Store"); items != s.end() && items->is_array()) {
                for (const auto& i : *items) {
                    StoreItem item;
                    item.ItemId = Text(i, "ItemId");
                    item.VirtualCurrencyPrices =
                        Amounts(i, "VirtualCurrencyPrices", "store '" + store.StoreId + "'");
                    store.Items.push_back(std::move(item));
                }
            }
            // Ids need to be unique only within a catalog: the same store id under two catalog
            // versions is accepted.
            if (content.Store(store.CatalogVersion, store.StoreId) != nullptr) {
                throw std::runtime_error("Stores.json: store '" + store.StoreId +
                                         "' is listed twice");
            }
            content.stores_.push_back(std::move(store));
        }
    }

    const auto titleDataFolder = folder / "TitleData";
    files.clear();
    // Title data is optional: a folder that cannot be opened gives an empty range and no entries.
    for (const auto& entry : std::filesystem::directory_iterator(titleDataFolder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    for (const auto& path : files) {
        // The file name without its extension becomes the key, and the text is stored as read,
        // without being parsed. No sorting is needed, as names in one folder are distinct.
        content.titleData_[path.stem().string()] = ReadText(path);
    }

    content.Check();
    return content;
}

// Throws at the first broken reference and changes nothing. It relies on every catalog, table and
// store being loaded already, so entries may refer to ones listed after them.
void BackendContent::Check() const {
    if (titleId_.empty()) {
        throw std::runtime_error("Title.json: TitleId is missing");
    }
    // The empty version asks for the primary catalog. This also catches a title that names none,
    // because no catalog can have an empty version.
    if (Catalog("") == nullptr) {
        throw std::runtime_error("Title.json: the primary catalog '" + primaryCatalog_ +
                                 "' has no catalog file");
    }
    auto checkAmounts = [this](const CurrencyAmounts& amounts, const std::string& where) {
        for (const auto& [code, amount] : amounts) {
            if (FindCurrency(code) == nullptr) {
                throw std::runtime_error(where + " names the unknown currency '" + code + "'");
            }
        }
    };
    for (const auto& [version, catalog] : catalogs_) {
        // Ids are resolved within the catalog being checked, so a bundle, container or drop table
        // cannot refer to an item of another catalog.
        auto checkItems = [&](const std::vector<std::string>& ids, const std::string& where) {
            for (const auto& id : ids) {
                if (catalog.Find(id) == nullptr) {
                    throw std::runtime_error(where + " names the unknown item '" + id + "'");
                }
            }
        };
        auto checkTables = [&](const std::vector<std::string>& ids, const std::string& where) {
            for (const auto& id : ids) {
                if (!catalog.DropTables.contains(id)) {
                    throw std::runtime_error(where + " names the unknown drop table '" + id + "'");
                }
            }
        };
        for (const auto& item : catalog.Items) {
            const std::string where = "catalog item '" + item.ItemId + "'";
            checkAmounts(item.VirtualCurrencyPrices, where);
            if (item.Bundle) {
                checkItems(item.Bundle->BundledItems, where);
                checkTables(item.Bundle->BundledResultTables, where);
                checkAmounts(item.Bundle->BundledVirtualCurrencies, where);
            }
            if (item.Container) {
                checkItems(item.Container->ItemContents, where);
                checkTables(item.Container->ResultTableContents, where);
                checkAmounts(item.Container->VirtualCurrencyContents, where);
                if (item.Container->KeyItemId) {
                    // Wraps the single key in a list to reuse the same check; the key must be an
                    // item of this catalog as well.
                    checkItems({*item.Container->KeyItemId}, where);
                }
            }
        }
        for (const auto& [id, table] : catalog.DropTables) {
            const std::string where = "drop table '" + id + "'";
            int total = 0;
            for (const auto& node : table.Nodes) {
                // Refusing weights below 1 gives every listed result a share: weights 1 and 3 make
                // a total of 4.
                if (node.Weight <= 0) {
                    throw std::runtime_error(where + " has a weight below 1");
                }
                total += node.Weight;
                // A result is either an item or another drop table, and the type decides where its
                // id is looked up. Any other type is an error, so a new kind of result needs a
                // branch here.
                if (node.ResultItemType == "ItemId") {
                    checkItems({node.ResultItem}, where);
                } else if (node.ResultItemType == "TableId") {
                    checkTables({node.ResultItem}, where);
                } else {
                    throw std::runtime_error(where + " has a result of unknown type '" +
                                             node.ResultItemType + "'");
                }
            }
            // As every weight is at least 1, a total of 0 can only mean that the table has no
            // nodes and nothing could be drawn from it.
            if (total == 0) {
                throw std::runtime_error(where + " is empty");
            }
        }
    }
    for (const auto& store : stores_) {
        const std::string where = "store '" + store.StoreId + "'";
        const CatalogContent* catalog = Catalog(store.CatalogVersion);
        if (catalog == nullptr) {
            throw std::runtime_error(where + " names the unknown catalog '" + store.CatalogVersion +
                                     "'");
        }
        for (const auto& item : store.Items) {
            // Each item is looked up in the store's own catalog, so being present in the primary
            // catalog is not enough for a store that names another.
            if (catalog->Find(item.ItemId) == nullptr) {
                throw std::runtime_error(where + " sells the unknown item '" + item.ItemId + "'");
            }
            // Catalog items may lack a price, but whatever a store sells must have at least one.
            if (item.VirtualCurrencyPrices.empty()) {
                throw std::runtime_error(where + " has no price for '" + item.ItemId + "'");
            }
            checkAmounts(item.VirtualCurrencyPrices, where);
        }
    }
}

// Codes must match exactly, including case. Load also uses this on the unfinished list to find
// repeats.
const CurrencyDefinition* BackendContent::FindCurrency(std::string_view code) const {
    for (const auto& currency : currencies_) {
        if (currency.CurrencyCode == code) {
            return &currency;
        }
    }
    return nullptr;
}

// An empty version stands for the primary catalog. The pointer refers into this content and must
// not outlive it.
const CatalogContent* BackendContent::Catalog(std::string_view version) const {
    auto it = catalogs_.find(version.empty() ? std::string_view(primaryCatalog_) : version);
    return it == catalogs_.end() ? nullptr : &it->second;
}

const StoreContent* BackendContent::Store(std::string_view catalogVersion,
                                          std::string_view storeId) const {
    // Resolves the empty version in the same way as Catalog, so both lookups agree on which
    // catalog is meant. It can be compared directly because Load never leaves a store's version
    // blank when a primary catalog is named.
    const std::string_view version =
        catalogVersion.empty() ? std::string_view(primaryCatalog_) : catalogVersion;
    for (const auto& store : stores_) {
        if (store.StoreId == storeId && store.CatalogVersion == version) {
            return &store;
        }
    }
    return nullptr;
}

}  // namespace platform::backend
