// AI-only games back to back on one table kept between them: they must play
// exactly as on tables of their own, and a game must find the kept table as
// a freshly loaded one would be, with nothing of the game before.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/card.h"
#include "platform/core/random.h"
#include "platform/engine/scene.h"
#include "table/local_hand.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using scenario::SaveFile;

// What one game did: every deal, pass and play in order, and the final game
// points.
struct GameRecord {
    // One line of text per event, so two games are equal only if the same things happened in the
    // same order.
    std::vector<std::string> moves;
    std::vector<int> scores;
    bool operator==(const GameRecord&) const = default;
};

// How a card lies on the table when its game has just been built.
struct CardState {
    // Kept as a name and not a pointer, since two separately loaded tables have different objects
    // for the same place.
    std::string parent;
    glm::vec3 localPosition{0.0f};
    glm::vec3 colliderSize{0.0f};
    // Compared by address: both tables must use the same material object, not merely one that
    // looks alike.
    const platform::Material* material = nullptr;
    bool active = false;
    bool transitioning = false;
    bool glowing = false;
    std::size_t touchListeners = 0;
    // Compares positions and sizes exactly, with no tolerance. A card that came to rest slightly
    // off its starting place counts as different.
    bool operator==(const CardState&) const = default;
};

// The table as the game's set-up leaves it, and what listens and runs.
struct TableState {
    std::map<std::string, CardState> cards;
    // The counts below cover more than the cards. A listener, routine or object left behind by an
    // earlier game makes them higher than on a fresh table.
    std::size_t hubListeners = 0;
    std::size_t roundEndObservers = 0;
    std::size_t gameEndObservers = 0;
    std::size_t routines = 0;
    std::size_t objects = 0;
    bool humanHandIdle = false;
    bool anyContainerMoving = false;
    bool playingAnimation = false;
    bool operator==(const TableState&) const = default;
};

class AutoTableReuseTest : public scenario::GameScenarioTest {
protected:
    // Reads the table without changing it. It must be called at the same moment in each game, or
    // cards under way would make equal tables look different.
    TableState Observe(HeartsGame& game) {
        TableState state;
        for (Card* card : game.Cards()) {
            CardState c;
            const platform::Transform* parent = card->GetTransform().Parent();
            // A card without a parent is recorded with an empty name.
            c.parent = parent != nullptr ? parent->GetGameObject().Name() : "";
            c.localPosition = card->GetTransform().LocalPosition();
            // A missing collider is recorded as zero size, so losing one shows up as a difference.
            c.colliderSize =
                card->GetBoxCollider() != nullptr ? card->GetBoxCollider()->Size() : glm::vec3(0);
            c.material = card->CurrentMaterial();
            c.active = card->GetGameObject().ActiveInHierarchy();
            c.transitioning = card->IsTransitioning();
            c.glowing = card->IsGlowing();
            // One sum over the three touch events, enough to notice handlers added again for each
            // game.
            c.touchListeners = card->OnTouchObjectUp().Count() + card->OnTouchObjectDown().Count() +
                               card->OnTouchObjectStay().Count();
            state.cards[card->CardID()] = c;
        }
        state.hubListeners = HubListeners(manager_->GetGameEvents());
        state.roundEndObservers = NotificationManager::RoundEndEvent().ObserverCount();
        state.gameEndObservers = NotificationManager::GameEndEvent().ObserverCount();
        state.routines = engine().Routines().Count();
        state.objects = engine().ObjectCount();
        // If the human's hand is not a LocalHand the cast gives null and the hand is recorded as
        // not idle.
        auto* hand = dynamic_cast<LocalHand*>(&HumanHand());
        state.humanHandIdle = hand != nullptr && !hand->IsPassing() && !hand->IsPlaying() &&
                              hand->LastHeldCard() == nullptr;
        for (int seat = 0; seat < SeatCount; ++seat) {
            PlayerPawn& pawn = Pawn(seat);
            // The casts bring the different container types to one pointer type, which a braced
            // list in a range-for needs.
            for (CardContainer* container :
                 {static_cast<CardContainer*>(pawn.HandContainer()), pawn.PlayContainer(),
                  static_cast<CardContainer*>(pawn.TricksContainer()),
                  static_cast<CardContainer*>(pawn.CollectContainer())}) {
                // A seat may lack a container. Once one is found moving, the flag stays set for
                // the rest of the loop.
                state.anyContainerMoving =
                    state.anyContainerMoving || (container && container->IsInTransition());
            }
        }
        state.playingAnimation = game.IsPlayingAnimation();
        return state;
    }

