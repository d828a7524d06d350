/*
 * Turns moments of a card game into progress on a goal. A condition subscribes to an event in
 * StartTracking; its handler tests the event's arguments and passes a step to OnConditionMet,
 * which calls the owning goal's TryIncrement. That polls the goal's conditions before it adds the
 * step, and changes leave through Report to the listeners of OnProgressUpdated. A goal must be
 * created or loaded first, then given Initialize to set the back pointers, then Start; Stop ends
 * the listening but keeps the progress.
 */
#include "meta/goal.h"

#include <algorithm>

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "meta/goal_manager.h"
#include "meta/locations.h"
#include "platform/core/random.h"

namespace hearts {

namespace {
// Seat index of the local player, compared with trick winners and event players and used to index
// the round's points.
constexpr int HumanSeat = 0;
}

// ---- GoalCondition -----------------------------------------------------------------

std::shared_ptr<GoalCondition> GoalCondition::Copy() const {
    // Must come before the write: the name written for the kind is what the read below uses to
    // build the same class again.
    RegisterGoalConditionTypes();
    const platform::json::Options options{true, false};
    // A non-owning handle, so that the pointer serializer writes the kind's name.
    const std::shared_ptr<GoalCondition> self(std::shared_ptr<GoalCondition>{},
                                              const_cast<GoalCondition*>(this));
    // The round trip carries just what Serialize handles, so the copy starts unmet, with no goal
    // and no subscriptions.
    const auto node = platform::json::ToJson(self, options);
    std::shared_ptr<GoalCondition> copy;
    platform::json::FromJson(node, copy, options);
    return copy;
}

// The flag goes up before the goal is asked, because TryIncrement polls IsMet on this same
// condition. With no goal set, nothing is counted and the flag stays up until Reset.
void GoalCondition::OnConditionMet(int step) {
    isMet_ = true;
    if (goal_ != nullptr) {
        goal_->TryIncrement(step);
    }
}

// ---- trick conditions --------------------------------------------------------------

void GoalConditionPlayTrick::StartTracking() {
    // The handler is virtual, so a call through this member pointer reaches the override of a
    // derived kind, which needs no StartTracking of its own.
    subscriptions_ += NotificationManager::RegisterObserverToEvent<TrickEndEventArgs>(
        &NotificationManager::TrickEndEvent(), this, &GoalConditionPlayTrick::OnTrickEnd);
}

void GoalConditionPlayTrick::OnTrickEnd(const void*, const TrickEndEventArgs&) {
    OnConditionMet(1);
}

// Counts cards of the trick rather than matching ids, so an id listed twice still counts its card
// once. With ids {A, B} and a trick of A, C, B, D the result is 2.
int GoalConditionPlayTrick::GetCardsCount(const TrickEndEventArgs& args,
                                          const std::vector<std::string>& ids) {
    return static_cast<int>(
        std::count_if(args.TrickCards.begin(), args.TrickCards.end(), [&ids](const Card* card) {
            return card != nullptr &&
                   std::find(ids.begin(), ids.end(), card->CardID()) != ids.end();
        }));
}

int GoalConditionPlayTrick::GetSuitCount(const TrickEndEventArgs& args, const std::string& suitID) {
    return static_cast<int>(
        std::count_if(args.TrickCards.begin(), args.TrickCards.end(), [&suitID](const Card* card) {
            // A card with no suit set is skipped, not dereferenced.
            return card != nullptr && card->Suit() != nullptr && card->Suit()->ID() == suitID;
        }));
}

void GoalConditionTakeTrick::OnTrickEnd(const void*, const TrickEndEventArgs& args) {
    if (args.TrickWinner == HumanSeat) {
        OnConditionMet(1);
    }
}

void GoalConditionAvoidTrick::OnTrickEnd(const void*, const TrickEndEventArgs& args) {
    if (args.TrickWinner != HumanSeat) {
        OnConditionMet(1);
    }
}

void GoalConditionCollectCards::OnTrickEnd(const void*, const TrickEndEventArgs& args) {
    if (args.TrickWinner == HumanSeat) {
        // The step is the number of matches: a won trick holding two listed cards advances the
        // goal by 2 in one report. No match means no report.
        if (const int n = GetCardsCount(args, cardIDs); n >= 1) {
            OnConditionMet(n);
        }
    }
}

void GoalConditionAvoidCards::OnTrickEnd(const void*, const TrickEndEventArgs& args) {
    if (args.TrickWinner != HumanSeat) {
        // Counts listed cards that went to another seat. A trick without any of them is no
        // avoidance and adds nothing.
        if (const int n = GetCardsCount(args, cardIDs); n >= 1) {
            OnConditionMet(n);
        }
    }
}

void GoalConditionCollectSuit::OnTrickEnd(const void*, const TrickEndEventArgs& args) {
    if (args.TrickWinner == HumanSeat) {
        if (const int n = GetSuitCount(args, suitID); n >= 1) {
            OnConditionMet(n);
        }
    }
}

void GoalConditionAvoidSuit::OnTrickEnd(const void*, const TrickEndEventArgs& args) {
    if (args.TrickWinner != HumanSeat) {
        // If another seat takes a trick with three cards of the suit, the step is 3, not 1.
        if (const int n = GetSuitCount(args, suitID); n >= 1) {
            OnConditionMet(n);
        }
    }
}

// ---- round conditions --------------------------------------------------------------

void GoalConditionPlayRound::StartTracking() {
    // Both events are needed to count a whole game: one of four rounds gives three round ends and
    // one game end, so four steps.
    subscriptions_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &GoalConditionPlayRound::OnRoundEnd);
    subscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &GoalConditionPlayRound::OnGameEnd);
}

