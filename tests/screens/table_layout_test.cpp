// The HUD lies over the location's souvenir shelf and the table: at every
// screen shape the game runs in, the HUD must leave each souvenir slot in
// sight, no panel nor the location's backdrop may hide an opponent's cards,
// and the human's hand stays on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/card.h"
#include "game/card_containers.h"
#include "game/player_pawn.h"
#include "meta/locations.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "screens/player_stats_view.h"
#include "screens/score_state.h"
#include "table/card_container.h"
#include "table/level_info.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

struct ScreenShape {
    int width;
    int height;
};

std::string Describe(const platform::UiRect& r) {
    return "(" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + ")-(" +
           std::to_string(r.max.x) + "," + std::to_string(r.max.y) + ")";
}

bool Overlap(const platform::UiRect& a, const platform::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

platform::UiRect RectOf(const platform::Component& component) {
    return component.GetGameObject().GetComponent<platform::RectTransform>()->ScreenRect();
}

// The screen box of a card lying at the transform, as the table camera sees it.
platform::UiRect CardBoxAt(const platform::Transform& transform) {
    auto* camera = platform::Camera::Main();
    platform::UiRect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (float x : {-0.5f, 0.5f}) {
        for (float z : {-0.5f, 0.5f}) {
            const glm::vec3 s = camera->WorldToScreenPoint(
                transform.TransformPoint({x * Card::Width(), 0.0f, z * Card::Height()}));
            box.min = glm::min(box.min, glm::vec2{s.x, s.y});
            box.max = glm::max(box.max, glm::vec2{s.x, s.y});
        }
    }
    return box;
}

class TableLayoutTest : public AppTest, public ::testing::WithParamInterface<ScreenShape> {
protected:
    void SetUp() override {
        AppTest::SetUp();  // the engine starts at its own default size
        platform::Application::SetScreenSize(GetParam().width, GetParam().height);
    }
    void TearDown() override {
        AppTest::TearDown();
        platform::Application::SetScreenSize(720, 1280);
    }

    static ScoreStateView* Hud() { return App().GetInGameStateMachine()->GetHUDState()->View(); }
    static bool Shown(const platform::Component* component) {
        return component != nullptr && component->GetGameObject().ActiveInHierarchy();
    }

    // A normal game (the first boot's tutorial game hides the panels) in its
    // pass phase, with the panels and the pause button on screen.
    void StartNormalGameWithTheHudShown() {
        ASSERT_TRUE(StartNormalGame());
        ASSERT_TRUE(RunUntil([]() {
            return Hud() != nullptr && Shown(Hud()->PlayerStats(2)) && Shown(Hud()->PauseButton());
        }));
        Frames(120);  // the deal and the pause button's move-in
    }
};

TEST_P(TableLayoutTest, NoHudElementCoversASouvenirSlot) {
    StartNormalGameWithTheHudShown();
    Location* location = LocationsManager::Instance()->CurrentlyLoadedLocation();
    ASSERT_NE(location, nullptr);
    ASSERT_EQ(location->Slots().size(), 7u);

    std::vector<std::pair<std::string, platform::UiRect>> hud;
    for (int seat = 0; seat < 4; ++seat) {
        hud.emplace_back("panel of seat " + std::to_string(seat),
                         RectOf(*Hud()->PlayerStats(seat)));
    }
    hud.emplace_back("pause button", RectOf(*Hud()->PauseButton()));

    const float screenWidth = static_cast<float>(GetParam().width);
    for (std::size_t i = 0; i < location->Slots().size(); ++i) {
        const platform::UiRect slot = RectOf(*location->Slots()[i]);
        EXPECT_GE(slot.min.x, 0.0f) << "slot " << i + 1 << " " << Describe(slot);
        EXPECT_LE(slot.max.x, screenWidth) << "slot " << i + 1 << " " << Describe(slot);
        for (const auto& [name, rect] : hud) {
            EXPECT_FALSE(Overlap(slot, rect)) << "the " << name << " " << Describe(rect)
                                              << " covers slot " << i + 1 << " " << Describe(slot);
        }
    }
}

TEST_P(TableLayoutTest, TheNorthPanelSitsBesideTheNorthSeatClearOfItsCards) {
    StartNormalGameWithTheHudShown();
    PlayerPawn* north = Games().GetLevelInfo()->Players()[2];
    ASSERT_FALSE(north->HandContainer()->Cards().empty());
    const platform::UiRect panel = RectOf(*Hud()->PlayerStats(2));

    for (const Card* card : north->HandContainer()->Cards()) {
        const platform::UiRect box = CardBoxAt(card->GetTransform());
        EXPECT_FALSE(Overlap(panel, box))
            << "panel " << Describe(panel) << " covers a hand card " << Describe(box);
    }
    const platform::UiRect trick = CardBoxAt(north->PlayContainer()->GetTransform());
    EXPECT_FALSE(Overlap(panel, trick))
        << "panel " << Describe(panel) << " covers the trick card " << Describe(trick);

    // Still read as north's: in the upper part of the table, level with the
    // north seat rather than with the side seats' panels.
    const platform::UiRect hand =
        CardBoxAt(north->HandContainer()->Cards().front()->GetTransform());
    EXPECT_LT(panel.min.y, hand.max.y);
    EXPECT_GT(panel.max.y, hand.min.y);
    for (int side : {1, 3}) {
        EXPECT_GT(panel.min.y, RectOf(*Hud()->PlayerStats(side)).max.y) << "seat " << side;
    }
}

// The human plays from this row: a card cut by the screen's edge cannot be
// read or reached.
TEST_P(TableLayoutTest, EveryCardOfTheHumansHandLiesWithinTheScreen) {
    StartNormalGameWithTheHudShown();
    const std::vector<Card*>& hand = Games().GetLevelInfo()->Players()[0]->HandContainer()->Cards();
    ASSERT_EQ(hand.size(), 13u);
    // The row runs edge to edge, so the outer cards touch the edges: allow
    // the rounding of a projection, not a visible cut.
    constexpr float kSlack = 0.5f;
    const float width = static_cast<float>(GetParam().width);
    const float height = static_cast<float>(GetParam().height);
    for (const Card* card : hand) {
        const platform::UiRect box = CardBoxAt(card->GetTransform());
        EXPECT_GE(box.min.x, -kSlack) << Describe(box);
        EXPECT_LE(box.max.x, width + kSlack) << Describe(box);
        EXPECT_GE(box.min.y, -kSlack) << Describe(box);
        EXPECT_LE(box.max.y, height + kSlack) << Describe(box);
    }
}

// The location's picture and the side seats' panels lie over the table: none
// may hide the top of an opponent's cards.
TEST_P(TableLayoutTest, NoPanelAndNotTheLocationCoverAnOpponentsCards) {
    StartNormalGameWithTheHudShown();
    Location* location = LocationsManager::Instance()->CurrentlyLoadedLocation();
    ASSERT_NE(location, nullptr);
    const std::vector<platform::Transform*>& parts = location->GetTransform().Children();
    ASSERT_FALSE(parts.empty());
    const auto* backdrop = parts.front()->GetGameObject().GetComponent<platform::RectTransform>();
    ASSERT_NE(backdrop, nullptr);
    const platform::UiRect picture = backdrop->ScreenRect();

    for (int seat = 1; seat < 4; ++seat) {
        const std::vector<Card*>& hand =
            Games().GetLevelInfo()->Players()[seat]->HandContainer()->Cards();
        ASSERT_FALSE(hand.empty()) << "seat " << seat;
        const platform::UiRect panel = RectOf(*Hud()->PlayerStats(seat));
        for (const Card* card : hand) {
            const platform::UiRect box = CardBoxAt(card->GetTransform());
            EXPECT_FALSE(Overlap(picture, box))
                << "the location " << Describe(picture) << " covers a card of seat " << seat << " "
                << Describe(box);
            EXPECT_FALSE(Overlap(panel, box))
                << "the panel " << Describe(panel) << " covers a card of seat " << seat << " "
                << Describe(box);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TableLayoutTest,
                         ::testing::Values(ScreenShape{720, 1280}, ScreenShape{360, 640},
                                           ScreenShape{768, 1024}, ScreenShape{1536, 2048}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace hearts::test_support
