// The human hand's row layout, placements, order and play modes, on a hand of
// its own in front of a camera (no game: every card counts as legal), and the
// Golden Hand fan with too few cards to fan.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debug/debug_card_animations_state_view.h"
#include "game/card.h"
#include "game/game_registration.h"
#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "platform/render/camera.h"
#include "table/card_factory.h"
#include "table/card_transition.h"
#include "table/golden_hand_container.h"
#include "table/local_hand.h"
#include "table/table_registration.h"
#include "table/touch_input_object.h"
#include "tests/support/engine_fixture.h"

namespace hearts {
namespace {

// The hand as the table scene sets it up: turned to face the camera, with
// its +z down the screen, 14 units in front of a camera at the origin.
constexpr const char* kHand = R"({"name": "Root", "children": [
  {"name": "Camera", "components": [{"type": "Camera", "id": "camera",
     "fields": {"fieldOfView": 50}}]},
  {"name": "Hand", "position": [0, -4, 14], "rotation": [20, 180, 0],
   "components": [{"type": "LocalHand", "id": "hand",
     "fields": {"rotationOffset": [0, 180, 0], "sortingValues": "Cards/Sorting"}}]}
]})";

// Sets up a hand and a camera from a small template and a full deck outside the hand. The tests
// deal the cards they need by id or from the front of the deck.
class LocalHandLayoutTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        // The row is laid out from the screen's edges, so the size is fixed before the hand
        // exists. Both registrations must also come before the template is loaded, because it
        // names its components by type.
        platform::Application::SetScreenSize(720, 1280);
        RegisterGameComponents();
        RegisterTableComponents();
        auto deck = platform::Resources::Load<DeckData>("Cards/Deck");
        ASSERT_TRUE(deck);
        cards_ = CardFactory().CreateCards(deck->Cards());
        auto tmpl = platform::ObjectTemplate::LoadAsset(platform::json::Parse(kHand), "test");
        ASSERT_NE(tmpl, nullptr);
        platform::GameObject* root = platform::Instantiate(*tmpl);
        // The camera and the hand are both direct children of the root, so one pass over them is
        // enough. The check after the loop stops the test if either component failed to load.
        for (platform::Transform* child : root->GetTransform().Children()) {
            if (auto* h = child->GetGameObject().GetComponent<LocalHand>()) {
                hand_ = h;
            }
            if (auto* c = child->GetGameObject().GetComponent<platform::Camera>()) {
                camera_ = c;
            }
        }
        ASSERT_TRUE(hand_ && camera_);
    }

    // Gives null for an unknown id, and the tests use the result without a check, so an id passed
    // here has to be in the deck.
    Card* Find(const std::string& id) const {
        for (Card* c : cards_) {
            if (c->CardID() == id) {
                return c;
            }
        }
        return nullptr;
    }

    // The screen's bottom corners at the hand's depth, in world x.
    std::pair<float, float> ScreenEdges() const {
        // In a perspective view the visible width grows with distance, so the corners are only
        // right at the depth where the hand lies. That depth is read back from the projected hand
        // position.
        const float d = camera_->WorldToScreenPoint(hand_->GetTransform().Position()).z;
        const auto w = static_cast<float>(platform::Application::ScreenWidth());
        return {camera_->ScreenToWorldPoint({0.0f, 0.0f, d}).x,
                camera_->ScreenToWorldPoint({w, 0.0f, d}).x};
    }

    std::vector<Card*> cards_;
    LocalHand* hand_ = nullptr;
    platform::Camera* camera_ = nullptr;
};

