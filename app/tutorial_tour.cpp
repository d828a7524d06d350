/*
 * Plays the two tutorial games by script, tapping screen points through the platform's pointer
 * input, and takes a picture at three moments. Both entry points work through the TourSteps
 * callbacks: they wait for a condition within a frame budget, let some frames pass for the view to
 * settle, then shoot. The first leg joins a tutorial game that is already active, while the second
 * requests its own.
 */
#include "tutorial_tour.h"

#include <vector>

#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/scene_transition_manager.h"
#include "game/card.h"
#include "game/card_containers.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/engine/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "screens/in_game_tutorial_state.h"
#include "screens/screen_machines.h"
#include "screens/tutorial_intro_state.h"
#include "screens/tutorial_support.h"
#include "table/local_hand.h"

namespace hearts {
namespace {

// Looked up afresh on each call; null when either the object or its component is absent.
AppUIStateMachine* App() {
    auto* root = platform::GameObject::Find("AppUI");
    return root != nullptr ? root->GetComponent<AppUIStateMachine>() : nullptr;
}

HeartsGame* Game() {
    return tutorial::RunningGame();
}

// Null when there is no hand and also when the hand is of another type, so callers need to test
// only one pointer.
LocalHand* HumanHand() {
    return dynamic_cast<LocalHand*>(tutorial::HumanHand());
}

// Press and release fall in separate frames, so the pointer is seen down for a whole frame. The
// last frame lets the release take effect before the caller goes on.
void Tap(const TourSteps& tour, glm::vec2 point) {
    platform::Input::PointerDown(point);
    tour.frames(1);
    platform::Input::PointerUp(point);
    tour.frames(1);
}

// A point on the card that its right neighbour does not cover.
glm::vec2 PointOn(const Card& card) {
    // Measured from the card's centre: half a width to the left edge, then 0.15 back inwards. A
    // width of 2 would give x = -1 + 0.15 = -0.85, at mid-height.
    const glm::vec3 local(-Card::Width() * 0.5f + 0.15f, 0.0f, -0.3f);
    const glm::vec3 screen =
        platform::Camera::Main()->WorldToScreenPoint(card.GetTransform().TransformPoint(local));
    return {screen.x, screen.y};
}

bool TutorialIdle() {
    auto* t = SceneTransitionManager::Instance();
    return t != nullptr && t->Initialized() && !t->IsTransitioning();
}

}  // namespace

bool ShootTutorialOne(const TourSteps& tour) {
    AppUIStateMachine* app = App();
    auto* games = GameInstanceManager::Instance();
    if (app == nullptr || games == nullptr || !games->IsActiveGameFirstGame()) {
        // When the first tutorial is not the active game there is nothing to picture, and that
        // counts as success.
        return true;
    }
    InGameStateMachine& inGame = *app->GetInGameStateMachine();
    TutorialIntroState& intro = *inGame.GetTutorialIntroState();
    if (!tour.until([&]() { return inGame.IsStateActive(intro) && intro.View() != nullptr; },
                    600)) {
        return false;
    }
    tour.frames(40);
    if (!tour.shot("tutorial_intro")) {
        return false;
    }
    // The tap point comes from the button's current layout, so it follows the button at other
    // screen sizes.
    auto* rect =
        intro.View()->ContinueButton()->GetGameObject().GetComponent<platform::RectTransform>();
    Tap(tour, rect->ScreenRect().Center());
    const bool turn = tour.until(
        []() {
            HeartsGame* game = Game();
            return game != nullptr && game->IsPlayActiveState() &&
                   game->CurrentPlayerIndex() == 0 && HumanHand() != nullptr &&
                   HumanHand()->IsPlaying() && game->QueuedActionCount() == 0 &&
                   !game->HasPendingAction();
        },
        3000);
    // These frames run even after a timeout, but turn is tested first, so no picture is written
    // then.
    tour.frames(30);
    return turn && tour.shot("tutorial_finger_card");
}

bool ShootTutorialTwoPass(const TourSteps& tour) {
    auto* games = GameInstanceManager::Instance();
    if (games == nullptr || !games->HeartsLocalGameTwoData()) {
        return false;
    }
    // As the lobby's play button asks for it once tutorial one has started.
    games->RequestGame(GameRequest(Cloner::Clone(*games->HeartsLocalGameTwoData()->Model())));
    // The order of the waits matters: the first establishes that a game is running, and the second
    // calls into that game.
    if (!tour.until(
            [games]() {
                return TutorialIdle() && Game() != nullptr && games->IsActiveGameSecondGame();
            },
            1200) ||
        !tour.until(
            []() {
                return Game()->IsPassActiveState() && HumanHand() != nullptr &&
                       HumanHand()->IsPassing();
            },
            3000)) {
        return false;
    }
    tour.frames(40);
    auto forced = Game()->Rules()->GetForcedCardsToPass(HumanHand()->Cards(), 0);
    if (!forced) {
        return false;
    }
    for (Card* card : *forced) {
        // The point is worked out anew for each card, after the frames that follow the previous
        // tap, so it matches where the card lies by then.
        Tap(tour, PointOn(*card));
        tour.frames(12);
    }
    tour.frames(30);
    return tour.shot("tutorial_finger_pass");
}

}  // namespace hearts
