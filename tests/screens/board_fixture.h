#pragma once
// A game on the table with the boards over it: the app as AppTest starts it,
// past the first tutorial game, a set-up of the test's choosing, the human's
// seat acted for as a player would, and presses through the touch path.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/notification_manager.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/local_player_controller.h"
#include "game/player_pawn.h"
#include "platform/input/input.h"
#include "platform/io/json.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "screens/game_end_screen.h"
#include "screens/pause_menu_screen.h"
#include "screens/round_end_screen.h"
#include "table/level_info.h"
#include "table/transition_factory.h"
#include "tests/screens/app_fixture.h"
#include "tests/support/game_setup.h"

namespace hearts::test_support {

class BoardTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The first boot plays tutorial game one; the lobby comes after it.
        ASSERT_TRUE(BootTo(Scenes::Game));
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(MenuReady());
        // The souvenir screen's one-time guide is the tutorial's to test.
        Backend().UserData().UserFlagsData->SetSouvenirTutorialSeen(true);
        WatchGames();
    }

    // Again after a restart of the app.
    void WatchGames() {
        skip_ = Games().GetGameEvents().OnGameInitialized.Add([this](HeartsGame& game) {
            game.GetTransitionFactory()->SetSkipTransitions(skipTransitions_);
        });
    }

    // A normal game with some of its set-up replaced, up to its first deal.
    bool StartGame(const platform::json::Json& changes = {}) {
        auto model = LoadGameSetup("Normal", changes);
        if (!model) {
            return false;
        }
        Games().RequestGame(GameRequest(model));
        return RunUntil(
            []() { return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr; });
    }

    static HeartsGame* Game() { return Games().CurrentGame(); }
    static InGameStateMachine& InGame() { return *App().GetInGameStateMachine(); }
    static RoundEndStateView* Board() { return InGame().GetRoundEndState()->View(); }
    static EndGameScreenStateView* End() { return InGame().GetGameEndState()->View(); }
    static PauseMenuStateView* Pause() { return InGame().GetPauseMenuState()->View(); }
    static bool Shows(const UIGameObjectState& state) { return InGame().IsStateActive(state); }
    static bool BoardShown() { return Shows(*InGame().GetRoundEndState()); }
    static bool EndShown() { return Shows(*InGame().GetGameEndState()); }
    static bool PauseShown() { return Shows(*InGame().GetPauseMenuState()); }
    static Hand& HumanHand() { return *Games().GetLevelInfo()->Players()[0]->HandContainer(); }

    // Passes three cards and plays the first legal card when it is the
    // human's turn, as a player would through the hand.
    static void ActForHuman() {
        if (AnswerSouvenirChoice()) {
            return;
        }
        HeartsGame* game = Game();
        if (game == nullptr || Games().GetLevelInfo() == nullptr) {
            return;
        }
        const auto& cards = HumanHand().Cards();
        if (game->IsPassActiveState() && game->PassThisRound() && cards.size() >= 3 &&
            std::none_of(game->PassCardCommands().begin(), game->PassCardCommands().end(),
                         [](const auto& c) { return c->FromPlayerID() == 0; })) {
            HumanHand().OnCardsSelected().Invoke(
                std::vector<Card*>(cards.begin(), cards.begin() + 3));
            LocalPlayerPassState::PassButtonClicked.Invoke();
        }
        const bool toPlay =
            game->IsPlayActiveState() && game->CurrentPlayerIndex() == 0 &&
            std::none_of(game->PlayCardCommands().begin(), game->PlayCardCommands().end(),
                         [](const auto& c) { return c->PlayerID() == 0; });
        if (toPlay) {
            Card* card = game->Rules()->GetForcedCardToPlay(cards, 0);
            const auto choices = game->Rules()->GetValidChoices(cards);
            if (card == nullptr && !choices.empty()) {
                card = choices.front();
            }
            if (card != nullptr) {
                HumanHand().OnCardsSelected().Invoke(std::vector<Card*>{card});
            }
        }
    }

    bool PlayUntil(const std::function<bool()>& done, int maxFrames = 60 * 300) {
        return RunUntil(
            [&]() {
                ActForHuman();
                return done();
            },
            maxFrames);
    }

    // The board is up and its move-in has ended: it takes presses.
    bool BoardReady() {
        return PlayUntil([]() { return BoardShown() && Board()->TakesContinue(); });
    }

    // A press and release on a button's centre, each in a frame of its own,
    // through Input as the window feeds it.
    void Press(platform::Button* button) {
        ASSERT_NE(button, nullptr);
        auto* rect = button->GetGameObject().GetComponent<platform::RectTransform>();
        ASSERT_NE(rect, nullptr);
        PressAt(rect->ScreenRect().Center());
    }
    void PressAt(glm::vec2 at) {
        platform::Input::PointerDown(at);
        Frames(1);
        platform::Input::PointerUp(at);
        Frames(2);
    }

    bool skipTransitions_ = true;
    platform::Subscription skip_;
};

}  // namespace hearts::test_support