TEST_F(LocalHandLayoutTest, TheRowFitsTheScreenForAnyNumberOfCards) {
    struct Case {
        int n;
        int width, height;
        bool legality;
    };
    const float w = Card::Width();
    // The cases cover no card, one, two and a full hand, on tall and wide screens and on one
    // narrower than a card. The legality flag is varied too, yet the expected row does not depend
    // on it, since all cards count as legal here.
    for (const Case& c :
         {Case{0, 720, 1280, false}, Case{1, 720, 1280, false}, Case{2, 720, 1280, false},
          Case{13, 720, 1280, false}, Case{0, 2560, 1080, true}, Case{1, 2560, 1080, true},
          Case{2, 2560, 1080, true}, Case{13, 2560, 1080, true}, Case{1, 720, 1280, true},
          Case{13, 720, 1280, true}, Case{1, 100, 1280, false}, Case{13, 2560, 1080, false}}) {
        SCOPED_TRACE(std::to_string(c.n) + " cards on " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + (c.legality ? " with legality" : ""));
        platform::Application::SetScreenSize(c.width, c.height);
        // Empty the hand into a plain container, then deal it n cards.
        auto& spare = platform::GameObject::Create("Spare").AddComponent<CardContainer>();
        // The list is copied because adding the cards to the container takes them out of the hand,
        // which would change the list while it is being read.
        spare.AddCards(nullptr, std::vector<Card*>(hand_->Cards()), nullptr);
        hand_->AddCards(nullptr, std::vector<Card*>(cards_.begin(), cards_.begin() + c.n), nullptr);
        // The screen size has changed since the last case, so the targets are worked out again for
        // this width and number of cards.
        hand_->AdjustDefaultPositionTargets(c.legality);

        const auto& xs = hand_->TargetXPositions();
        // One slot per card, also for an emptied hand: slots left over from the previous case
        // would show here.
        ASSERT_EQ(xs.size(), static_cast<std::size_t>(c.n));
        for (Card* card : hand_->Cards()) {
            const glm::vec3 local = hand_->GetCardDefaultPosition(*card);
            // A single card has no gaps, so a spacing worked out by dividing by n - 1 would turn
            // up here as an infinite or undefined value.
            ASSERT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
            // The local row point lies on the world x of its slot.
            const int i = hand_->GetIndexOfCard(card);
            EXPECT_NEAR(hand_->GetTransform().TransformPoint({local.x, 0, 0}).x,
                        xs[static_cast<std::size_t>(i)], 1e-3f);
            // Each card lies 0.01 further along y than the one before, so overlapping neighbours
            // never share a plane. The thirteenth card is at 0.12.
            EXPECT_NEAR(local.y, 0.01f * static_cast<float>(i), 1e-6f);
        }
        if (c.n == 0) {
            continue;
        }
        const auto [left, right] = ScreenEdges();
        const float span = right - left;
        // Slots are card centres and index 0 is on the right, so first minus last is positive.
        // Half a card sticks out at either end, which adds one full width.
        const float rowWidth = xs.front() - xs.back() + w;
        // Full spacing is 0.91 between centres: thirteen cards have twelve gaps, 10.92 plus one
        // card width.
        const float fullWidth = 0.91f * static_cast<float>(c.n - 1) + w;
        if (span > fullWidth) {
            // Wide: full spacing, centred.
            EXPECT_NEAR(rowWidth, fullWidth, 1e-3f);
            EXPECT_NEAR((xs.front() + xs.back()) * 0.5f, (left + right) * 0.5f, 1e-3f);
        } else if (c.n > 1) {
            // Narrow: edge to edge.
            EXPECT_NEAR(xs.front() + w * 0.5f, right, 1e-3f);
            EXPECT_NEAR(xs.back() - w * 0.5f, left, 1e-3f);
        } else {
            // A lone card wider than the screen keeps to the right edge.
            EXPECT_NEAR(xs.front() + w * 0.5f, right, 1e-3f);
        }
    }
}

// A card outside the hand has no slot to go to, so asking for its default position returns its
// present local position and not the origin.
TEST_F(LocalHandLayoutTest, ACardWithNoRowStaysWhereItIs) {
    Card& card = *Find("QS");
    card.GetTransform().SetLocalPosition({3.0f, 2.0f, 1.0f});
    EXPECT_TRUE(hand_->TargetXPositions().empty());
    EXPECT_EQ(hand_->GetCardDefaultPosition(card), glm::vec3(3.0f, 2.0f, 1.0f));
}

// Without a camera there is no row, so a card snapped in keeps the place it
// had: its world place, since it changed parent on the way in.
TEST_F(LocalHandLayoutTest, ACardSnappedIntoAHandWithNoRowKeepsItsWorldPlace) {
    // With the camera's object inactive, the screen's edges cannot be found and no slots are made.
    camera_->GetGameObject().SetActive(false);
    Card& card = *Find("QS");
    const glm::vec3 world{3.0f, 2.0f, 1.0f};
    card.GetTransform().SetLocalPosition(world);
    hand_->AddCard(nullptr, &card, std::make_shared<SnapTransition>());
    EXPECT_TRUE(hand_->TargetXPositions().empty());
    // The hand is moved and turned, so keeping the old local numbers under the new parent would
    // shift the card. The local position must be converted for the world place to stay the same.
    EXPECT_EQ(card.GetTransform().Parent(), &hand_->GetTransform());
    EXPECT_LT(platform::Distance(card.GetTransform().Position(), world), 1e-4f);
}

