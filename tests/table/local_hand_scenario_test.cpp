// The human's hand on the authored table, played through the real touch
// path: scripted touches go through platform::Input, the table's dispatcher
// casts rays through the main camera onto the cards' colliders, and the
// engine steps the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/physics.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "table/card_atlas_setter.h"
#include "table/local_hand.h"
#include "table/touch_input_object.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using platform::Input;

constexpr int kHandWidth = 720;
constexpr int kHandHeight = 1280;

class LocalHandScenarioTest : public scenario::GameScenarioTest {
protected:
    void SetUp() override {
        GameScenarioTest::SetUp();
        platform::Application::SetScreenSize(kHandWidth, kHandHeight);
    }

    LocalHand& Hand() const { return *dynamic_cast<LocalHand*>(Pawn(0).HandContainer()); }
    static platform::Camera& Camera() { return *platform::Camera::Main(); }

    // Frames for the cards and their colliders to glide into place.
    void Settle(int frames = 12) {
        for (int i = 0; i < frames; ++i) {
            engine().Step();
        }
    }

    // A point on the card that no neighbour covers: its left part (the card
    // to its right lies above it), low on a card in the row and high on a
    // lifted one, away from a lifted neighbour's collider.
    glm::vec2 PointOn(const Card& card, bool lifted = false) const {
        const glm::vec3 local(-Card::Width() * 0.5f + 0.15f, 0.0f, lifted ? 0.3f : -0.3f);
        const glm::vec3 screen =
            Camera().WorldToScreenPoint(card.GetTransform().TransformPoint(local));
        return {screen.x, screen.y};
    }

    // What a touch at the point would reach.
    static platform::GameObject* Under(glm::vec2 point) {
        const auto hit = platform::Physics::Raycast(Camera().ScreenPointToRay(point), 100.0f);
        return hit ? hit->gameObject : nullptr;
    }

    // A point of the table that no touchable object covers.
    glm::vec2 EmptyTable() const {
        const glm::vec2 point{kHandWidth * 0.1f, kHandHeight * 0.5f};
        EXPECT_EQ(Under(point), nullptr);
        return point;
    }

    void Tap(glm::vec2 point) {
        Input::PointerDown(point);
        engine().Step();
        Input::PointerUp(point);
        engine().Step();
    }

    void TapCard(Card& card, bool lifted = false) {
        const glm::vec2 point = PointOn(card, lifted);
        ASSERT_EQ(Under(point), &card.GetGameObject()) << card.CardID() << " is not under the tap";
        Tap(point);
    }

    // Holds the card and moves the finger up the screen by `rise` pixels in
    // `steps` frames, without letting go.
    void DragUp(Card& card, float rise, int steps) {
        glm::vec2 point = PointOn(card);
        ASSERT_EQ(Under(point), &card.GetGameObject());
        Input::PointerDown(point);
        engine().Step();
        for (int i = 0; i < steps; ++i) {
            point.y += rise / static_cast<float>(steps);
            Input::PointerMove(point);
            engine().Step();
        }
        // Held still for the card to catch up with the finger.
        for (int i = 0; i < 3; ++i) {
            engine().Step();
        }
    }
    void Release() {
        Input::PointerUp(Input::PointerPosition());
        engine().Step();
    }

    bool InHand(const Card* card) const { return Hand().GetIndexOfCard(card) >= 0; }
    static bool Touchable(const Card& card) {
        const auto* collider = card.InputObject()->InputCollider();
        return collider->Enabled();
    }
    static bool Darkened(const Card& card) {
        const platform::Material* normal = card.MeshAtlasSetter()->NormalMaterial();
        return normal != nullptr && normal->Name().find("Darkened") != std::string::npos;
    }
    // Whether the card's placement is the row (not lifted, not following a
    // finger).
    bool AtDefaultPlacement(Card& card) const {
        const glm::vec3 target = card.CurrentCardTargetPosition()(card);
        return glm::length(target - Hand().GetCardDefaultPosition(card)) < 1e-4f;
    }

    std::vector<Card*> ValidChoices() const {
        return Game()->Rules()->GetValidChoices(Hand().Cards());
    }
    bool Valid(const Card* card) const {
        const auto choices = ValidChoices();
        return std::find(choices.begin(), choices.end(), card) != choices.end();
    }

