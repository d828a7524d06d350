/*
 * Loads the "Game" scene through the engine and checks the table that comes out of it: one test
 * covers the load announcements and the wiring, the other the layout as the main camera projects
 * it. The table is reached only through the pointer stored by the load handler, so a test
 * subscribes first, requests the load and then steps the engine once. Until that step the pointer
 * stays null. The fixture sets the data path and registers the component types before a test asks
 * for the scene.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/scene_info.h"
#include "game/card_containers.h"
#include "game/game_registration.h"
#include "game/player_pawn.h"
#include "platform/engine/scene.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"
#include "table/table_registration.h"
#include "tests/support/engine_fixture.h"

using hearts::LevelInfo;
using hearts::PlayerPawn;

namespace {

class TableSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        hearts::RegisterGameComponents();
        hearts::RegisterTableComponents();
    }
};

TEST_F(TableSceneTest, LoadingTheTableAnnouncesTheSceneThenItsAnchorWithFourSeats) {
    std::vector<std::string> announcements;
    hearts::SceneInfo* scene = nullptr;
    LevelInfo* table = nullptr;
    // Declared after the locals that the handler captures by reference, so it is destroyed before
    // them.
    auto sceneSub = hearts::SceneInfo::OnSceneInfoLoaded().Add([&](hearts::SceneInfo& info) {
        announcements.push_back("scene");
        scene = &info;
    });
    auto tableSub = LevelInfo::OnLevelInfoLoaded().Add([&](LevelInfo& info) {
        announcements.push_back("table");
        table = &info;
    });
    // Capturing starts before the request, so a warning raised while loading counts as well.
    platform::LogCapture log;
    auto op = platform::SceneManager::LoadSceneAsync("Game");
    EXPECT_TRUE(announcements.empty()) << "the load is carried out on the next frame";
    engine().Step();
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(log.CountAtLeast(platform::LogLevel::Warning), 0u);
    ASSERT_EQ(announcements, (std::vector<std::string>{"scene", "table"}));
    // One object raised both events: the level info is itself a scene info, announced first
    // through its base type.
    ASSERT_EQ(scene, table);

    ASSERT_NE(table->MainCamera(), nullptr);
    // For a unit vector, y below -0.8 means within about 37 degrees of straight down.
    EXPECT_LT(table->MainCamera()->GetTransform().Forward().y, -0.8f) << "looking down";
    // The cast gives null for a missing container and for one of another type, so one check covers
    // both.
    EXPECT_NE(dynamic_cast<hearts::Deck*>(table->DeckContainer()), nullptr);
    ASSERT_NE(table->GetGoldenHandContainer(), nullptr);
    EXPECT_NE(table->GetGoldenHandContainer()->SortingValues(), nullptr);
    ASSERT_EQ(table->Players().size(), 4u);
    // Compared by address: 4 seats with 4 containers give 16 entries, and a container shared by
    // two seats would leave fewer.
    std::set<const void*> containers;
    for (PlayerPawn* pawn : table->Players()) {
        ASSERT_NE(pawn, nullptr);
        ASSERT_NE(pawn->HandContainer(), nullptr);
        EXPECT_EQ(pawn->HandContainer()->PlayerID(), -1) << "set later by the seat's controller";
        for (const void* c : {static_cast<const void*>(pawn->HandContainer()),
                              static_cast<const void*>(pawn->PlayContainer()),
                              static_cast<const void*>(pawn->CollectContainer()),
                              static_cast<const void*>(pawn->TricksContainer())}) {
            EXPECT_NE(c, nullptr);
            containers.insert(c);
        }
    }
    EXPECT_EQ(containers.size(), 16u) << "every seat has its own four containers";
}

TEST_F(TableSceneTest, TheSeatsSitAroundTheTableAsTheCameraSeesThem) {
    LevelInfo* table = nullptr;
    auto sub = LevelInfo::OnLevelInfoLoaded().Add([&](LevelInfo& info) { table = &info; });
    platform::SceneManager::LoadSceneAsync("Game");
    engine().Step();
    ASSERT_NE(table, nullptr);
    const platform::Camera& camera = *table->MainCamera();
    std::vector<glm::vec3> seats;
    for (PlayerPawn* pawn : table->Players()) {
        // x and y are pixels, with y growing upwards, and z is the depth in front of the camera.
        // The index in seats is the seat number.
        seats.push_back(camera.WorldToScreenPoint(pawn->GetTransform().Position()));
    }
    const glm::vec3 deck =
        camera.WorldToScreenPoint(table->DeckContainer()->GetTransform().Position());
    EXPECT_LT(seats[0].y, deck.y) << "seat 0 at the bottom";
    EXPECT_LT(seats[0].z, seats[2].z) << "and nearest the camera";
    EXPECT_LT(seats[1].x, deck.x) << "seat 1 on the left";
    EXPECT_GT(seats[2].y, deck.y) << "seat 2 at the top";
    EXPECT_GT(seats[3].x, deck.x) << "seat 3 on the right";
    for (const glm::vec3& s : seats) {
        EXPECT_GT(s.z, 0.0f) << "in front of the camera";
    }
    const glm::vec3 screenCentre(platform::Application::ScreenWidth() * 0.5f,
                                 platform::Application::ScreenHeight() * 0.5f, 0.0f);
    // Sideways the deck may be off by less than a pixel, but vertically by up to a tenth of the
    // height, 100 px on a screen 1000 px high.
    EXPECT_LT(std::abs(deck.x - screenCentre.x), 1.0f);
    EXPECT_LT(std::abs(deck.y - screenCentre.y), platform::Application::ScreenHeight() * 0.1f);

    // The human sees the faces of the own hand; the others show their backs.
    EXPECT_GT(table->Players()[0]->HandContainer()->GetTransform().Up().y, 0.5f);
    // Up().y is 1 for a level container and -1 for one turned over, so the 0.5 limits leave room
    // for a tilt of up to 60 degrees.
    for (int seat = 1; seat < 4; ++seat) {
        EXPECT_LT(table->Players()[seat]->HandContainer()->GetTransform().Up().y, -0.5f) << seat;
    }
}

}  // namespace
