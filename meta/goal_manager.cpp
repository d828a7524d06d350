/*
 * Keeps the daily goals and the grand prize goal alive across sessions and days. Initialize reads
 * the backend's settings and the templates, loads or generates the goals, replaces expired ones
 * and then starts tracking. Each goal reports to OnProgressUpdated, where a collected daily goal
 * feeds the grand prize and may be replaced. A routine repeats the expiry check at local midnight.
 * Changes only mark the data as unsaved; LateUpdate and the shutdown hooks write it.
 */
#include "meta/goal_manager.h"

#include <algorithm>

#include "backend/backend_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "game/game_records.h"
#include "meta/meta_clock.h"
#include "meta/meta_records.h"
#include "table/colored_text.h"

namespace hearts {

const char* GoalManager::SizeNameOf(int slot) {
    switch (slot) {
        case 0:
            return dailyGoalSizeSmall;
        case 1:
            return dailyGoalSizeMedium;
        default:
            return dailyGoalSizeLarge;
    }
}

void GoalManager::Initialize() {
    Singleton::Initialize();
    // Dropping earlier subscriptions keeps a repeated Initialize from counting rounds and games
    // twice.
    busSubscriptions_.Clear();
    busSubscriptions_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &GoalManager::OnRoundEnd);
    busSubscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &GoalManager::OnGameEnd);
    busSubscriptions_ += NotificationManager::RegisterObserverToEvent<EventArgs>(
        &NotificationManager::DailyGoalADWatchedEvent(), this, &GoalManager::OnDailyGoalADWatched);
    // Has to precede Load, because generating first goals already needs the prize boxes and the
    // grand prize target.
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->TitleData().DailyGoalsData) {
        const auto& data = *backend->TitleData().DailyGoalsData;
        dailyGoalSizes_ = data.DailyGoalSizes();
        dailyGoalPrizeBoxes_ = data.DailyGoalPrizeBoxes();
        grandPrizeGoalTarget_ = data.GrandPrizeGoalTarget();
        grandPrizeGoalShouldReset_ = data.GrandPrizeGoalShouldReset();
    }
    // Also before Load: a goal generated without its template would get no conditions.
    LoadGoalTable();
    Load();
    // While this is set, the refresh neither stops nor starts goals, since StartTrackingGoals
    // below does that for all of them. It relies on StartRoutine running the routine up to its
    // first wait before returning.
    firstPass_ = true;
    StopAllRoutines();
    StartRoutine(RefreshRoutine());
    firstPass_ = false;
    StartTrackingGoals();
    SetInitialized(true);
}

void GoalManager::LoadGoalTable() {
    if (!goalTableData_) {
        goalTableData_ = GoalTableScriptableObject::Load();
    }
    goalTable_.clear();
    if (goalTableData_) {
        for (const auto& entry : goalTableData_->goals) {
            // The map points into goalTableData_, so that list must stay unchanged while the map
            // is in use. If an id occurs twice, the first entry wins.
            goalTable_.emplace(entry.id, &entry);
        }
    }
}

