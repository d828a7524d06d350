#pragma once
// The player's goals: three daily goals and a grand-prize goal, drawn from the
// goal pool, advanced by game moments, renewed at the local day change and
// kept in "Goals.json".
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/singleton.h"
#include "meta/goal.h"
#include "meta/goal_templates.h"
#include "platform/core/event.h"
#include "platform/engine/routine.h"
#include "platform/io/json.h"

namespace hearts {

struct EventArgs;

class GoalsData {
public:
    static constexpr const char* TypeName = "GoalsData";

    platform::json::UtcDateTime CreationDate;
    std::vector<std::shared_ptr<Goal>> DailyGoals;
    std::shared_ptr<Goal> GrandPrizeGoal;
    bool HasGottenExtraGoal = false;
    int RoundsPlayedOfTheDay = -1;
    int GamesPlayedOfTheDay = -1;

    void Serialize(platform::json::Archive& ar) {
        ar("CreationDate", CreationDate);
        ar("DailyGoals", DailyGoals);
        ar("GrandPrizeGoal", GrandPrizeGoal);
        ar("HasGottenExtraGoal", HasGottenExtraGoal);
        ar("RoundsPlayedOfTheDay", RoundsPlayedOfTheDay);
        ar("GamesPlayedOfTheDay", GamesPlayedOfTheDay);
    }
};

class GoalManager : public Singleton<GoalManager> {
public:
    static constexpr const char* PlayGameGoalID = "G025";
    static constexpr int PlayGameGoalTarget = 2;
    static constexpr const char* AvoidHeartsGoalID = "G003";
    static constexpr int AvoidHeartsGoalTarget = 90;
    static constexpr const char* AvoidQSGoalID = "G005";
    static constexpr int AvoidQSGoalTarget = 18;
    static constexpr const char* fileName = "Goals.json";
    static constexpr int dailyGoalAmount = 3;
    static constexpr const char* grandPrizeGoalID = "GrandPrizeGoal";
    static constexpr ePrizeBoxType grandPrizeGoalPrizeBox = ePrizeBoxType::Rarity_05;
    static constexpr const char* dailyGoalSizeSmall = "Small";
    static constexpr const char* dailyGoalSizeMedium = "Medium";
    static constexpr const char* dailyGoalSizeLarge = "Large";

    void Initialize() override;

    GoalsData& GetGoalsData() { return goalsData_; }
    const GoalsData& GetGoalsData() const { return goalsData_; }
    int GetRewardsToCollectCount() const;
    bool CanGetExtraGoal(const Goal& goalCollected) const;
    // Asks for "Goals.json" to be rewritten; the write happens once at the
    // end of the frame (and when the manager goes or the app pauses), so a
    // trick that moves several goals costs one write, not one per goal.
    void Save();
    // Writes a pending save now.
    void FlushSave();

    platform::Event<Goal&> OnGottenExtraGoal;

    // The template table; the start-up loads the authored one when none was given.
    void SetGoalTable(std::shared_ptr<GoalTableScriptableObject> table) {
        goalTableData_ = std::move(table);
    }
    const std::map<std::string, const GoalScriptableObject*>& GoalTable() const {
        return goalTable_;
    }

    // Bus and goal handlers.
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);
    void OnGameEnd(const void* sender, const GameEndEventArgs& args);
    void OnDailyGoalADWatched(const void* sender, const EventArgs& args);
    void OnProgressUpdated(Goal& goal);

    // The day check: renews the goals when the local date has changed.
    void ValidateAndRefreshGoals();

    void Debug_GetRandomNewGoals();
    void Debug_GenerateNewGoals(const std::vector<std::pair<std::string, int>>& toGenerate);
    std::shared_ptr<Goal> Debug_GetNewDailyGoal(const std::string& goalID, int size,
                                                const std::string& sizeName) const;
    void Debug_QuickCompleteDailyGoal(int goalIndex);
    void Debug_ResetGrandPrizeGoal();

    glm::vec4 dailyGoalTextColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    glm::vec4 grandPrizeGoalTextColor{0.0f, 0.0f, 1.0f, 1.0f};

protected:
    void LateUpdate(float deltaTime) override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static const char* SizeNameOf(int slot);
    void LoadGoalTable();
    void Load();
    void GenerateGoalsForTheFirstTime();
    void ResetGoalsData();
    std::shared_ptr<Goal> GenerateADailyGoal(int size, const std::string& sizeName,
                                             ePrizeBoxType prizeBox) const;
    std::shared_ptr<Goal> GenerateADailyGoal(const std::string& id, int target,
                                             const std::string& sizeName,
                                             ePrizeBoxType prizeBox) const;
    std::shared_ptr<Goal> GenerateSizedGoal(const std::string& sizeName) const;
    // Replaces every slot not completed; completed ones stay, expired.
    std::vector<int> RefreshDailyGoals();
    void RefreshGrandPrizeGoal();
    void StartTrackingGoals();
    void StartTrackingGoal(Goal& goal);
    void StopTrackingGoal(Goal& goal);
    bool IsExpired(const platform::json::UtcDateTime& date) const;
    void PostGoalsRefreshed();
    platform::Routine RefreshRoutine();
    int SizeOf(const std::string& sizeName) const;
    ePrizeBoxType PrizeBoxOf(const std::string& sizeName) const;

    GoalsData goalsData_;
    std::shared_ptr<GoalTableScriptableObject> goalTableData_;
    std::map<std::string, const GoalScriptableObject*> goalTable_;
    std::map<std::string, int> dailyGoalSizes_;
    std::map<std::string, ePrizeBoxType> dailyGoalPrizeBoxes_;
    int grandPrizeGoalTarget_ = 0;
    bool grandPrizeGoalShouldReset_ = false;
    bool firstPass_ = false;
    bool savePending_ = false;
    platform::SubscriptionSet busSubscriptions_;
    // Each tracked goal's progress reports, by goal.
    std::map<const Goal*, platform::Subscription> goalSubscriptions_;
};

}  // namespace hearts
