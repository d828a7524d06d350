// The human's row on the authored table as a player sees it through the
// table camera: every card of a full hand inside the frame, and every card's
// corner index (rank over small suit) left uncovered by the cards drawn over
// it, on a portrait phone frame and on a landscape tablet frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "table/local_hand.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

struct Frame {
    int width, height;
};

constexpr std::array<Frame, 2> kFrames{{{720, 1280}, {2048, 1536}}};

using Quad = std::array<glm::vec2, 4>;

// Whether p lies strictly inside the convex quad (corners in order).
bool Inside(const Quad& quad, glm::vec2 p) {
    float sign = 0.0f;
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const glm::vec2 a = quad[i];
        const glm::vec2 b = quad[(i + 1) % quad.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (std::abs(cross) < 1e-3f) {
            return false;  // on an edge: touching is not covering
        }
        if (sign != 0.0f && (cross > 0.0f) != (sign > 0.0f)) {
            return false;
        }
        sign = cross;
    }
    return true;
}

class LocalHandOnScreenTest : public scenario::GameScenarioTest {
protected:
    void SetUp() override {
        GameScenarioTest::SetUp();
        mesh_ = platform::Resources::Load<platform::Mesh>("Meshes/Card");
        ASSERT_TRUE(mesh_);
        IndexArea();
    }

    LocalHand& Hand() const { return *dynamic_cast<LocalHand*>(Pawn(0).HandContainer()); }

    // The upright corner index in the card's own space: the box around the
    // rank and small-suit signs in the card's top-left quarter.
    void IndexArea() {
        bool found = false;
        for (int submesh : {2, 4}) {
            for (int v : mesh_->GetTriangles(submesh)) {
                const glm::vec3 p = mesh_->Vertices()[static_cast<std::size_t>(v)];
                if (p.x >= 0.0f || p.z <= 0.0f) {
                    continue;  // the upside-down copy at the bottom right
                }
                indexMin_ = found ? glm::min(indexMin_, p) : p;
                indexMax_ = found ? glm::max(indexMax_, p) : p;
                found = true;
            }
        }
        ASSERT_TRUE(found) << "the card mesh has no top-left index";
    }

    static glm::vec2 OnScreen(const Card& card, const glm::vec3& local) {
        const glm::vec3 s =
            platform::Camera::Main()->WorldToScreenPoint(card.GetTransform().TransformPoint(local));
        return {s.x, s.y};
    }

    static Quad Outline(const Card& card) {
        const float x = Card::Width() * 0.5f;
        const float z = Card::Height() * 0.5f;
        return {OnScreen(card, {-x, 0, -z}), OnScreen(card, {x, 0, -z}), OnScreen(card, {x, 0, z}),
                OnScreen(card, {-x, 0, z})};
    }

    // Depth in front of the camera: the renderer draws the nearer card later,
    // over the farther one.
    static float Depth(const Card& card) {
        return platform::Camera::Main()->WorldToScreenPoint(card.GetTransform().Position()).z;
    }

    void Settle() {
        for (int i = 0; i < 40; ++i) {
            engine().Step();
        }
    }

    void ExpectReadable(const Frame& frame, const std::string& when) {
        SCOPED_TRACE(when + " on " + std::to_string(frame.width) + "x" +
                     std::to_string(frame.height));
        const auto& cards = Hand().Cards();
        ASSERT_FALSE(cards.empty());
        constexpr float slack = 1.0f;  // pixels
        for (const Card* card : cards) {
            for (const glm::vec2 corner : Outline(*card)) {
                EXPECT_GE(corner.x, -slack) << card->CardID() << " runs off the left edge";
                EXPECT_LE(corner.x, frame.width + slack)
                    << card->CardID() << " runs off the right edge";
                EXPECT_GE(corner.y, -slack) << card->CardID() << " runs off the bottom";
                EXPECT_LE(corner.y, frame.height + slack) << card->CardID() << " runs off the top";
            }
        }
        // A grid over each index, none of it under a card drawn later.
        for (const Card* card : cards) {
            for (const Card* over : cards) {
                if (over == card || Depth(*over) >= Depth(*card)) {
                    continue;
                }
                const Quad outline = Outline(*over);
                for (int i = 0; i <= 4; ++i) {
                    for (int j = 0; j <= 4; ++j) {
                        const glm::vec3 local(
                            indexMin_.x + (indexMax_.x - indexMin_.x) * static_cast<float>(i) / 4,
                            0.0f,
                            indexMin_.z + (indexMax_.z - indexMin_.z) * static_cast<float>(j) / 4);
                        EXPECT_FALSE(Inside(outline, OnScreen(*card, local)))
                            << over->CardID() << " covers the index of " << card->CardID();
                    }
                }
            }
        }
    }

    std::shared_ptr<const platform::Mesh> mesh_;
    glm::vec3 indexMin_{0.0f}, indexMax_{0.0f};
};

TEST_F(LocalHandOnScreenTest, AFullHandFitsTheFrameWithEveryIndexReadable) {
    ASSERT_TRUE(Start(Setup("Normal")));
    // A full hand to pass from: laid out with every card counted as valid.
    ASSERT_TRUE(engine().RunUntil(
        [&]() { return Hand().IsPassing() && Hand().Cards().size() == 13u; }, 3000));
    for (const Frame& frame : kFrames) {
        platform::Application::SetScreenSize(frame.width, frame.height);
        Hand().AdjustDefaultPositionTargets(false);
        Settle();
        ExpectReadable(frame, "passing");
    }

    // A turn on which the human must follow suit: the cards that may not be
    // played are packed at the narrowest gap.
    ASSERT_TRUE(engine().RunUntil(
        [&]() {
            if (AtHumanTurnStart()) {
                const auto& cards = Hand().Cards();
                const auto valid = Game()->Rules()->GetValidChoices(cards);
                if (cards.size() >= 10u && valid.size() >= 2u && valid.size() + 2 < cards.size()) {
                    return true;
                }
            }
            ActForHuman();
            return false;
        },
        5000));
    for (const Frame& frame : kFrames) {
        platform::Application::SetScreenSize(frame.width, frame.height);
        Settle();
        ASSERT_TRUE(AtHumanTurnStart());
        ExpectReadable(frame, "playing");
    }
}

}  // namespace
}  // namespace hearts
