/*
 * Builds the settings asset and its ten entries from JSON. The asset's LoadAsset walks a table of
 * member names and has LoadEntry resolve each one, which ends in the entry's own LoadAsset.
 * Failure travels upwards as null: one bad entry makes the whole asset fail.
 */
#include "table/transition_settings.h"

#include <string>
#include <utility>

#include "foundation/debug_logger.h"
#include "platform/io/resources.h"

namespace hearts {

std::shared_ptr<CardTransitionSettingsScriptableObject>
CardTransitionSettingsScriptableObject::LoadAsset(const platform::json::Json& data,
                                                  std::string_view path) {
    auto asset = std::make_shared<CardTransitionSettingsScriptableObject>();
    try {
        // Fills a new object, so a record that fails halfway is dropped and no caller sees it
        // partly read.
        platform::json::FromJson(data, *asset);
    } catch (const platform::json::Error& e) {
        DebugLogger::LogError("Card transition settings \"" + std::string(path) +
                              "\": " + e.what());
        return nullptr;
    }
    return asset;
}

namespace {

// Built afresh rather than taken from the asset cache, whose assets are
// read-only: these entries are retuned at run time.
TransitionSettingsScriptableObject::Entry LoadEntry(const platform::json::Json& data,
                                                    const char* member, std::string_view owner) {
    auto it = data.find(member);
    if (it == data.end()) {
        DebugLogger::LogError("Transition settings \"" + std::string(owner) + "\" have no \"" +
                              member + "\"");
        return nullptr;
    }
    // A string is the path of a separate asset; anything else is taken as the entry itself.
    if (it->is_string()) {
        const auto path = it->get<std::string>();
        auto json = platform::Resources::LoadJson(path);
        return json ? CardTransitionSettingsScriptableObject::LoadAsset(*json, path) : nullptr;
    }
    // An inline entry has no path of its own, so messages name it by owner and member, such as
    // "TransitionSettings/DealFlip" for an owner called "TransitionSettings".
    return CardTransitionSettingsScriptableObject::LoadAsset(*it,
                                                             std::string(owner) + "/" + member);
}

}  // namespace

std::shared_ptr<TransitionSettingsScriptableObject> TransitionSettingsScriptableObject::LoadAsset(
    const platform::json::Json& data, std::string_view path) {
    if (!data.is_object()) {
        DebugLogger::LogError("Transition settings \"" + std::string(path) +
                              "\" are not an object");
        return nullptr;
    }
    auto asset = std::make_shared<TransitionSettingsScriptableObject>();
    // Ties each JSON member to the field it fills. A new kind of move needs a row here, or its
    // entry stays null.
    const std::pair<const char*, Entry*> entries[] = {
        {"DealFlip", &asset->dealFlip},         {"DealNoFlip", &asset->dealNoFlip},
        {"SendPass", &asset->sendPass},         {"ReceivePass", &asset->receivePass},
        {"LocalPlay", &asset->localPlay},       {"OpponentPlay", &asset->opponentPlay},
        {"TrickWon", &asset->trickWon},         {"TrickCollect", &asset->trickCollect},
        {"GoldenHandIn", &asset->goldenHandIn}, {"GoldenHandOut", &asset->goldenHandOut},
    };
    for (const auto& [member, entry] : entries) {
        *entry = LoadEntry(data, member, path);
        // Stops at the first entry that fails, so the later ones are neither read nor reported.
        if (!*entry) {
            return nullptr;
        }
    }
    return asset;
}

}  // namespace hearts