void GoalManager::Load() {
    if (JsonLogger::FileExists(fileName, DataType::PersistentData)) {
        // An unreadable file is logged by the reader and treated as missing.
        std::shared_ptr<GoalsData> stored;
        try {
            stored = JsonLogger::Read<GoalsData>(fileName, DataType::PersistentData, true);
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
        // The file is accepted whole or not at all: a wrong number of daily goals, one null goal,
        // a missing grand prize or a round count of -1 leads to a fresh set.
        if (stored && stored->RoundsPlayedOfTheDay != -1 &&
            static_cast<int>(stored->DailyGoals.size()) == dailyGoalAmount &&
            std::all_of(stored->DailyGoals.begin(), stored->DailyGoals.end(),
                        [](const auto& g) { return g != nullptr; }) &&
            stored->GrandPrizeGoal) {
            goalsData_ = std::move(*stored);
            return;
        }
    }
    GenerateGoalsForTheFirstTime();
}

// The first set uses fixed ids and targets instead of a draw, one for each size.
void GoalManager::GenerateGoalsForTheFirstTime() {
    goalsData_ = GoalsData{};
    goalsData_.DailyGoals = {
        GenerateADailyGoal(PlayGameGoalID, PlayGameGoalTarget, dailyGoalSizeSmall,
                           PrizeBoxOf(dailyGoalSizeSmall)),
        GenerateADailyGoal(AvoidHeartsGoalID, AvoidHeartsGoalTarget, dailyGoalSizeMedium,
                           PrizeBoxOf(dailyGoalSizeMedium)),
        GenerateADailyGoal(AvoidQSGoalID, AvoidQSGoalTarget, dailyGoalSizeLarge,
                           PrizeBoxOf(dailyGoalSizeLarge)),
    };
    RefreshGrandPrizeGoal();
    // Stamps today's date, so the refresh that follows in Initialize does not replace this set at
    // once.
    ResetGoalsData();
    Save();
    // Writes now, without waiting for LateUpdate.
    FlushSave();
}

void GoalManager::ResetGoalsData() {
    goalsData_.CreationDate = platform::json::UtcDateTime{MetaClock::UtcNow()};
    goalsData_.GamesPlayedOfTheDay = 0;
    goalsData_.RoundsPlayedOfTheDay = 0;
    goalsData_.HasGottenExtraGoal = false;
}

int GoalManager::SizeOf(const std::string& sizeName) const {
    auto it = dailyGoalSizes_.find(sizeName);
    // An unlisted size name gives 0, which is then the size used for the draw.
    return it != dailyGoalSizes_.end() ? it->second : 0;
}

ePrizeBoxType GoalManager::PrizeBoxOf(const std::string& sizeName) const {
    auto it = dailyGoalPrizeBoxes_.find(sizeName);
    return it != dailyGoalPrizeBoxes_.end() ? it->second : ePrizeBoxType::Rarity_01;
}

std::shared_ptr<Goal> GoalManager::GenerateADailyGoal(int size, const std::string& sizeName,
                                                      ePrizeBoxType prizeBox) const {
    std::vector<std::string> idsToAvoid;
    // The goals now in the slots are excluded, including the one about to be replaced. With A, B,
    // C in place, slot 0 cannot draw any of them; if it draws D, slot 1 then avoids D, B and C, so
    // A may come back there.
    for (const auto& goal : goalsData_.DailyGoals) {
        if (goal) {
            idsToAvoid.push_back(goal->GoalID());
        }
    }
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->TitleData().DailyGoalsData) {
        return nullptr;
    }
    const auto [id, target] =
        backend->TitleData().DailyGoalsData->GetWeightedRandomGoal(size, idsToAvoid);
    // An empty id means nothing was drawn. The null result tells callers to keep what they have.
    if (id.empty()) {
        DebugLogger::LogError("No goal of size " + sizeName + " is left to draw");
        return nullptr;
    }
    return GenerateADailyGoal(id, target, sizeName, prizeBox);
}

std::shared_ptr<Goal> GoalManager::GenerateADailyGoal(const std::string& id, int target,
                                                      const std::string& sizeName,
                                                      ePrizeBoxType prizeBox) const {
    auto it = goalTable_.find(id);
    if (it == goalTable_.end()) {
        DebugLogger::LogError("No goal template for " + id);
        // The goal still exists, so the day keeps three slots; it has no
        // conditions and the grand prize is its only kind that counts without any.
        auto goal = std::make_shared<Goal>();
        goal->OnCreation(id, target, sizeName, id, prizeBox, {});
        return goal;
    }
    return it->second->GenerateGoal(target, sizeName, prizeBox, dailyGoalTextColor);
}

std::shared_ptr<Goal> GoalManager::GenerateSizedGoal(const std::string& sizeName) const {
    return GenerateADailyGoal(SizeOf(sizeName), sizeName, PrizeBoxOf(sizeName));
}

// Returns the indices of the slots that got a new goal, so the caller can start tracking just
// those. With slots in progress, completed and collected, and successful draws, the result is {0,
// 2}.
std::vector<int> GoalManager::RefreshDailyGoals() {
    std::vector<int> replaced;
    goalsData_.DailyGoals.resize(dailyGoalAmount);
    for (int i = 0; i < dailyGoalAmount; ++i) {
        auto& slot = goalsData_.DailyGoals[static_cast<std::size_t>(i)];
        // A completed goal still holds an uncollected reward, so it keeps its slot and is marked
        // expired instead.
        if (slot && slot->State() == GoalState::Completed) {
            slot->SetExpired();
            continue;
        }
        auto goal = GenerateSizedGoal(SizeNameOf(i));
        if (!goal) {
            // Nothing to draw: the old goal stays rather than leaving the slot empty.
            continue;
        }
        slot = std::move(goal);
        replaced.push_back(i);
    }
    ResetGoalsData();
    return replaced;
}