void GoalConditionPlayRound::OnRoundEnd(const void*, const RoundEndEventArgs&) {
    OnConditionMet(1);
}

void GoalConditionPlayRound::OnGameEnd(const void*, const GameEndEventArgs& args) {
    // A forfeited game does not credit the round it broke off.
    if (args.Placement != GameEndEventArgs::ForfeitPlacement) {
        OnConditionMet(1);
    }
}

namespace {
// Zero or fewer points pass, so a negative score counts too. An empty list fails, and that test
// must come first because the next one reads an element.
bool HumanTookNoPoints(const std::vector<int>& roundPoints) {
    return !roundPoints.empty() && roundPoints[HumanSeat] <= 0;
}
}  // namespace

void GoalConditionCollectZeroPointsInRound::OnRoundEnd(const void*, const RoundEndEventArgs& args) {
    if (HumanTookNoPoints(args.RoundPoints)) {
        OnConditionMet(1);
    }
}

void GoalConditionCollectZeroPointsInRound::OnGameEnd(const void*, const GameEndEventArgs& args) {
    if (args.Placement != GameEndEventArgs::ForfeitPlacement &&
        HumanTookNoPoints(args.RoundPoints)) {
        OnConditionMet(1);
    }
}

// ---- game conditions ---------------------------------------------------------------

void GoalConditionPlayGame::StartTracking() {
    subscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &GoalConditionPlayGame::OnGameEnd);
}

void GoalConditionPlayGame::OnGameEnd(const void*, const GameEndEventArgs& args) {
    if (args.Placement != GameEndEventArgs::ForfeitPlacement) {
        OnConditionMet(1);
    }
}

void GoalConditionWinGame::OnGameEnd(const void*, const GameEndEventArgs& args) {
    // Placement counts from 0, so 0 is first place. Other results leave the progress as it was.
    if (args.Placement == 0) {
        OnConditionMet(1);
    }
}

void GoalConditionWinInARow::OnGameEnd(const void*, const GameEndEventArgs& args) {
    if (args.Placement == 0) {
        OnConditionMet(1);
    } else if (goal_ != nullptr) {
        // Any placement but 0 wipes the streak, without polling the goal's other conditions. With
        // a target of 3, the results win, win, second, win leave the progress at 1.
        goal_->ResetProgress();
    }
}

void GoalConditionPlaceAtLeastSecond::OnGameEnd(const void*, const GameEndEventArgs& args) {
    if (args.Placement == 0 || args.Placement == 1) {
        OnConditionMet(1);
    }
}

// ---- moments of the running game ---------------------------------------------------

void GoalConditionBreakHeart::StartTracking() {
    // The subscription goes to the manager that exists at this moment. With none, the condition
    // stays silent until tracking is started again.
    if (auto* manager = GameInstanceManager::Instance()) {
        subscriptions_ += manager->GetGameEvents().OnHeartsBroken.Add(
            this, &GoalConditionBreakHeart::OnHeartsBroken);
    }
}

