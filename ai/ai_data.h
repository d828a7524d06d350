#pragma once
// The AI's back-end records. "AIData_1.0" is title data: the modifier sets
// (scorers, strategy thresholds, pick ranges), the pick ranges per difficulty
// level, the table of each seat's AI id per difficulty level and the odds of
// the difficulty step after a game. "UserAIData" is the player's difficulty.
// Every member of the title record is a variant map (variant name -> value);
// a bare value stands for the variant "default".
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/reasoning_system.h"
#include "ai/reward_system.h"
#include "ai/strategy_modifier.h"
#include "backend/playfab_data.h"
#include "platform/io/json.h"

namespace hearts {

struct HeartsTitleData;
struct HeartsUserData;

template <class T>
using AIVariants = std::map<std::string, T>;

// One AI id's scorers, strategy thresholds and pick ranges.
struct AIModifiers {
    int ID = 0;
    ModifierList AvoidPointsPassModifiers;
    ModifierList AvoidPointsPlayModifiers;
    ModifierList PreventShootTheMoonPassModifiers;
    ModifierList PreventShootTheMoonPlayModifiers;
    ModifierList ShootTheMoonPassModifiers;
    ModifierList ShootTheMoonPlayModifiers;
    std::shared_ptr<AIReasoningModifiers> ReasoningModifiers =
        std::make_shared<AIReasoningModifiers>();
    std::shared_ptr<AIRewardModifiers> RewardModifiers = std::make_shared<AIRewardModifiers>();

    // New lists over the same scorer objects; new thresholds and ranges.
    std::shared_ptr<AIModifiers> Copy() const;
    void Serialize(platform::json::Archive& ar);
};

struct AILevelRangeOdds {
    // Player experience levels, both included.
    int MinLevel = 0;
    int MaxLevel = 0;
    // Percent, 0..100.
    float Odds = 0.0f;

    void Serialize(platform::json::Archive& ar) {
        ar("MinLevel", MinLevel);
        ar("MaxLevel", MaxLevel);
        ar("Odds", Odds);
    }
};

struct AIDifficultyAdjustment {
    std::vector<AILevelRangeOdds> LevelRanges;
    // Subtracted from the player's difficulty level.
    int DifficultyAdjustment = 0;

    void Serialize(platform::json::Archive& ar) {
        ar("LevelRanges", LevelRanges);
        ar("DifficultyAdjustment", DifficultyAdjustment);
    }
};

struct AIDifficultyTable {
    std::string TableTSV;
    AIDifficultyAdjustment Place1stInGame;
    AIDifficultyAdjustment Place2ndInGame;
    AIDifficultyAdjustment Place3rdInGame;
    AIDifficultyAdjustment Place4thInGame;
    AIDifficultyAdjustment ForfeitGame;
    // Difficulty level -> (seat -> AI id); built from TableTSV on load.
    std::map<int, std::map<int, int>> Table;

    void Serialize(platform::json::Archive& ar);
};

class AIData : public PlayFabData {
public:
    static constexpr std::string_view playFabKey = "AIData_1.0";
    // Where the packaged copy of the title data lives while the back end is
    // not connected.
    static constexpr std::string_view packagedResourcePath = "backend/TitleData/AIData_1.0";
    static constexpr const char* liveTestKey = "livetest1";
    static constexpr int rewardRangesColumnLength = 7;
    static constexpr int difficultyTableColumnLength = 5;
    static constexpr int gamePlacementFirst = 0;
    static constexpr int gamePlacementSecond = 1;
    static constexpr int gamePlacementThird = 2;
    static constexpr int gamePlacementFourth = 3;
    static constexpr int gamePlacementForfeit = -1;

    static constexpr const char* AiDifficultyLevelCountId = "AiDifficultyLevelCount";
    static constexpr const char* FtueStrategyModifiersTSVId = "FtueStrategyModifiersTSV";
    static constexpr const char* FtueReasoningModifiersTSVId = "FtueReasoningModifiersTSV";
    static constexpr const char* FtueRewardModifiersTSVId = "FtueRewardModifiersTSV";
    static constexpr const char* StrategyModifiersTSVId = "StrategyModifiersTSV";
    static constexpr const char* ReasoningModifiersTSVId = "ReasoningModifiersTSV";
    static constexpr const char* RewardModifiersTSVId = "RewardModifiersTSV";
    static constexpr const char* DifficultyTableId = "DifficultyTable";
    static constexpr const char* FtueAIModifiersId = "FtueAIModifiers";
    static constexpr const char* AIModifiersId = "AIModifiers";

    // Reads the record with type names, then runs Initialize as the back
    // end's loader does: a failure is logged and the record is kept (an
    // unreadable one is replaced by an empty record). Never null.
    static std::shared_ptr<AIData> Load(const platform::json::Json& data);
    // The packaged title data; an empty record when the file is missing.
    static std::shared_ptr<AIData> LoadPackaged();
    // Puts the packaged record into the back end's title data.
    static void LoadInto(HeartsTitleData& titleData);