    bool WaitForHumanTurn() {
        const bool ok = engine().RunUntil([this]() { return AtHumanTurnStart(); }, 3000);
        Settle();
        return ok;
    }

    bool PassByTouch() {
        if (!engine().RunUntil([this]() { return Hand().IsPassing(); }, 3000)) {
            return false;
        }
        Settle();
        const std::vector<Card*> cards = Hand().Cards();
        for (int k : {0, 4, 8}) {
            TapCard(*cards[static_cast<std::size_t>(k)]);
        }
        if (Hand().PassState().SelectedCards().size() != 3u) {
            return false;
        }
        LocalPlayerPassState::PassButtonClicked.Invoke();
        return true;
    }

    // The row at the hand's depth: no NaN, inside the screen, playable
    // cards spread at least as wide as the others.
    void ExpectRowFits(const char* when) {
        SCOPED_TRACE(when);
        LocalHand& hand = Hand();
        const auto& xs = hand.TargetXPositions();
        ASSERT_EQ(xs.size(), hand.Cards().size());
        const float d = Camera().WorldToScreenPoint(hand.GetTransform().Position()).z;
        const float left = Camera().ScreenToWorldPoint({0.0f, 0.0f, d}).x;
        const float right = Camera().ScreenToWorldPoint({float(kHandWidth), 0.0f, d}).x;
        const float half = Card::Width() * 0.5f;
        for (float x : xs) {
            ASSERT_TRUE(std::isfinite(x));
        }
        EXPECT_LE(xs.front() + half, right + 1e-3f);
        EXPECT_GE(xs.back() - half, left - 1e-3f);
        float validGap = 0.0f;
        float invalidGap = 1e9f;
        for (std::size_t k = 1; k < xs.size(); ++k) {
            const float gap = xs[k - 1] - xs[k];
            EXPECT_GE(gap, hand.MinWidthSpacing() - 1e-4f);
            EXPECT_LE(gap, hand.MaxWidthSpacing() + 1e-4f);
            if (Valid(hand.Cards()[k])) {
                validGap = std::max(validGap, gap);
            } else {
                invalidGap = std::min(invalidGap, gap);
            }
        }
        if (validGap > 0.0f && invalidGap < 1e9f) {
            EXPECT_GE(validGap + 1e-4f, invalidGap);
        }
    }
};

TEST_F(LocalHandScenarioTest, PassingSelectsUpToThreeCardsByTouch) {
    ASSERT_TRUE(Start(Setup("Normal")));
    ASSERT_TRUE(engine().RunUntil([this]() { return Hand().IsPassing(); }, 3000));
    Settle();
    LocalPlayerController& controller =
        *dynamic_cast<LocalPlayerController*>(Game()->PlayerInfos()[0]->GetPlayerController());
    const std::vector<Card*> cards = Hand().Cards();
    ASSERT_EQ(cards.size(), 13u);
    for (Card* card : cards) {
        EXPECT_TRUE(Touchable(*card)) << "every card may be passed";
        EXPECT_FALSE(Darkened(*card));
    }
    const auto selection = [this]() { return Hand().PassState().SelectedCards(); };
    using Cards = std::vector<Card*>;

    // A touch that begins on a button over the hand selects nothing.
    {
        auto button = Input::SetPointerOverUiTest([](glm::vec2) { return true; });
        TapCard(*cards[2]);
        Settle(2);
        EXPECT_TRUE(selection().empty());
        EXPECT_TRUE(AtDefaultPlacement(*cards[2]));
    }

    // Four taps: the fourth card evicts the oldest, which returns to the row.
    for (int k : {2, 5, 8, 11}) {
        TapCard(*cards[static_cast<std::size_t>(k)]);
        Settle(6);
    }
    EXPECT_EQ(selection(), (Cards{cards[5], cards[8], cards[11]}));
    EXPECT_EQ(controller.PassState()->PassChoice(), selection());
    EXPECT_TRUE(AtDefaultPlacement(*cards[2]));
    EXPECT_FALSE(AtDefaultPlacement(*cards[8]));

    // A tap on nothing drops the oldest.
    Tap(EmptyTable());
    Settle(6);
    EXPECT_EQ(selection(), (Cards{cards[8], cards[11]}));
    EXPECT_EQ(controller.PassState()->PassChoice(), selection());
    EXPECT_TRUE(AtDefaultPlacement(*cards[5]));

    // Touching a selected card deselects it.
    TapCard(*cards[11], true);
    Settle(6);
    EXPECT_EQ(selection(), (Cards{cards[8]}));
    EXPECT_EQ(controller.PassState()->PassChoice(), selection());

    // Two more and the pass button sends the three.
    TapCard(*cards[0]);
    TapCard(*cards[12]);
    EXPECT_EQ(controller.PassState()->PassChoice(), (Cards{cards[8], cards[0], cards[12]}));
    LocalPlayerPassState::PassButtonClicked.Invoke();
    ASSERT_TRUE(engine().RunUntil([this]() { return Game()->IsPlayActiveState(); }, 3000));
    for (Card* passed : {cards[8], cards[0], cards[12]}) {
        EXPECT_FALSE(InHand(passed)) << passed->CardID();
    }
}

