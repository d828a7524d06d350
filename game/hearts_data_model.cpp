/*
 * Holds the record of one game, its set-up and its command list, and moves it to and from JSON.
 * Serialize serves both directions; on reading it also checks the result and throws if an entry
 * was lost or the seats don't add up. Save swaps in the given commands and writes the model, and
 * Read brings it back or answers null when the file can't be reached. LoadAsset reads the same
 * record from an asset's "model" object, turning failures into a log entry and null.
 */
#include "game/hearts_data_model.h"

#include <array>
#include <exception>
#include <filesystem>
#include <utility>

#include "foundation/json_logger.h"
#include "platform/io/log.h"

namespace hearts {
namespace {

using platform::Log;
using platform::json::Archive;
using platform::json::Error;
using platform::json::Json;

template <class E, std::size_t N>
void SerializeMemberName(Archive& ar, std::string_view key,
                         const std::array<std::pair<E, std::string_view>, N>& names, E& value) {
    // The text starts as the name of the current value. Writing sends it out as it is; reading
    // parses what came in, so "Left" sets PassDirection::Left while "left" throws.
    std::string text(MemberName(names, value));
    ar(key, text);
    if (ar.IsReading()) {
        const auto parsed = ParseMemberName(names, text);
        if (!parsed) {
            throw Error("HeartsDataModel: \"" + std::string(key) + "\" is not a member name: \"" +
                        text + "\"");
        }
        value = *parsed;
    }
}

// List elements of unknown classes are dropped on reading, and null elements
// read as empty ones; in this record either would change the game.
void CheckListRead(const Json& node, std::string_view key, std::size_t readCount) {
    const auto list = node.find(std::string(key));
    // An absent or null list passes here; for the players, the seat count in CheckReadRecord still
    // applies.
    if (list == node.end() || list->is_null()) {
        return;
    }
    if (list->size() != readCount) {
        throw Error("HeartsDataModel: an element of \"" + std::string(key) +
                    "\" has an unknown type");
    }
    // The sizes can't show a null element, because it is read as an empty one and still counted:
    // four seats with one null compare as 4 and 4.
    for (const auto& element : *list) {
        if (!element.is_object()) {
            throw Error("HeartsDataModel: an element of \"" + std::string(key) +
                        "\" is not an object");
        }
    }
}

}  // namespace

void HeartsDataModel::SetPlayerDifficultyLevel(int playerID, int difficultyLevel) {
    if (playerID < 0 || playerID >= static_cast<int>(players_.size())) {
        Log::Error("HeartsDataModel: no seat " + std::to_string(playerID) +
                   " to set the difficulty level of");
        return;
    }
    players_[static_cast<std::size_t>(playerID)].SetDifficultyLevel(difficultyLevel);
}

void HeartsDataModel::Save(CommandGroupList commands, std::string_view fileName) {
    // Serialize writes commands_, so the list has to be in place before the write.
    commands_ = std::move(commands);
    JsonLogger::Write(fileName, *this, true, true, DataType::PersistentData);
}

std::shared_ptr<HeartsDataModel> HeartsDataModel::Read(std::string_view fileName) {
    // The JSON layer raises a file error for a missing persistent file.
    if (!JsonLogger::FileExists(fileName, DataType::PersistentData)) {
        Log::Warning("HeartsDataModel: no saved game \"" + std::string(fileName) + "\"");
        return nullptr;
    }
    try {
        // Only file system errors become null here; an Error that Serialize throws for a bad
        // record is not caught by this function.
        return JsonLogger::Read<HeartsDataModel>(fileName, DataType::PersistentData, true);
    } catch (const std::filesystem::filesystem_error& e) {
        Log::Exception("HeartsDataModel: cannot read \"" + std::string(fileName) +
                       "\": " + e.what());
        return nullptr;
    }
}

void HeartsDataModel::Serialize(Archive& ar) {
    ar("id", id_);
    SerializeMemberName(ar, "gameType", GameTypeNames, gameType_);
    ar("players", players_);
    SerializeMemberName(ar, "startingPassDirection", PassDirectionNames, startingPassDirection_);
    ar("gameStartScore", gameStartScore_);
    ar("gameEndScore", gameEndScore_);
    ar("locationID", locationID_);
    ar("cardsPerPlayer", cardsPerPlayer_);
    ar("commands", commands_);
    if (ar.IsReading()) {
        // Lost entries are looked for before the seat count, so four listed players of which three
        // were read are reported as an unknown type and not as a wrong number.
        CheckListRead(ar.Node(), "players", players_.size());
        CheckListRead(ar.Node(), "commands", commands_.size());
        CheckReadRecord();
    }
}

void HeartsDataModel::CheckReadRecord() const {
    // Seats are indexed by id everywhere, and every command names ids 0 to 3.
    if (players_.size() != static_cast<std::size_t>(SeatCount)) {
        throw Error("HeartsDataModel: expected " + std::to_string(SeatCount) + " players, got " +
                    std::to_string(players_.size()));
    }
    // Four hands are dealt from one 52-card deck.
    if (cardsPerPlayer_ < 1 || cardsPerPlayer_ > MaxCardsPerPlayer) {
        throw Error("HeartsDataModel: cardsPerPlayer out of range: " +
                    std::to_string(cardsPerPlayer_));
    }
}

std::shared_ptr<HeartsDataModelScriptableObject> HeartsDataModelScriptableObject::LoadAsset(
    const Json& data, std::string_view path) {
    const auto fail = [&](std::string_view reason) {
        Log::Error("HeartsDataModelScriptableObject \"" + std::string(path) +
                   "\": " + std::string(reason));
        return std::shared_ptr<HeartsDataModelScriptableObject>();
    };
    if (!data.is_object()) {
        return fail("not an object");
    }
    const auto node = data.find("model");
    if (node == data.end() || !node->is_object()) {
        return fail("no \"model\"");
    }
    // Serialize throws on a bad record. The asset is made after the read has succeeded, so the
    // caller gets a filled one or null.
    try {
        std::shared_ptr<HeartsDataModel> model;
        platform::json::FromJson(*node, model, platform::json::Options{true, false});
        auto asset = std::make_shared<HeartsDataModelScriptableObject>();
        asset->model_ = std::move(model);
        return asset;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace hearts
