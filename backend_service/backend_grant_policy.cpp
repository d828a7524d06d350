/*
 * Decides whether a server script's request stays within the limits the title sets for it. Parse
 * turns JSON text into one entry per script name, and throws at the first malformed value rather
 * than returning a partial policy. The three checks then start from Find: an unnamed script is
 * refused, then the amount, the counts or the classes are compared with that script's entry. A
 * check returns the refusal as text and changes nothing, so callers must run it before they write.
 */
#include "backend_service/backend_grant_policy.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace platform::backend {

namespace {

using Json = platform::json::Json;

// A fraction is refused, and so is 3.0, because JSON parses it as a float. The dotted path in
// where, such as modifyCurrency.Currencies.XX.Min, ends up in the error and points to the bad
// entry.
long long RequireInteger(const Json& value, const std::string& where) {
    if (!value.is_number_integer()) {
        throw std::runtime_error(where + " is not a whole number");
    }
    return value.get<long long>();
}

}  // namespace

BackendGrantPolicy BackendGrantPolicy::Parse(std::string_view text) {
    // With exceptions switched off, broken JSON yields a discarded value. That value is not an
    // object, so bad syntax and a wrong top-level type share the error below.
    const Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        throw std::runtime_error("the grant policy is not a JSON object");
    }
    BackendGrantPolicy policy;
    for (const auto& [name, body] : root.items()) {
        if (!body.is_object()) {
            throw std::runtime_error("the grant policy of " + name + " is not an object");
        }
        Script script;
        if (auto it = body.find("Currencies"); it != body.end()) {
            for (const auto& [code, bound] : it->items()) {
                const std::string where = name + ".Currencies." + code;
                if (!bound.is_object() || !bound.contains("Min") || !bound.contains("Max")) {
                    throw std::runtime_error(where + " needs Min and Max");
                }
                Bound b{RequireInteger(bound["Min"], where + ".Min"),
                        RequireInteger(bound["Max"], where + ".Max")};
                // Equal bounds are accepted and permit exactly one amount.
                if (b.Min > b.Max) {
                    throw std::runtime_error(where + " has Min above Max");
                }
                script.currencies.emplace(code, b);
            }
        }
        if (auto it = body.find("Items"); it != body.end()) {
            for (const auto& [id, most] : it->items()) {
                script.items.emplace(id,
                                     static_cast<int>(RequireInteger(most, name + ".Items." + id)));
            }
        }
        if (auto it = body.find("ItemClasses"); it != body.end()) {
            if (!it->is_array()) {
                throw std::runtime_error(name + ".ItemClasses is not a list");
            }
            for (const auto& c : *it) {
                if (!c.is_string()) {
                    throw std::runtime_error(name + ".ItemClasses holds a non-text");
                }
                script.revocableClasses.push_back(c.get<std::string>());
            }
        }
        // Without MaxItems the limit stays 0, so a script that lists Items or ItemClasses but no
        // MaxItems has every non-empty list refused.
        if (auto it = body.find("MaxItems"); it != body.end()) {
            script.maxItems = static_cast<int>(RequireInteger(*it, name + ".MaxItems"));
        }
        policy.scripts_.emplace(name, std::move(script));
    }
    return policy;
}

const BackendGrantPolicy::Script* BackendGrantPolicy::Find(std::string_view script) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = scripts_.find(script);
    return it == scripts_.end() ? nullptr : &it->second;
}

std::optional<std::string> BackendGrantPolicy::CheckCurrency(std::string_view script,
                                                             std::string_view code,
                                                             long long amount) const {
    const Script* s = Find(script);
    if (s == nullptr) {
        return fmt::format("{} may not change currencies", script);
    }
    auto it = s->currencies.find(code);
    if (it == s->currencies.end()) {
        return fmt::format("{} may not change the currency '{}'", script, code);
    }
    // Both ends are inclusive. With Min -50 and Max 100, the amounts -50 and 100 pass, while -51
    // and 101 are refused.
    if (amount < it->second.Min || amount > it->second.Max) {
        return fmt::format("{} moves {} by {} to {} at once, not {}", script, code, it->second.Min,
                           it->second.Max, amount);
    }
    return std::nullopt;
}

std::optional<std::string> BackendGrantPolicy::CheckItems(
    std::string_view script, const std::vector<std::string>& itemIds) const {
    const Script* s = Find(script);
    if (s == nullptr) {
        return fmt::format("{} may not grant items", script);
    }
    if (static_cast<int>(itemIds.size()) > s->maxItems) {
        return fmt::format("{} grants at most {} items at once, not {}", script, s->maxItems,
                           itemIds.size());
    }
    // Repeats in the list count together against the item's limit. With a limit of 2, the list a,
    // b, a, a fails at its last entry, where the count reaches 3. The keys are views into itemIds,
    // which outlives this map.
    std::map<std::string_view, int> counts;
    for (const auto& id : itemIds) {
        auto it = s->items.find(id);
        if (it == s->items.end()) {
            return fmt::format("{} may not grant '{}'", script, id);
        }
        if (++counts[id] > it->second) {
            return fmt::format("{} grants at most {} of '{}' at once", script, it->second, id);
        }
    }
    return std::nullopt;
}

std::optional<std::string> BackendGrantPolicy::CheckRevoke(
    std::string_view script, const std::vector<std::string>& itemClasses) const {
    const Script* s = Find(script);
    if (s == nullptr) {
        return fmt::format("{} may not revoke items", script);
    }
    // Revoking shares MaxItems with granting, so one number caps both kinds of list for a script.
    if (static_cast<int>(itemClasses.size()) > s->maxItems) {
        return fmt::format("{} revokes at most {} items at once, not {}", script, s->maxItems,
                           itemClasses.size());
    }
    for (const auto& c : itemClasses) {
        if (std::find(s->revocableClasses.begin(), s->revocableClasses.end(), c) ==
            s->revocableClasses.end()) {
            return fmt::format("{} may not revoke an item of class '{}'", script, c);
        }
    }
    return std::nullopt;
}

}  // namespace platform::backend