TEST_F(LocalHandScenarioTest, PlayingByTapAndByDragThroughAWholeRound) {
    ASSERT_TRUE(Start(Setup("Normal")));
    ASSERT_TRUE(PassByTouch());
    ASSERT_TRUE(WaitForHumanTurn());
    ExpectRowFits("first turn");

    // Only the legal cards are lit and touchable.
    for (Card* card : Hand().Cards()) {
        EXPECT_EQ(Touchable(*card), Valid(card)) << card->CardID();
        EXPECT_EQ(Darkened(*card), !Valid(card)) << card->CardID();
    }

    // When another seat leads a trick, the legal cards light up while the
    // human waits; the hand hears the play before this test does.
    int leadsSeen = 0;
    int leadMismatches = 0;
    auto leadSub =
        manager_->GetGameEvents().OnCardPlayed.Add([&](const PlayCardCommand& play, bool) {
            const Card* lead = Game()->LeadCard(Game()->CurrentPlayerIndex());
            if (play.PlayerID() == 0 || lead == nullptr || lead->CardID() != play.CardID()) {
                return;
            }
            ++leadsSeen;
            for (Card* held : Hand().Cards()) {
                leadMismatches += Darkened(*held) == Valid(held) ? 1 : 0;
                leadMismatches += Touchable(*held) != Valid(held) ? 1 : 0;
            }
        });

    // After each play of the human's the row is the one a fresh layout of
    // the remaining cards gives, and every card is dark.
    int ownPlays = 0;
    int staleRows = 0;
    auto ownSub =
        manager_->GetGameEvents().OnCardPlayed.Add([&](const PlayCardCommand& play, bool) {
            if (play.PlayerID() != 0) {
                return;
            }
            ++ownPlays;
            const std::vector<float> heard = Hand().TargetXPositions();
            Hand().AdjustDefaultPositionTargets(false);
            staleRows += Hand().TargetXPositions() != heard ? 1 : 0;
            for (Card* held : Hand().Cards()) {
                staleRows += Darkened(*held) && !Touchable(*held) ? 0 : 1;
            }
        });

    int canceled = 0;
    int started = 0;
    auto cancelSub = Hand().OnCardDragCanceled().Add([&](Card&) { ++canceled; });
    auto startSub = Hand().OnCardDragStarted().Add([&](Card&) { ++started; });

    // An illegal card does not take the touch; a tap where it lies plays
    // nothing. One whose right neighbour is illegal too, so that nothing
    // else lies under the finger either.
    {
        const auto& cards = Hand().Cards();
        Card* illegal = nullptr;
        for (std::size_t k = 0; k < cards.size() && illegal == nullptr; ++k) {
            if (!Valid(cards[k]) && (k == 0 || !Valid(cards[k - 1]))) {
                illegal = cards[k];
            }
        }
        if (illegal != nullptr) {
            const int plays = static_cast<int>(Game()->PlayCardCommands().size());
            Tap(PointOn(*illegal));
            Settle(4);
            EXPECT_TRUE(InHand(illegal));
            EXPECT_EQ(static_cast<int>(Game()->PlayCardCommands().size()), plays);
            EXPECT_TRUE(HumanToPlay());
            EXPECT_EQ(started, 0);
        }
    }

    // A drag out past the line and back in, released after the tap time:
    // the row closes the gap while the card is out, re-opens when it comes
    // back, and the card returns.
    Card* card = ValidChoices().front();
    const std::size_t n = Hand().Cards().size();
    DragUp(*card, 500.0f, 5);
    EXPECT_EQ(started, 1);
    EXPECT_LT(card->GetTransform().LocalPosition().z, Hand().DragThreshold());
    EXPECT_EQ(Hand().TargetXPositions().size(), n - 1) << "the others close the gap";
    for (int i = 0; i < 5; ++i) {
        Input::PointerMove(Input::PointerPosition() - glm::vec2(0.0f, 100.0f));
        engine().Step();
    }
    Settle(3);
    EXPECT_EQ(Hand().TargetXPositions().size(), n) << "the row re-opens";
    Release();
    EXPECT_EQ(canceled, 1);
    EXPECT_TRUE(AtDefaultPlacement(*card));
    Settle();
    EXPECT_TRUE(HumanToPlay());
    EXPECT_TRUE(InHand(card));

    // A short drag, held past the tap time, returns the card too.
    DragUp(*card, 100.0f, 4);
    Release();
    EXPECT_EQ(canceled, 2);
    Settle();
    EXPECT_TRUE(HumanToPlay());

    // A drag past the line plays it.
    DragUp(*card, 500.0f, 5);
    Release();
    EXPECT_EQ(canceled, 2);
    EXPECT_FALSE(HumanToPlay()) << "the play was sent";
    ASSERT_TRUE(engine().RunUntil(
        [&]() {
            return scenario::IdsIn(Pawn(0).PlayContainer()) ==
                   std::vector<std::string>{card->CardID()};
        },
        200));

    // The rest of the round by quick taps, the row checked at every turn.
    const int round = Game()->CurrentRound();
    while (Game()->CurrentRound() == round && !Hand().Cards().empty()) {
        ASSERT_TRUE(WaitForHumanTurn());
        ExpectRowFits(("turn with " + std::to_string(Hand().Cards().size()) + " cards").c_str());
        Card* legal = ValidChoices().front();
        TapCard(*legal);
        ASSERT_FALSE(HumanToPlay()) << "a quick tap on " << legal->CardID() << " plays it";
        ASSERT_TRUE(engine().RunUntil([&]() { return !InHand(legal); }, 200));
        // Played: the rest is dark and untouchable until the next lead.
        for (Card* held : Hand().Cards()) {
            EXPECT_TRUE(Darkened(*held)) << held->CardID() << " after the play";
            EXPECT_FALSE(Touchable(*held));
        }
    }
    EXPECT_TRUE(Hand().Cards().empty() || Game()->CurrentRound() != round);
    EXPECT_EQ(leadMismatches, 0) << "over " << leadsSeen << " tricks led by others";
    EXPECT_GT(ownPlays, 0);
    EXPECT_EQ(staleRows, 0) << "over " << ownPlays << " plays of the human's";
}