    // Plays one AI-only game from `seed`, noting its table as built.
    GameRecord PlayOne(std::uint32_t seed, TableState* built = nullptr,
                       LevelInfo** table = nullptr) {
        // Declared before the subscriptions, whose callbacks write to it by reference, so it
        // outlives them.
        GameRecord record;
        GameEvents& events = manager_->GetGameEvents();
        platform::SubscriptionSet subs;
        // The table is observed here because the game has just been built and nothing has been
        // played yet. The subscriptions of this function are the same for each game and so do not
        // upset a comparison.
        subs += events.OnGameInitialized.Add([&](HeartsGame& game) {
            if (built != nullptr) {
                *built = Observe(game);
            }
            if (table != nullptr) {
                *table = manager_->GetLevelInfo();
            }
        });
        subs += events.OnCardsDealt.Add([&](const SeatCardIDs& hands) {
            // Gives lines of the form "deal 0: x y | 1: z |", with the seats in the order the
            // event lists them.
            std::string line = "deal";
            for (const auto& [seat, hand] : hands) {
                line += " " + std::to_string(seat) + ":";
                for (const auto& id : hand) {
                    line += " " + id;
                }
                line += " |";
            }
            record.moves.push_back(line);
        });
        subs += events.OnCardsPassed.Add([&](const PassCommand& pass) {
            // Gives lines of the form "pass 0>1 x y", one group for each pair of giver and
            // receiver.
            std::string line = "pass";
            for (const auto& card : pass.PassCardCommands()) {
                line += " " + std::to_string(card->FromPlayerID()) + ">" +
                        std::to_string(card->ToPlayerID());
                for (const auto& id : card->CardIDs()) {
                    line += " " + id;
                }
            }
            record.moves.push_back(line);
        });
        subs += events.OnCardPlayed.Add([&](const PlayCardCommand& play, bool) {
            record.moves.push_back("play " + std::to_string(play.PlayerID()) + " " + play.CardID());
        });
        // Set before the game is requested, so everything it draws follows from the seed and the
        // same seed can be replayed on another table.
        platform::Random::InitState(seed);
        auto setup = Setup("Auto");
        EXPECT_TRUE(setup);
        manager_->RequestGame(GameRequest(setup));
        // Before the request takes effect there is no game either, so waiting for "no game, in the
        // lobby" could succeed at once. The wait must see a game first and then see it gone.
        bool sawGame = false;
        const bool ended = engine().RunUntil(
            [&]() {
                sawGame = sawGame || Game() != nullptr;
                return sawGame && Game() == nullptr &&
                       platform::SceneManager::GetActiveScene().Name() ==
                           GameInstanceManager::LobbySceneName;
            },
            20000);
        EXPECT_TRUE(ended) << "the game from seed " << seed << " did not end in the lobby";
        // The results are reached through a static function and not through the finished game,
        // which no longer exists here. They are copied so that the next game cannot change this
        // record.
        const auto& scores = AutoHeartsGame::Results().Scores();
        record.scores.assign(scores.begin(), scores.end());
        return record;
    }
};