void GoalConditionBreakHeart::OnHeartsBroken(int player) {
    if (player == HumanSeat) {
        OnConditionMet(1);
    }
}

void GoalConditionShootTheMoon::StartTracking() {
    if (auto* manager = GameInstanceManager::Instance()) {
        subscriptions_ += manager->GetGameEvents().OnShootTheMoon.Add(
            this, &GoalConditionShootTheMoon::OnShootTheMoon);
    }
}

void GoalConditionShootTheMoon::OnShootTheMoon(int trickWinner, int /*currentRound*/) {
    if (trickWinner == HumanSeat) {
        OnConditionMet(1);
    }
}

void GoalConditionUsePowerUp::StartTracking() {
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Inventory()) {
        subscriptions_ +=
            backend->Inventory()->OnUsedPowerUp.Add(this, &GoalConditionUsePowerUp::OnUsedPowerUp);
    }
}

void GoalConditionUsePowerUp::OnUsedPowerUp(const std::string& itemId) {
    auto* manager = GameInstanceManager::Instance();
    // The event carries an item id while the goal names a power-up id, so the item is looked up
    // first. An unknown item or an absent manager counts nothing.
    const PowerupData* data = manager != nullptr ? manager->GetPowerupData(itemId) : nullptr;
    if (data != nullptr && data->PowerupID == powerupID) {
        OnConditionMet(1);
    }
}

// Worked out afresh on each call, so the base flag and Reset have no effect on it. With a location
// set, having no current location means not met.
bool GoalConditionAtRandomLocation::IsMet() const {
    if (location.empty()) {
        return true;  // drawn with no location unlocked: no filter
    }
    auto* locations = LocationsManager::Instance();
    const LocationData* current = locations != nullptr ? locations->CurrentLocationData() : nullptr;
    return current != nullptr && current->LocationID == location;
}

// Draws the location once, at creation. The id is then stored with the goal, so a loaded goal
// keeps the place its description names.
void GoalConditionAtRandomLocation::OnCreation(Goal& goal) {
    std::vector<std::string> unlocked;
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->UserData().UnlockedLocationsData) {
        for (const auto& [id, status] :
             backend->UserData().UnlockedLocationsData->LocationsStatus()) {
            unlocked.push_back(id);
        }
    }
    if (unlocked.empty()) {
        DebugLogger::LogWarning("No unlocked location to attach to goal " + goal.GoalID());
        return;
    }
    // The size is passed as the upper bound, so the index relies on Range excluding it: three ids
    // must give 0, 1 or 2.
    location = unlocked[static_cast<std::size_t>(
        platform::Random::Range(0, static_cast<int>(unlocked.size())))];
    auto* locations = LocationsManager::Instance();
    goal.AttachLocationToDescription(locations != nullptr ? locations->GetLocationName(location)
                                                          : location);
}

void RegisterGoalConditionTypes() {
    using platform::json::RegisterType;
// #Kind makes the class name the stored name, so renaming a class changes what saved goals must
// contain. A new kind needs a line here before it can be read back.
#define HEARTS_GOAL_CONDITION(Kind) RegisterType<Kind, GoalCondition>(#Kind)
    HEARTS_GOAL_CONDITION(GoalConditionPlayTrick);
    HEARTS_GOAL_CONDITION(GoalConditionTakeTrick);
    HEARTS_GOAL_CONDITION(GoalConditionAvoidTrick);
    HEARTS_GOAL_CONDITION(GoalConditionCollectCards);
    HEARTS_GOAL_CONDITION(GoalConditionAvoidCards);
    HEARTS_GOAL_CONDITION(GoalConditionCollectSuit);
    HEARTS_GOAL_CONDITION(GoalConditionAvoidSuit);
    HEARTS_GOAL_CONDITION(GoalConditionPlayRound);
    HEARTS_GOAL_CONDITION(GoalConditionCollectZeroPointsInRound);
    HEARTS_GOAL_CONDITION(GoalConditionPlayGame);
    HEARTS_GOAL_CONDITION(GoalConditionWinGame);
    HEARTS_GOAL_CONDITION(GoalConditionWinInARow);
    HEARTS_GOAL_CONDITION(GoalConditionPlaceAtLeastSecond);
    HEARTS_GOAL_CONDITION(GoalConditionBreakHeart);
    HEARTS_GOAL_CONDITION(GoalConditionShootTheMoon);
    HEARTS_GOAL_CONDITION(GoalConditionUsePowerUp);
    HEARTS_GOAL_CONDITION(GoalConditionAtRandomLocation);
#undef HEARTS_GOAL_CONDITION
}

