#pragma once
// A game's set-up and its saved history in one record: the authored set-ups
// (normal game, the two tutorial games, the AI-only game) and the save file
// "hearts_save.txt", which adds the command groups of the game's stack.
//
// Reading a record checks everything the game later indexes with: four
// seats, game type and pass direction as exact member names, cards per
// player, and every saved group and command (see Command::IsValidRecord). A
// record that fails any check does not read at all.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/command.h"
#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

class HeartsPlayerDataModel {
public:
    static constexpr std::string_view TypeName = "HeartsPlayerDataModel";

    HeartsPlayerDataModel() = default;
    HeartsPlayerDataModel(bool isHuman, int difficultyLevel)
        : isHuman_(isHuman), difficultyLevel_(difficultyLevel) {}

    bool IsHuman() const { return isHuman_; }
    // The seat's AI id, stamped when the game is requested.
    int DifficultyLevel() const { return difficultyLevel_; }

    void Serialize(platform::json::Archive& ar) {
        ar("isHuman", isHuman_);
        ar("difficultyLevel", difficultyLevel_);
    }

private:
    friend class HeartsDataModel;
    void SetDifficultyLevel(int difficultyLevel) { difficultyLevel_ = difficultyLevel; }

    bool isHuman_ = false;
    int difficultyLevel_ = 1;
};

class HeartsDataModel {
public:
    static constexpr std::string_view TypeName = "HeartsDataModel";
    static constexpr int MaxCardsPerPlayer = 13;

    using CommandGroupList = std::vector<std::shared_ptr<CommandGroup>>;

    const std::string& ID() const { return id_; }
    hearts::GameType GameType() const { return gameType_; }
    const std::vector<HeartsPlayerDataModel>& Players() const { return players_; }
    PassDirection StartingPassDirection() const { return startingPassDirection_; }
    int GameStartScore() const { return gameStartScore_; }
    int GameEndScore() const { return gameEndScore_; }
    const std::string& LocationID() const { return locationID_; }
    int CardsPerPlayer() const { return cardsPerPlayer_; }
    // Newest first, as the save writes them; empty in the authored set-ups.
    const CommandGroupList& Commands() const { return commands_; }

    void SetLocationID(std::string locationID) { locationID_ = std::move(locationID); }
    void SetGameStartScore(int score) { gameStartScore_ = score; }
    void SetGameEndScore(int score) { gameEndScore_ = score; }
    // A seat that the record does not have is logged and left alone.
    void SetPlayerDifficultyLevel(int playerID, int difficultyLevel);

    // Whether this is the same set-up as any of `models` (equal ids).
    template <class Range>
    bool CompareID(const Range& models) const {
        for (const auto& model : models) {
            if (model != nullptr && model->ID() == id_) {
                return true;
            }
        }
        return false;
    }
    bool CompareID(std::initializer_list<const HeartsDataModel*> models) const {
        return CompareID<std::initializer_list<const HeartsDataModel*>>(models);
    }

    // Keeps `commands` as the history and writes the whole record to
    // `fileName` in the persistent-data folder, indented, with type names.
    // Failures are logged; the game goes on.
    void Save(CommandGroupList commands, std::string_view fileName);

    // The record saved in `fileName`, or null (logged) when the file is
    // missing, cannot be read, does not parse or fails a check.
    static std::shared_ptr<HeartsDataModel> Read(std::string_view fileName);

    void Serialize(platform::json::Archive& ar);

private:
    void CheckReadRecord() const;

    std::string id_;
    hearts::GameType gameType_ = hearts::GameType::Local;
    std::vector<HeartsPlayerDataModel> players_;
    PassDirection startingPassDirection_ = PassDirection::Left;
    int gameStartScore_ = 0;
    int gameEndScore_ = 100;
    std::string locationID_;
    int cardsPerPlayer_ = MaxCardsPerPlayer;
    CommandGroupList commands_;
};

// The authored set-up asset: {"model": {...}}.
class HeartsDataModelScriptableObject {
public:
    // Null (logged) when `data` is not a valid set-up.
    static std::shared_ptr<HeartsDataModelScriptableObject> LoadAsset(
        const platform::json::Json& data, std::string_view path);

    const std::shared_ptr<const HeartsDataModel>& Model() const { return model_; }

private:
    std::shared_ptr<const HeartsDataModel> model_;
};

}  // namespace hearts