// The goal gets no conditions: its steps come from OnProgressUpdated, one for each collected daily
// goal. A target of 5 puts "5 Goals" into the description.
void GoalManager::RefreshGrandPrizeGoal() {
    const ColoredText target(std::to_string(grandPrizeGoalTarget_) + " Goals",
                             grandPrizeGoalTextColor);
    auto goal = std::make_shared<Goal>();
    goal->OnCreation(grandPrizeGoalID, grandPrizeGoalTarget_, dailyGoalSizeLarge,
                     "Complete " + target.Text() + " to Collect", grandPrizeGoalPrizeBox, {});
    goalsData_.GrandPrizeGoal = std::move(goal);
}

void GoalManager::StartTrackingGoals() {
    for (const auto& goal : goalsData_.DailyGoals) {
        if (goal) {
            StartTrackingGoal(*goal);
        }
    }
    if (goalsData_.GrandPrizeGoal) {
        StartTrackingGoal(*goalsData_.GrandPrizeGoal);
    }
}

// Initialize comes first so that conditions have a goal to report to once Start lets events in.
void GoalManager::StartTrackingGoal(Goal& goal) {
    goal.Initialize();
    if (goal.State() == GoalState::InProgress) {
        goal.Start();
    }
    // Completed goals are subscribed too, because collecting them is reported the same way. The
    // goal's address is the key, so drop the entry before the goal is replaced.
    goalSubscriptions_[&goal] = goal.OnProgressUpdated.Add(this, &GoalManager::OnProgressUpdated);
}

void GoalManager::StopTrackingGoal(Goal& goal) {
    goal.Stop();
    goalSubscriptions_.erase(&goal);
}

bool GoalManager::IsExpired(const platform::json::UtcDateTime& date) const {
    // Compares calendar days, not elapsed time: a goal made at 23:50 local time has expired at
    // 00:10. A clock set back to another day also counts as expired.
    return MetaClock::LocalDate(date.value) != MetaClock::Today();
}

void GoalManager::PostGoalsRefreshed() {
    const EventArgs empty;
    NotificationManager::PostEventNotification(&NotificationManager::GoalsRefreshedEvent(), this,
                                               &empty);
}

platform::Routine GoalManager::RefreshRoutine() {
    for (;;) {
        ValidateAndRefreshGoals();
        // Waits on the meta clock rather than on elapsed frames, so that a
        // device clock moved forward (or a test) reaches midnight at once.
        const auto midnight = MetaClock::UtcNow() + MetaClock::UntilNextLocalMidnight();
        // The target time is captured once. Computed inside the test, it would move on to the next
        // midnight and never be reached.
        co_await platform::WaitUntil([midnight]() { return MetaClock::UtcNow() >= midnight; });
    }
}

// Old goals are stopped before RefreshDailyGoals overwrites their slots, and new ones start after
// it. On a day that has not changed, nothing is touched or saved.
void GoalManager::ValidateAndRefreshGoals() {
    if (!IsExpired(goalsData_.CreationDate)) {
        return;
    }
    if (!firstPass_) {
        for (const auto& goal : goalsData_.DailyGoals) {
            // Completed goals survive the refresh, so they keep the subscription that will report
            // their collection.
            if (goal && goal->State() != GoalState::Completed) {
                StopTrackingGoal(*goal);
            }
        }
    }
    const auto replaced = RefreshDailyGoals();
    // Without this setting the grand prize carries its progress over from day to day.
    const bool renewGrandPrize = grandPrizeGoalShouldReset_;
    if (renewGrandPrize) {
        if (!firstPass_ && goalsData_.GrandPrizeGoal) {
            StopTrackingGoal(*goalsData_.GrandPrizeGoal);
        }
        RefreshGrandPrizeGoal();
    }
    goalsData_.RoundsPlayedOfTheDay = 0;
    goalsData_.GamesPlayedOfTheDay = 0;
    if (!firstPass_) {
        for (int i : replaced) {
            StartTrackingGoal(*goalsData_.DailyGoals[static_cast<std::size_t>(i)]);
        }
        if (renewGrandPrize) {
            StartTrackingGoal(*goalsData_.GrandPrizeGoal);
        }
    }
    PostGoalsRefreshed();
    Save();
}

