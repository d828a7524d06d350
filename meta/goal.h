/*
 * Declares the contract between a goal and the conditions it holds. The goal drives its conditions
 * through creation, Initialize, StartTracking, StopTracking and Reset, while a condition calls
 * back through a raw pointer to its goal. Derived kinds override an event handler, or IsMet when
 * they act as a filter, and serialize just their own parameters. Progress, state and parameters
 * are stored; pointers, subscriptions and met flags are rebuilt at run time.
 */
#pragma once
// A daily or grand-prize goal and the conditions that advance it. Each
// condition listens to one kind of game moment and reports a step; a goal
// counts the step only while every one of its conditions holds at that moment.
#include <memory>
#include <string>
#include <vector>

#include "meta/meta_records.h"
#include "platform/core/event.h"
#include "platform/io/json.h"

namespace hearts {

// Forward declarations suffice because the handlers take these by reference, so the event records
// need not be included here.
struct TrickEndEventArgs;
struct RoundEndEventArgs;
struct GameEndEventArgs;
class Goal;

// Moves forward only: TryIncrement or the debug shortcut completes a goal, Collect ends it. Steps
// and progress resets act in InProgress alone.
enum class GoalState { InProgress = 0, Completed = 1, Collected = 2 };

// Base of the condition kinds. The plain ones raise a flag for the length of one report; a filter
// overrides IsMet and works out its answer when asked.
class GoalCondition {
public:
    virtual ~GoalCondition() = default;

    // A fresh copy with every stored member and no goal.
    std::shared_ptr<GoalCondition> Copy() const;
    virtual bool IsMet() const { return isMet_; }
    void SetIsMet(bool value) { isMet_ = value; }
    // Runs when a goal is newly created, not when it is loaded, so anything drawn here must also
    // be serialized.
    virtual void OnCreation(Goal& /*goal*/) {}
    // Needed after creation and after loading alike, since the pointer is not stored. Until then a
    // met condition has no goal to advance.
    virtual void Initialize(Goal& goal) { goal_ = &goal; }
    virtual void StartTracking() {}
    virtual void StopTracking() { subscriptions_.Clear(); }
    virtual void Reset() { isMet_ = false; }
    // Overrides write their own parameters and need not call this one, as the base has nothing to
    // store.
    virtual void Serialize(platform::json::Archive& /*ar*/) {}

protected:
    void OnConditionMet(int step);

    // The goal that owns this condition (not owned here).
    Goal* goal_ = nullptr;
    // Filled by StartTracking and emptied by StopTracking; a kind that subscribes elsewhere would
    // keep reporting after Stop.
    platform::SubscriptionSet subscriptions_;

private:
    bool isMet_ = false;
};

// ---- trick conditions --------------------------------------------------------------

class GoalConditionPlayTrick : public GoalCondition {
public:
    void StartTracking() override;
    // Derived kinds replace this handler without calling it; the base version counts whichever
    // seat won.
    virtual void OnTrickEnd(const void* sender, const TrickEndEventArgs& args);

    static int GetCardsCount(const TrickEndEventArgs& args, const std::vector<std::string>& ids);
    static int GetSuitCount(const TrickEndEventArgs& args, const std::string& suitID);
};

class GoalConditionTakeTrick : public GoalConditionPlayTrick {
public:
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args) override;
};

class GoalConditionAvoidTrick : public GoalConditionPlayTrick {
public:
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args) override;
};

class GoalConditionCollectCards : public GoalConditionPlayTrick {
public:
    // Compared with Card::CardID. An empty list matches no card, so the condition would never
    // report.
    std::vector<std::string> cardIDs;
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args) override;
    void Serialize(platform::json::Archive& ar) override { ar("cardIDs", cardIDs); }
};

class GoalConditionAvoidCards : public GoalConditionPlayTrick {
public:
    std::vector<std::string> cardIDs;
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args) override;
    void Serialize(platform::json::Archive& ar) override { ar("cardIDs", cardIDs); }
};

class GoalConditionCollectSuit : public GoalConditionPlayTrick {
public:
    // Compared for equality with the ID of a card's suit.
    std::string suitID;
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args) override;
    void Serialize(platform::json::Archive& ar) override { ar("suitID", suitID); }
};

class GoalConditionAvoidSuit : public GoalConditionPlayTrick {
public:
    std::string suitID;
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args) override;
    void Serialize(platform::json::Archive& ar) override { ar("suitID", suitID); }
};

// ---- round conditions --------------------------------------------------------------

class GoalConditionPlayRound : public GoalCondition {
public:
    void StartTracking() override;
    // Overriding this alone is not enough for a new round rule: the final round of a game arrives
    // through OnGameEnd.
    virtual void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);
    // The last round of a finished game ends with the game's end instead.
    virtual void OnGameEnd(const void* sender, const GameEndEventArgs& args);
};

// Both handlers apply the same points test, so the final round is judged like the earlier ones.
class GoalConditionCollectZeroPointsInRound : public GoalConditionPlayRound {
public:
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args) override;
    void OnGameEnd(const void* sender, const GameEndEventArgs& args) override;
};

// ---- game conditions ---------------------------------------------------------------