TEST_F(AutoTableReuseTest, GamesOnAKeptTablePlayAsOnTablesOfTheirOwn) {
    // The reference runs come first, with a table loaded for each game.
    manager_->SetKeepsTableBetweenAutoGames(false);
    LevelInfo* firstTable = nullptr;
    LevelInfo* secondTable = nullptr;
    TableState freshBuilt;
    const GameRecord fresh1 = PlayOne(41, nullptr, &firstTable);
    // The second game is the one to observe, as only it can meet anything left over from a game
    // before it.
    const GameRecord fresh2 = PlayOne(42, &freshBuilt, &secondTable);
    ASSERT_FALSE(fresh1.moves.empty());
    // If both seeds gave the same game, a kept table that replayed the first one would pass
    // unnoticed.
    ASSERT_NE(fresh1, fresh2) << "two seeds must give two games for the comparison to mean much";
    EXPECT_NE(firstTable, secondTable) << "without keeping, each game loads its table";

    manager_->SetKeepsTableBetweenAutoGames(true);
    TableState keptBuilt;
    // Same seeds in the same order as before, so each game has a direct counterpart.
    const GameRecord kept1 = PlayOne(41, nullptr, &firstTable);
    const GameRecord kept2 = PlayOne(42, &keptBuilt, &secondTable);
    EXPECT_EQ(firstTable, secondTable) << "the second game plays on the kept table";
    EXPECT_EQ(kept1, fresh1);
    EXPECT_EQ(kept2, fresh2);
    // Cards, listeners, routines, objects, the human's hand and the moves of
    // the kept table are as a fresh table's when the next game begins.
    EXPECT_TRUE(keptBuilt == freshBuilt);
    // The whole comparison above says only that something differs. These repeat single counts so
    // that a failure shows both numbers.
    EXPECT_EQ(keptBuilt.hubListeners, freshBuilt.hubListeners);
    EXPECT_EQ(keptBuilt.routines, freshBuilt.routines);
    EXPECT_EQ(keptBuilt.objects, freshBuilt.objects);
    for (const auto& [id, card] : freshBuilt.cards) {
        // Indexing adds a default entry if the kept table lacks this card, so a missing card is
        // reported as a difference too.
        const CardState& k = keptBuilt.cards[id];
        EXPECT_TRUE(k == card) << "card " << id << " differs on the kept table: " << k.parent << " "
                               << k.localPosition.x << "," << k.localPosition.y << ","
                               << k.localPosition.z << " " << k.colliderSize.x << " " << k.active
                               << k.transitioning << k.glowing << k.touchListeners << " vs "
                               << card.parent << " " << card.localPosition.x << ","
                               << card.localPosition.y << "," << card.localPosition.z << " "
                               << card.colliderSize.x << " " << card.active << card.transitioning
                               << card.glowing << card.touchListeners << " "
                               << (k.material == card.material);
    }
}

TEST_F(AutoTableReuseTest, ASinglePlayerGameAfterAIOnlyGamesGetsATableOfItsOwn) {
    LevelInfo* autoTable = nullptr;
    // Leaves the simulation's table behind, so the next game has something it must not pick up.
    PlayOne(7, nullptr, &autoTable);
    ASSERT_NE(autoTable, nullptr);
    // The hidden table must neither stay loaded beside the new one nor be used.
    ASSERT_TRUE(Start(Setup("Normal")));
    EXPECT_NE(manager_->GetLevelInfo(), autoTable);
    // A count of 1 shows that the earlier table was unloaded and not merely hidden behind the new
    // scene.
    EXPECT_EQ(platform::SceneManager::SceneCount(), 1);
    EXPECT_EQ(platform::SceneManager::GetActiveScene().Name(), GameInstanceManager::GameSceneName);
    EXPECT_EQ(Game()->Cards().size(), 52u);
}

TEST_F(AutoTableReuseTest, AnAIOnlyGameKeepsThePlayersUnfinishedSave) {
    // A single-player game saved mid-round, then a simulation run.
    ASSERT_TRUE(Start(Setup("Normal")));
    // Plays only until the first save appears, which leaves the game unfinished and the file in
    // place.
    ASSERT_TRUE(PlayUntil([this]() { return platform::FileStore::Exists(SaveFile); }, 5000));
    // The full text is kept, so the check below notices a rewritten save as well as a deleted one.
    const auto saved = platform::FileStore::ReadText(SaveFile);
    PlayOne(3);
    // A second run covers a simulated game that starts after another has ended, in addition to one
    // that starts after the player's game.
    PlayOne(4);
    EXPECT_EQ(platform::FileStore::ReadText(SaveFile), saved)
        << "a simulated game's end deleted the player's save";
}

}  // namespace
}  // namespace hearts
