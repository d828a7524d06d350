#pragma once
// What the server scripts may grant, take or revoke at the client's asking:
// per script, the currencies it may move with the bounds of one call, the
// items it may grant with the most of each in one call, and the item classes
// it may revoke. It is read from the title data "GrantPolicy", so that the
// title's owner, not the client, decides it. Anything it does not name is
// refused.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/client/backend_client.h"

namespace platform::backend {

class BackendGrantPolicy {
public:
    static constexpr std::string_view kTitleDataKey = "GrantPolicy";

    struct Bound {
        long long Min = 0;
        long long Max = 0;
    };

    // A policy that allows nothing.
    BackendGrantPolicy() = default;
    // Throws std::runtime_error naming the culprit when the text is not a
    // policy.
    static BackendGrantPolicy Parse(std::string_view text);

    // Each returns why the call is refused, or nothing when it is allowed.
    std::optional<std::string> CheckCurrency(std::string_view script, std::string_view code,
                                             long long amount) const;
    std::optional<std::string> CheckItems(std::string_view script,
                                          const std::vector<std::string>& itemIds) const;
    std::optional<std::string> CheckRevoke(std::string_view script,
                                           const std::vector<std::string>& itemClasses) const;

private:
    struct Script {
        std::map<std::string, Bound, std::less<>> currencies;
        std::map<std::string, int, std::less<>> items;
        std::vector<std::string> revocableClasses;
        int maxItems = 0;
    };
    const Script* Find(std::string_view script) const;

    std::map<std::string, Script, std::less<>> scripts_;
};

}  // namespace platform::backend