class GoalConditionPlayGame : public GoalCondition {
public:
    void StartTracking() override;
    virtual void OnGameEnd(const void* sender, const GameEndEventArgs& args);
};

class GoalConditionWinGame : public GoalConditionPlayGame {
public:
    void OnGameEnd(const void* sender, const GameEndEventArgs& args) override;
};

// Needs consecutive first places: a lost game sets the goal's progress back to 0.
class GoalConditionWinInARow : public GoalConditionPlayGame {
public:
    void OnGameEnd(const void* sender, const GameEndEventArgs& args) override;
};

// Counts games finished first or second.
class GoalConditionPlaceAtLeastSecond : public GoalConditionPlayGame {
public:
    void OnGameEnd(const void* sender, const GameEndEventArgs& args) override;
};

// ---- moments of the running game ---------------------------------------------------

class GoalConditionBreakHeart : public GoalCondition {
public:
    void StartTracking() override;
    void OnHeartsBroken(int player);
};

class GoalConditionShootTheMoon : public GoalCondition {
public:
    void StartTracking() override;
    void OnShootTheMoon(int trickWinner, int currentRound);
};

class GoalConditionUsePowerUp : public GoalCondition {
public:
    // Matched against the PowerupID of the used item's data, not against the item id.
    std::string powerupID;
    void StartTracking() override;
    void OnUsedPowerUp(const std::string& itemId);
    void Serialize(platform::json::Archive& ar) override { ar("powerupID", powerupID); }
};

// A filter: holds while the current location is the one drawn at creation.
class GoalConditionAtRandomLocation : public GoalCondition {
public:
    std::string location;
    // Ignores the base flag, so this kind never triggers a step; it can only hold back one
    // reported by another condition.
    bool IsMet() const override;
    void OnCreation(Goal& goal) override;
    void Serialize(platform::json::Archive& ar) override { ar("location", location); }
};

// Registers the condition kinds under their class names, the only names
// "Goals.json" and the goal templates may use. Safe to call more than once.
void RegisterGoalConditionTypes();

// ---- the goal ----------------------------------------------------------------------

class Goal {
public:
    static constexpr const char* TypeName = "Goal";

    Goal() = default;
    // Conditions keep the address of their goal, so a copy would share conditions that still
    // report to the first object. With copying deleted there is no implicit move either, and the
    // address stays fixed.
    Goal(const Goal&) = delete;
    Goal& operator=(const Goal&) = delete;

    // Raised on accepted steps, resets, completion and collection. Listeners get the goal itself
    // and read the new state from it.
    platform::Event<Goal&> OnProgressUpdated;

    void OnCreation(const std::string& id, int target, const std::string& sizeName,
                    const std::string& description, ePrizeBoxType prizeBox,
                    std::vector<std::shared_ptr<GoalCondition>> conditions);
    // Appends to the description, so a second call would add a second place name.
    void AttachLocationToDescription(const std::string& locationName);

    void Initialize();
    void Start();
    void Stop();
    void ResetConditions();

    // The one way to add progress outside the debug shortcut; conditions call it, and so does
    // GoalManager for the grand prize.
    void TryIncrement(int step);
    bool CheckConditions() const;
    void ResetProgress();
    void Collect();
    // Marks a completed goal kept past its day. GoalManager then refills the slot as soon as the
    // reward is collected.
    void SetExpired() { isExpired_ = true; }
    void Debug_QuickComplete();

    const std::string& GoalID() const { return goalID_; }
    const std::string& Description() const { return description_; }
    const std::string& AnalyticsID() const { return analyticsID_; }
    const std::string& SizeName() const { return sizeName_; }
    int Target() const { return target_; }
    int Progress() const { return progress_; }
    int GamePlayedWhenComplete() const { return gamePlayedWhenComplete_; }
    GoalState State() const { return state_; }
    ePrizeBoxType PrizeBox() const { return prizeBox_; }
    bool IsExpired() const { return isExpired_; }
    const std::vector<std::shared_ptr<GoalCondition>>& Conditions() const { return conditions_; }

    void Serialize(platform::json::Archive& ar);

private:
    void Report();

    // Shared pointers because the JSON layer reads and writes the kinds through them.
    std::vector<std::shared_ptr<GoalCondition>> conditions_;
    std::string goalID_;
    std::string description_;
    std::string analyticsID_;
    std::string sizeName_;
    int target_ = 0;
    // May pass target_, since a single step can be larger than what was left.
    int progress_ = 0;
    // The day's game count at the moment of completion; it stays 0 if there was no GoalManager
    // then.
    int gamePlayedWhenComplete_ = 0;
    GoalState state_ = GoalState::InProgress;
    ePrizeBoxType prizeBox_ = ePrizeBoxType::Rarity_03;
    bool isExpired_ = false;
};

}  // namespace hearts

template <>
struct platform::json::EnumNames<hearts::GoalState> {
    static constexpr bool enabled = true;
    static constexpr std::array<std::pair<hearts::GoalState, std::string_view>, 3> Names() {
        using S = hearts::GoalState;
        // These texts are tied to stored data, so renaming one affects goals already saved. The
        // array length must follow the enum.
        return {{{S::InProgress, "InProgress"},
                 {S::Completed, "Completed"},
                 {S::Collected, "Collected"}}};
    }
};
