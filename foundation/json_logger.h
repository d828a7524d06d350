#pragma once
// One place for every local JSON file and every JSON conversion of a record,
// so they share the folder, "$type", indentation and date conventions.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/json.h"
#include "platform/io/log.h"

namespace hearts {

enum class DataType { PersistentData = 0, StreamingAsset = 1 };

// What a "$type" that the closed registry cannot resolve raises; a list
// drops such an element and reads on.
using JsonSerializationBinderException = platform::json::UnknownTypeError;

class JsonLogger {
public:
    // Empty (and logged) for an unsupported folder kind or a file name that
    // is not a single plain component.
    static std::filesystem::path GetFilePath(std::string_view filename, DataType type);

    // Empty text (logged) when the value cannot be written as JSON.
    template <class T>
    static std::string GetJsonString(const T& obj, bool indented, bool typeName) {
        auto text = TryGetJsonString(obj, indented, typeName);
        return text ? std::move(*text) : std::string();
    }

    // Null, with the failure logged as an exception, when `json` does not read as a T.
    template <class T>
    static std::shared_ptr<T> GetJsonObject(std::string_view json, bool typeName) {
        try {
            return FromText<T>(json, typeName);
        } catch (const std::exception& e) {
            LogReadFailure(e);
            return nullptr;
        }
    }

    // A copy through JSON: written without type names, read with `typeName`.
    template <class T>
    static std::shared_ptr<T> GetJsonObject(const T& obj, bool typeName) {
        auto text = TryGetJsonString(obj, false, false);
        if (!text) {
            return nullptr;
        }
        return GetJsonObject<T>(std::string_view(*text), typeName);
    }

    // Throws platform::json::Error on a syntax error or a root that is not an object.
    static platform::json::Json GetJObject(std::string_view json);

    template <class T>
    static void Write(std::string_view filename, const T& obj, bool indented, bool typeName,
                      DataType type) {
        const auto path = WritablePath(filename, type);
        if (path.empty()) {
            return;
        }
        if (auto text = TryGetJsonString(obj, indented, typeName)) {
            WriteToFile(path, *text);
        }
    }
    static void Write(std::string_view filename, std::string_view json, DataType type);
    // Replaces the file atomically; failures are logged, never raised.
    static void WriteToFile(const std::filesystem::path& path, std::string_view json);

    // Nothing for an invalid name or a missing packaged file (logged). A
    // persistent file that is missing or unreadable raises
    // std::filesystem::filesystem_error: callers check FileExists first.
    static std::optional<std::string> Read(std::string_view filename, DataType type);
    template <class T>
    static std::shared_ptr<T> Read(std::string_view filename, DataType type, bool typeName) {
        auto text = Read(filename, type);
        if (!text) {
            return nullptr;
        }
        return GetJsonObject<T>(std::string_view(*text), typeName);
    }
    static std::optional<std::string> ReadToString(const std::filesystem::path& path,
                                                   DataType type);

    // Always about the persistent-data folder, whatever `type` says.
    static bool FileExists(std::string_view filename, DataType type);
    // Names of the files directly in the persistent-data folder that contain `fileName`.
    static std::vector<std::string> GetLogs(std::string_view fileName);

    // Logs "Failed to load data: <key>" and throws std::out_of_range for a missing key.
    template <class T>
    static std::shared_ptr<T> ExtractJsonObjData(const std::map<std::string, std::string>& data,
                                                 const std::string& key, bool typeName) {
        auto it = data.find(key);
        if (it == data.end()) {
            platform::Log::Error("Failed to load data: " + key);
            throw std::out_of_range("missing key: " + key);
        }
        return GetJsonObject<T>(std::string_view(it->second), typeName);
    }

private:
    static platform::json::Options OptionsFor(bool typeName) { return {typeName, false}; }

    template <class T>
    static std::optional<std::string> TryGetJsonString(const T& obj, bool indented, bool typeName) {
        try {
            return platform::json::Dump(platform::json::ToJson(obj, OptionsFor(typeName)),
                                        indented);
        } catch (const std::exception& e) {
            LogWriteFailure(e);
            return std::nullopt;
        }
    }

    template <class T>
    static std::shared_ptr<T> FromText(std::string_view json, bool typeName) {
        const auto node = platform::json::Parse(json);
        if constexpr (platform::json::Record<T>) {
            // Through the pointer so that a polymorphic base reads its "$type".
            std::shared_ptr<T> out;
            platform::json::FromJson(node, out, OptionsFor(typeName));
            return out;
        } else {
            auto out = std::make_shared<T>();
            platform::json::FromJson(node, *out, OptionsFor(typeName));
            return out;
        }
    }

    static std::filesystem::path WritablePath(std::string_view filename, DataType type);
    static void LogReadFailure(const std::exception& e);
    static void LogWriteFailure(const std::exception& e);
};

// Deep copies of record graphs; objects shared inside the graph stay shared
// in the copy, and the copy shares nothing with the original. Serializer
// errors reach the caller.
class Cloner {
public:
    template <platform::json::Record T>
    static std::shared_ptr<T> Clone(const std::shared_ptr<T>& orig) {
        if (!orig) {
            return nullptr;
        }
        const platform::json::Options options{true, true};
        const auto node = platform::json::ToJson(orig, options);
        std::shared_ptr<T> copy;
        platform::json::FromJson(node, copy, options);
        return copy;
    }

    template <platform::json::Record T>
    static std::shared_ptr<T> Clone(const T& orig) {
        // A non-owning view, so the pointer serializer records the dynamic
        // class of `orig`; writing never modifies it.
        std::shared_ptr<T> view(std::shared_ptr<T>(), const_cast<T*>(&orig));
        return Clone(view);
    }
};

// Tab-separated tables: rows end at carriage returns, cells at tabs.
class TSVParser {
public:
    static constexpr char CarriageReturn = '\r';
    static constexpr char Tab = '\t';

    // Throws std::runtime_error("TSV Parsing failed.") nested over the cause.
    static std::vector<std::vector<std::string>> Parse(std::string_view tsvString);
};

}  // namespace hearts