void GoalManager::OnRoundEnd(const void*, const RoundEndEventArgs&) {
    ++goalsData_.RoundsPlayedOfTheDay;
    Save();
}

void GoalManager::OnGameEnd(const void*, const GameEndEventArgs& args) {
    // Forfeited games do not count as played.
    if (args.Placement != GameEndEventArgs::ForfeitPlacement) {
        ++goalsData_.GamesPlayedOfTheDay;
        Save();
    }
}

// Called on each report of a tracked goal. Progress and completion just need saving; a collection
// also advances or renews goals.
void GoalManager::OnProgressUpdated(Goal& goal) {
    const bool isGrandPrize = goal.GoalID() == grandPrizeGoalID;
    if (goal.State() == GoalState::Collected) {
        // The goal may be replaced below; keep it alive until this report ends.
        std::shared_ptr<Goal> keep;
        for (const auto& g : goalsData_.DailyGoals) {
            if (g.get() == &goal) {
                keep = g;
            }
        }
        if (goalsData_.GrandPrizeGoal.get() == &goal) {
            keep = goalsData_.GrandPrizeGoal;
        }
        // Collected is the last state, so nothing more is expected from this goal.
        goalSubscriptions_.erase(&goal);
        if (!isGrandPrize) {
            if (goalsData_.GrandPrizeGoal) {
                // Re-enters this handler for the grand prize goal. Its state is then in progress
                // or completed, never collected, so the nested call just saves.
                goalsData_.GrandPrizeGoal->TryIncrement(1);
            }
            // A goal collected on its own day stays in its slot until the next refresh. An expired
            // one has missed that refresh, so its slot is refilled now.
            if (goal.IsExpired()) {
                for (auto& slot : goalsData_.DailyGoals) {
                    if (slot && slot->GoalID() == goal.GoalID()) {
                        // If nothing can be drawn, the collected goal keeps the slot.
                        if (auto fresh = GenerateSizedGoal(goal.SizeName())) {
                            slot = std::move(fresh);
                            StartTrackingGoal(*slot);
                            PostGoalsRefreshed();
                        }
                        break;
                    }
                }
            }
        } else if (!grandPrizeGoalShouldReset_) {
            RefreshGrandPrizeGoal();
            PostGoalsRefreshed();
            StartTrackingGoal(*goalsData_.GrandPrizeGoal);
        }
    }
    Save();
}

void GoalManager::OnDailyGoalADWatched(const void*, const EventArgs&) {
    // Drawn before anything is stopped, so a failed draw leaves the current goal running and the
    // extra goal unused.
    auto goal = GenerateSizedGoal(dailyGoalSizeSmall);
    if (!goal) {
        return;
    }
    if (!goalsData_.DailyGoals.empty() && goalsData_.DailyGoals.front()) {
        // Must happen while the old goal is still in the slot, since the assignment below may
        // release it.
        StopTrackingGoal(*goalsData_.DailyGoals.front());
    }
    goalsData_.DailyGoals.resize(dailyGoalAmount);
    goalsData_.DailyGoals[0] = goal;
    StartTrackingGoal(*goal);
    goalsData_.HasGottenExtraGoal = true;
    if (OnGottenExtraGoal.HasListeners()) {
        OnGottenExtraGoal.Invoke(*goal);
    }
    Save();
}

int GoalManager::GetRewardsToCollectCount() const {
    int count = 0;
    for (const auto& goal : goalsData_.DailyGoals) {
        // Only Completed counts: collected goals have already paid out. An expired goal waiting
        // for collection is included.
        count += goal && goal->State() == GoalState::Completed ? 1 : 0;
    }
    if (goalsData_.GrandPrizeGoal && goalsData_.GrandPrizeGoal->State() == GoalState::Completed) {
        ++count;
    }
    return count;
}

