#pragma once
// Base of every title-data and user-data record: its back-end key, the hook
// the builders run after reading, the variant lookup of tunable values, and the
// upload of a changed user record.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "foundation/json_logger.h"
#include "platform/io/json.h"

namespace hearts {

class PlayFabData {
public:
    static constexpr const char* defaultVariant = "default";
    static constexpr const char* DefaultVariant = "Default";
    static constexpr const char* UploadDataAPIAction = "U:{0}:{1}";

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
        if (variant == defaultVariant && variants.contains(DefaultVariant)) {
            return DefaultVariant;
        }
        if (variant == DefaultVariant && variants.contains(defaultVariant)) {
            return defaultVariant;
        }
        throw std::runtime_error(FormatComposite("Missing variant {0} for {1}", variant, dataId));
    }

    // Writes the whole record as the player's user data under its key, as a
    // queued request retried until it succeeds. A record without a key (made
    // outside the builders) is not uploaded.
    void Upload(std::string_view dataId, bool typeName);

    // A title-data record read from its text, or a new one when the text is
    // missing, empty or unreadable. A failing Initialize is logged; the
    // record is still returned.
    template <class T>
    static std::shared_ptr<T> GetTitleData(const std::map<std::string, std::string>* titleData,
                                           const std::string& playFabKey, bool typeName) {
        auto [record, newData] = ReadRecord<T>(titleData, playFabKey, typeName);
        record->SetPlayFabKey(playFabKey);
        try {
            record->Initialize(newData);
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
        return record;
    }

    // The same for user data, given each record's text value; an error
    // raised by Initialize reaches the caller.
    template <class T>
    static std::shared_ptr<T> GetUserData(const std::map<std::string, std::string>* userData,
                                          const std::string& playFabKey, bool typeName) {
        auto [record, newData] = ReadRecord<T>(userData, playFabKey, typeName);
        record->SetPlayFabKey(playFabKey);
        record->Initialize(newData);
        return record;
    }

private:
    template <class T>
    static std::pair<std::shared_ptr<T>, bool> ReadRecord(
        const std::map<std::string, std::string>* data, const std::string& key, bool typeName) {
        if (data != nullptr && !key.empty()) {
            if (auto it = data->find(key); it != data->end() && !it->second.empty()) {
                if (auto record = JsonLogger::GetJsonObject<T>(it->second, typeName)) {
                    return {record, false};
                }
            }
        }
        return {std::make_shared<T>(), true};
    }

    std::string playFabKey_;
};

}  // namespace hearts