// ---- Goal --------------------------------------------------------------------------

void Goal::OnCreation(const std::string& id, int target, const std::string& sizeName,
                      const std::string& description, ePrizeBoxType prizeBox,
                      std::vector<std::shared_ptr<GoalCondition>> conditions) {
    goalID_ = id;
    target_ = target;
    sizeName_ = sizeName;
    description_ = description;
    analyticsID_ = id + "_" + sizeName;
    prizeBox_ = prizeBox;
    conditions_ = std::move(conditions);
    // Runs after the fields are set, because a condition may read the goal's id or append to its
    // description here. No entry may be null.
    for (const auto& condition : conditions_) {
        condition->OnCreation(*this);
    }
}

void Goal::AttachLocationToDescription(const std::string& locationName) {
    description_ += " in " + locationName;
}

void Goal::Initialize() {
    for (const auto& condition : conditions_) {
        condition->Initialize(*this);
    }
}

// Conditions add to the subscriptions they hold, so call Stop before starting again, or the
// handlers are registered twice.
void Goal::Start() {
    for (const auto& condition : conditions_) {
        condition->StartTracking();
    }
}

void Goal::Stop() {
    for (const auto& condition : conditions_) {
        condition->StopTracking();
    }
}

void Goal::ResetConditions() {
    for (const auto& condition : conditions_) {
        condition->Reset();
    }
}

bool Goal::CheckConditions() const {
    // True for an empty list, which is how the grand prize goal, having no conditions, can take
    // steps through direct TryIncrement calls.
    return std::all_of(conditions_.begin(), conditions_.end(),
                       [](const auto& condition) { return condition->IsMet(); });
}

void Goal::TryIncrement(int step) {
    if (state_ == GoalState::InProgress && CheckConditions()) {
        // The sum is not clamped: progress 4 of 5 plus a step of 3 ends at 7 and completes the
        // goal.
        progress_ += step;
        if (progress_ >= target_) {
            state_ = GoalState::Completed;
            auto* manager = GoalManager::Instance();
            gamePlayedWhenComplete_ =
                manager != nullptr ? manager->GetGoalsData().GamesPlayedOfTheDay : 0;
            // A completed goal needs no more events; its state would refuse further steps anyway.
            Stop();
        }
        Report();
    }
    // Runs for refused steps too, so that a flag raised by this moment cannot help satisfy a later
    // one.
    ResetConditions();
}

// Conditions keep listening, so counting resumes from 0 with the next step.
void Goal::ResetProgress() {
    if (state_ == GoalState::InProgress) {
        progress_ = 0;
        Report();
    }
}

// The state is not checked here: callers decide when a goal may be collected. The report is what
// makes GoalManager advance the grand prize.
void Goal::Collect() {
    state_ = GoalState::Collected;
    Report();
}

void Goal::Debug_QuickComplete() {
    state_ = GoalState::Completed;
    progress_ = target_;
    Stop();
    Report();
}

void Goal::Report() {
    if (OnProgressUpdated.HasListeners()) {
        OnProgressUpdated.Invoke(*this);
    }
}

void Goal::Serialize(platform::json::Archive& ar) {
    // Reading conditions_ needs the kinds registered, since each is built from its stored name.
    // Back pointers and subscriptions are not stored, so Initialize and Start must follow a load.
    if (ar.IsReading()) {
        RegisterGoalConditionTypes();
    }
    ar("conditions", conditions_);
    ar("GoalID", goalID_);
    ar("Description", description_);
    ar("AnalyticsID", analyticsID_);
    ar("SizeName", sizeName_);
    ar("Target", target_);
    ar("Progress", progress_);
    ar("GamePlayedWhenComplete", gamePlayedWhenComplete_);
    ar("State", state_);
    ar("PrizeBox", prizeBox_);
    ar("IsExpired", isExpired_);
}

}  // namespace hearts