// The cards go in unsorted. From right to left the order is hearts, spades, diamonds, clubs, and
// within a suit the higher rank is further right: AH comes before KH.
TEST_F(LocalHandLayoutTest, TheHandRunsFromLowSuitsOnTheLeftToHighOnTheRight) {
    hand_->AddCards(nullptr, {Find("2C"), Find("AH"), Find("3S"), Find("KH"), Find("10D")},
                    nullptr);
    std::vector<std::string> ids;
    for (const Card* card : hand_->Cards()) {
        ids.push_back(card->CardID());
    }
    // Index 0 at the right edge.
    EXPECT_EQ(ids, (std::vector<std::string>{"AH", "KH", "3S", "10D", "2C"}));
    const auto& xs = hand_->TargetXPositions();
    // Read backwards the slots must rise, which means x falls as the index grows.
    EXPECT_TRUE(std::is_sorted(xs.rbegin(), xs.rend()));
}

// Each placement stores functions that work out the card's target, and the test calls them with
// the card. The placements run one after another on the same card, so the default case also shows
// that an earlier lift is undone.
TEST_F(LocalHandLayoutTest, PlacementsLiftTheCardAndItsColliderOrFollowTheFinger) {
    hand_->AddCards(nullptr, {Find("2C"), Find("3C"), Find("4C")}, nullptr);
    Card& card = *Find("3C");
    const glm::vec3 row = hand_->GetCardDefaultPosition(card);
    const glm::vec3 size = card.DefaultColliderSize();
    const float h = Card::Height();
    struct Case {
        const char* what;
        std::function<void(LocalHand&, Card&)> place;
        float lift;
    };
    const std::vector<Case> cases = {
        {"selected", [](LocalHand& hand, Card& c) { hand.SetCardSelectedPosition(c); }, 0.5f},
        {"hovered", [](LocalHand& hand, Card& c) { hand.SetCardHoveredPosition(c); }, 0.3f},
        {"default", [](LocalHand& hand, Card& c) { hand.SetCardDefaultPosition(c); }, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.place(*hand_, card);
        EXPECT_EQ(card.CurrentCardTargetPosition()(card), row + glm::vec3(0, 0, h * c.lift));
        // The collider shrinks by the lift and its centre shifts by half of it, so one end stays
        // where it is on the card and the other moves in by the full lift. For a selected card the
        // lift is half its height and the centre moves by a quarter.
        EXPECT_EQ(card.CurrentCardTargetColliderCenter()(card),
                  glm::vec3(0, 0, -h * c.lift * 0.5f));
        EXPECT_EQ(card.CurrentCardTargetColliderSize()(card), size - glm::vec3(0, 0, h * c.lift));
        // Rotations are compared by angle because a quaternion and its negative describe the same
        // rotation but are not equal as numbers.
        EXPECT_LT(
            platform::Angle(card.CurrentCardTargetRotation()(card), platform::Euler(0, 180, 0)),
            0.01f);
    }
    hand_->SetCardDragPosition(card);
    // The held position is set after the drag placement, so the target must read it each time it
    // is asked and not keep the value from when the drag began.
    hand_->SetLastHeldPosition({1.0f, 2.0f, -3.0f});
    EXPECT_EQ(card.CurrentCardTargetPosition()(card), glm::vec3(1.0f, 2.0f, -3.0f))
        << "the card follows the finger";
    // Dragging restores the full collider, with nothing cut off for a lift.
    EXPECT_EQ(card.CurrentCardTargetColliderSize()(card), size);
}

TEST_F(LocalHandLayoutTest, ACardThatLeavesTheHandCannotBeTouchedOrStaySelected) {
    hand_->AddCards(nullptr, {Find("2C"), Find("3C"), Find("4C"), Find("5C")}, nullptr);
    hand_->SwitchToPass();
    Card& card = *Find("3C");
    EXPECT_TRUE(card.InputObject()->InputCollider()->Enabled());
    // In pass mode touching down is enough to select a card; no touch up is needed.
    card.InputObject()->OnTouchDown({0, 0, 0});
    ASSERT_EQ(hand_->PassState().SelectedCards(), std::vector<Card*>{&card});
    auto& elsewhere = platform::GameObject::Create("Elsewhere").AddComponent<CardContainer>();
    // Moving the card to another container must undo both things the hand gave it: the enabled
    // collider and its place in the pass selection.
    elsewhere.AddCard(hand_, &card, nullptr);
    EXPECT_FALSE(card.InputObject()->InputCollider()->Enabled());
    EXPECT_TRUE(hand_->PassState().SelectedCards().empty());
    // A dead tap now deselects nothing, so the card keeps its new home.
    elsewhere.ResetCardPositions();
    hand_->OnTapOffHand().Invoke(glm::vec3(0.0f));
    // The other container's place for the card is its origin. A hand that still remembered the
    // card would answer the tap by sending it back to the row.
    EXPECT_EQ(card.CurrentCardTargetPosition()(card), glm::vec3(0.0f));
}

TEST_F(LocalHandLayoutTest, TheDeveloperMenuCanSwitchPlayToSelectThenConfirm) {
    hand_->AddCards(nullptr, {Find("2C"), Find("3C"), Find("4C")}, nullptr);
    hand_->SwitchToPlay();
    std::vector<std::string> selected;
    // Records the first card of each selection sent out, and an empty text for an empty selection,
    // so an unwanted event of either kind would lengthen the list.
    auto sub = hand_->OnCardsSelected().Add([&](const std::vector<Card*>& cards) {
        selected.push_back(cards.empty() ? "" : cards.front()->CardID());
    });
    // A full tap is a touch down and a touch up at the same point, so it does not count as a drag.
    const auto tap = [](Card& card) {
        card.InputObject()->OnTouchDown({0, 0, 0});
        card.InputObject()->OnTouchUp({0, 0, 0});
    };
    Card& a = *Find("2C");
    Card& b = *Find("4C");
    // The menu's event is shared and not tied to this hand, which has to be listening to it. The
    // value 1 asks for double taps and 0 for single taps.
    DebugCardAnimationsStateView::CardSelectionTypeChangedEvent.Invoke(1);
    LocalHandPlayState& play = hand_->PlayState();
    ASSERT_EQ(play.CurrentSelectionType(), CardSelectionType::DoubleTap);
    tap(a);
    EXPECT_EQ(play.SelectedCard(), &a);
    EXPECT_TRUE(selected.empty()) << "a first tap only lifts the card";
    tap(b);
    EXPECT_EQ(play.SelectedCard(), &b);
    // Only one card can be lifted, so choosing the second sends the first back to its slot without
    // playing it.
    EXPECT_EQ(a.CurrentCardTargetPosition()(a), hand_->GetCardDefaultPosition(a));
    tap(b);
    EXPECT_EQ(selected, std::vector<std::string>{"4C"}) << "the second tap plays";
    // A tap away from the hand gives up the lifted card and sends no selection.
    hand_->OnTapOffHand().Invoke(glm::vec3(0.0f));
    EXPECT_EQ(play.SelectedCard(), nullptr);

    // Back to single taps: the lifted card returns, still named.
    tap(a);
    DebugCardAnimationsStateView::CardSelectionTypeChangedEvent.Invoke(0);
    EXPECT_EQ(play.CurrentSelectionType(), CardSelectionType::SingleTap);
    EXPECT_EQ(play.SelectedCard(), &a);
    EXPECT_EQ(a.CurrentCardTargetPosition()(a), hand_->GetCardDefaultPosition(a));
}

TEST_F(LocalHandLayoutTest, TheGoldenHandFanPlacesNoneOneOrTwoCardsSanely) {
    auto& fan = platform::GameObject::Create("Fan").AddComponent<GoldenHandContainer>();
    Card& outside = *Find("QS");
    const glm::vec3 none = fan.GetTargetCardPosition(outside);
    EXPECT_TRUE(std::isfinite(none.x) && std::isfinite(none.y) && std::isfinite(none.z));
    // With no cards to spread there is no angle to work out, so the rotation is the identity; glm
    // takes w first.
    EXPECT_EQ(fan.GetTargetCardRotation(outside), glm::quat(1, 0, 0, 0));
    fan.AddCards(nullptr, {Find("2C"), Find("3C")}, nullptr);
    // Two cards sit evenly about the middle, the first one spacing to the left and the second one
    // to the right, so neither is at x = 0.
    EXPECT_NEAR(fan.GetTargetCardPosition(*fan.Cards()[0]).x, -fan.WidthSpacing(), 1e-5f);
    EXPECT_NEAR(fan.GetTargetCardPosition(*fan.Cards()[1]).x, fan.WidthSpacing(), 1e-5f);
}

}  // namespace
}  // namespace hearts