// One extra goal until ResetGoalsData clears the flag, and only for a small goal collected on its
// own day.
bool GoalManager::CanGetExtraGoal(const Goal& goalCollected) const {
    return goalCollected.SizeName() == dailyGoalSizeSmall && !goalsData_.HasGottenExtraGoal &&
           !goalCollected.IsExpired();
}

void GoalManager::Save() {
    // Several changes in one frame thus end in a single write.
    savePending_ = true;
}

void GoalManager::FlushSave() {
    if (!savePending_) {
        return;
    }
    // Later flushes do nothing until Save is called again.
    savePending_ = false;
    JsonLogger::Write(fileName, goalsData_, false, true, DataType::PersistentData);
}

void GoalManager::LateUpdate(float /*deltaTime*/) {
    FlushSave();
}

void GoalManager::OnDestroy() {
    FlushSave();
}

void GoalManager::OnApplicationPause(bool paused) {
    // A paused application may be ended without a further call, so pending changes are written
    // now.
    if (paused) {
        FlushSave();
    }
}

void GoalManager::OnApplicationQuit() {
    FlushSave();
}

void GoalManager::Debug_GetRandomNewGoals() {
    for (const auto& goal : goalsData_.DailyGoals) {
        if (goal) {
            StopTrackingGoal(*goal);
        }
    }
    const auto replaced = RefreshDailyGoals();
    PostGoalsRefreshed();
    for (int i : replaced) {
        StartTrackingGoal(*goalsData_.DailyGoals[static_cast<std::size_t>(i)]);
    }
    Save();
}

void GoalManager::Debug_GenerateNewGoals(
    const std::vector<std::pair<std::string, int>>& toGenerate) {
    std::vector<int> created;
    // Pairs beyond the number of slots are ignored, and slots without a pair keep their goal.
    for (std::size_t k = 0; k < toGenerate.size() && k < goalsData_.DailyGoals.size(); ++k) {
        auto& slot = goalsData_.DailyGoals[k];
        // Read before the slot is overwritten, so the new goal inherits the size name and with it
        // the prize box.
        const std::string sizeName = slot ? slot->SizeName() : SizeNameOf(static_cast<int>(k));
        if (slot) {
            StopTrackingGoal(*slot);
        }
        slot = Debug_GetNewDailyGoal(toGenerate[k].first, toGenerate[k].second, sizeName);
        created.push_back(static_cast<int>(k));
    }
    ResetGoalsData();
    PostGoalsRefreshed();
    // Tracks just the goals made above; the others were never stopped, and starting them again
    // would double their subscriptions.
    for (int i : created) {
        StartTrackingGoal(*goalsData_.DailyGoals[static_cast<std::size_t>(i)]);
    }
    Save();
}

std::shared_ptr<Goal> GoalManager::Debug_GetNewDailyGoal(const std::string& goalID, int size,
                                                         const std::string& sizeName) const {
    int target = DailyGoalsData::invalidTarget;
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->TitleData().DailyGoalsData) {
        // Asks for this goal's own target at the given size, where the normal path draws an id and
        // target together.
        target = backend->TitleData().DailyGoalsData->Debug_GetGoalTargetForSize(goalID, size);
    }
    return GenerateADailyGoal(goalID, target, sizeName, PrizeBoxOf(sizeName));
}

void GoalManager::Debug_QuickCompleteDailyGoal(int goalIndex) {
    if (goalIndex < 0 || goalIndex >= static_cast<int>(goalsData_.DailyGoals.size())) {
        return;
    }
    // The goal's own report triggers the save if it is tracked, so none is requested here.
    goalsData_.DailyGoals[static_cast<std::size_t>(goalIndex)]->Debug_QuickComplete();
    PostGoalsRefreshed();
}

void GoalManager::Debug_ResetGrandPrizeGoal() {
    if (goalsData_.GrandPrizeGoal) {
        // Stopped before the replacement, because the subscription is found by the old goal's
        // address.
        StopTrackingGoal(*goalsData_.GrandPrizeGoal);
    }
    RefreshGrandPrizeGoal();
    StartTrackingGoal(*goalsData_.GrandPrizeGoal);
    PostGoalsRefreshed();
    Save();
}

}  // namespace hearts
