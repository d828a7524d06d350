#pragma once
// The meta progression beside the back end on the local service and the
// headless game: a fixed meta clock, the goal manager, and scripted game
// moments posted as the game would post them.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/notification_manager.h"
#include "game/card.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "meta/goal_manager.h"
#include "meta/meta_clock.h"
#include "tests/support/backend_flow_fixture.h"

namespace hearts::test_support {

// Local noon of 2027-03-10 at UTC+2.
inline MetaClock::TimePoint LocalTime(int day, int hour, int minute,
                                      std::chrono::minutes offset = std::chrono::hours(2)) {
    using namespace std::chrono;
    return sys_days(year(2027) / March / day) + hours(hour) + minutes(minute) - offset;
}

class MetaFlowTest : public BackendFlowTest {
protected:
    void SetUp() override {
        BackendFlowTest::SetUp();
        clock_ = std::make_unique<ScopedMetaClock>(LocalTime(10, 12, 0), std::chrono::hours(2));
    }
    void TearDown() override {
        clock_.reset();
        BackendFlowTest::TearDown();
    }

    GoalManager& StartGoals() {
        if (goals_ != nullptr) {
            platform::GameObject::Destroy(&goals_->GetGameObject());
            engine().Step();
        }
        goals_ = &platform::GameObject::Create("GoalManager").AddComponent<GoalManager>();
        goals_->Initialize();
        return *goals_;
    }

    // A card of the deck, for scripted tricks; needs a running game.
    Card* CardOf(const std::string& id) const { return Game()->CardByID(id); }

    void PostTrick(int winner, const std::vector<std::string>& cards) {
        std::vector<Card*> trick;
        for (const auto& id : cards) {
            trick.push_back(CardOf(id));
        }
        const TrickEndEventArgs args(winner, {0, 0, 0, 0}, trick);
        NotificationManager::PostEventNotification(&NotificationManager::TrickEndEvent(), this,
                                                   &args);
    }
    void PostRound(int humanPoints) {
        const RoundEndEventArgs args({humanPoints, 0, 0, 26 - humanPoints}, {0, 0, 0, 0});
        NotificationManager::PostEventNotification(&NotificationManager::RoundEndEvent(), this,
                                                   &args);
    }
    void PostGame(int placement, int humanPoints = 5) {
        const GameEndEventArgs args({humanPoints, 0, 0, 0}, {0, 0, 0, 0}, placement);
        NotificationManager::PostEventNotification(&NotificationManager::GameEndEvent(), this,
                                                   &args);
    }

    std::unique_ptr<ScopedMetaClock> clock_;
    GoalManager* goals_ = nullptr;
};

}  // namespace hearts::test_support