TEST_F(LocalHandScenarioTest, AWholeGameIsPassedAndPlayedThroughTouches) {
    scenario::Referee referee(*manager_);
    ASSERT_TRUE(Start(Setup("Normal")));
    int passes = 0;
    int plays = 0;
    const auto over = [this]() { return Game() != nullptr && manager_->LastGameCompleted(); };
    while (!over()) {
        ASSERT_TRUE(engine().RunUntil(
            [&]() { return over() || Hand().IsPassing() || AtHumanTurnStart(); }, 5000))
            << "the game waits for something other than the human's touches";
        if (over()) {
            break;
        }
        Settle(6);
        if (Hand().IsPassing()) {
            const std::vector<Card*> cards = Hand().Cards();
            for (int k : {1, 6, 11}) {
                TapCard(*cards[static_cast<std::size_t>(k)]);
            }
            ASSERT_EQ(Hand().PassState().SelectedCards().size(), 3u);
            LocalPlayerPassState::PassButtonClicked.Invoke();
            ++passes;
            continue;
        }
        Card* legal = ValidChoices().back();
        TapCard(*legal);
        ASSERT_FALSE(HumanToPlay()) << legal->CardID() << " was not played";
        ++plays;
    }
    EXPECT_GT(passes, 0);
    EXPECT_EQ(plays % 13, 0) << "thirteen plays a round";
    EXPECT_TRUE(referee.Faults().empty()) << scenario::Describe(referee.Faults());
}

}  // namespace
}  // namespace hearts
