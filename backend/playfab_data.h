#pragma once
// Base of every title-data and user-data record: its back-end key, the hook
// the loader runs after reading, the variant lookup of tunable values, and the
// upload of a changed user record.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/composite_format.h"
#include "platform/json.h"

namespace hearts {

class PlayFabData {
public:
    virtual ~PlayFabData() = default;

    const std::string& PlayFabKey() const { return playFabKey_; }
    void SetPlayFabKey(std::string key) { playFabKey_ = std::move(key); }

    // Runs after the record was read (newData false) or made empty because
    // its key was missing or unreadable (newData true).
    virtual void Initialize(bool /*newData*/) {}

    virtual void Serialize(platform::json::Archive&) {}

    // The value stored under the variant; "default" and "Default" stand for
    // each other. Throws "Missing variant {0} for {1}" otherwise.
    template <class V>
    static const V& GetPropertyVariant(std::string_view dataId,
                                       const std::map<std::string, V>& variants,
                                       const std::string& variant) {
        return variants.at(GetValidVariant(dataId, variants, variant));
    }

    template <class V>
    static std::string GetValidVariant(std::string_view dataId,
                                       const std::map<std::string, V>& variants,
                                       const std::string& variant) {
        if (variants.contains(variant)) {
            return variant;
        }
        if (variant == "default" && variants.contains("Default")) {
            return "Default";
        }
        if (variant == "Default" && variants.contains("default")) {
            return "default";
        }
        throw std::runtime_error(FormatComposite("Missing variant {0} for {1}", variant, dataId));
    }

    // Writes the record as the player's user data under its key. The back end
    // is not connected yet, so the upload is skipped.
    void Upload(std::string_view dataId, bool typeName);

private:
    std::string playFabKey_;
};

}  // namespace hearts