    void Initialize(bool newData) override;
    void Serialize(platform::json::Archive& ar) override;

    int GetAIForDifficultyLevel(int difficultyLevel, int playerID) const;
    // None, with an error logged, when no set has the id.
    std::shared_ptr<const AIModifiers> GetAIModifiers(int aiID, const std::string& variant) const;
    // An id without a set falls back to the nearest set that exists.
    std::shared_ptr<AIReasoningSystem> GetAIReasoningSystem(int aiID,
                                                            const std::string& variant) const;
    std::shared_ptr<AIRewardSystem> GetAIRewardSystem(int aiID, const std::string& variant) const;
    // What GetAIReasoningSystem answers, as `kept` when that was built from
    // the same variant and set and is held nowhere else; it then starts over
    // as a new system does (first strategy, empty last result, no tree
    // recorded). A caller that plays game after game with the same seats
    // skips rebuilding the scorers' lists.
    std::shared_ptr<AIReasoningSystem> ReuseAIReasoningSystem(
        const std::shared_ptr<AIReasoningSystem>& kept, int aiID, const std::string& variant) const;
    // The same for GetAIRewardSystem, which holds nothing between decisions.
    std::shared_ptr<AIRewardSystem> ReuseAIRewardSystem(const std::shared_ptr<AIRewardSystem>& kept,
                                                        int aiID, const std::string& variant) const;
    std::shared_ptr<AIReasoningSystem> GetFTUEAIReasoningSystem(int aiID, int playerID) const;
    std::shared_ptr<AIRewardSystem> GetFTUEAIRewardSystem(int aiID, int playerID) const;
    // How far the player's difficulty moves after a game (subtracted); 0
    // when the data has no answer.
    int GetDifficultyAdjustment(int placement, int playerLevel) const;

    const AIVariants<int>& AiDifficultyLevelCount() const { return aiDifficultyLevelCount_; }
    const AIVariants<std::string>& FtueStrategyModifiersTSV() const {
        return ftueStrategyModifiersTSV_;
    }
    const AIVariants<std::string>& FtueReasoningModifiersTSV() const {
        return ftueReasoningModifiersTSV_;
    }
    const AIVariants<std::string>& FtueRewardModifiersTSV() const {
        return ftueRewardModifiersTSV_;
    }
    const AIVariants<std::vector<std::string>>& StrategyModifiersTSV() const {
        return strategyModifiersTSV_;
    }
    const AIVariants<std::vector<std::string>>& ReasoningModifiersTSV() const {
        return reasoningModifiersTSV_;
    }
    const AIVariants<std::vector<std::string>>& RewardModifiersTSV() const {
        return rewardModifiersTSV_;
    }
    const AIVariants<AIDifficultyTable>& DifficultyTable() const { return difficultyTable_; }
    const AIVariants<std::shared_ptr<AIModifiers>>& FtueAIModifiers() const {
        return ftueAIModifiers_;
    }
    const AIVariants<std::vector<std::shared_ptr<AIModifiers>>>& AIModifierSets() const {
        return aiModifiers_;
    }

private:
    // The table named by the remote placement-table variable, or null.
    const AIDifficultyTable* CurrentDifficultyTable() const;
    std::shared_ptr<const AIModifiers> FindModifiersOrNearest(int aiID) const;
    static std::shared_ptr<AIReasoningSystem> BuildReasoningSystem(const AIModifiers& set,
                                                                   std::string variant, int id);
    void FillRewardRanges(int levelCount);
    void BuildDifficultyTables(int levelCount);

    AIVariants<int> aiDifficultyLevelCount_;
    AIVariants<std::string> ftueStrategyModifiersTSV_;
    AIVariants<std::string> ftueReasoningModifiersTSV_;
    AIVariants<std::string> ftueRewardModifiersTSV_;
    AIVariants<std::vector<std::string>> strategyModifiersTSV_;
    AIVariants<std::vector<std::string>> reasoningModifiersTSV_;
    AIVariants<std::vector<std::string>> rewardModifiersTSV_;
    AIVariants<AIDifficultyTable> difficultyTable_;
    AIVariants<std::shared_ptr<AIModifiers>> ftueAIModifiers_;
    AIVariants<std::vector<std::shared_ptr<AIModifiers>>> aiModifiers_;
};

class UserAIData : public PlayFabData {
public:
    static constexpr std::string_view playFabKey = "UserAIData";
    static constexpr int defaultAIDifficulty = 4;

    // A fresh record for a player without one: the remote starting level.
    static std::shared_ptr<UserAIData> CreateNew();
    static void LoadInto(HeartsUserData& userData);

    void Initialize(bool newData) override;
    void Serialize(platform::json::Archive& ar) override { ar("aiDifficulty", aiDifficulty_); }

    int AIDifficulty() const { return aiDifficulty_; }
    // Stores and uploads at once.
    void SetAIDifficulty(int difficulty);

private:
    int aiDifficulty_ = defaultAIDifficulty;
};

}  // namespace hearts
