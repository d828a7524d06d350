/*
 * Builds whole cards from the packaged data through CardFactory and checks what can be seen of
 * them: looks, motion, glow, touches, flips and container targets. Most tests make a request on a
 * card, step the engine a chosen number of frames and read the result from its transform,
 * collider, sprite or animator, so the number of steps is part of each expectation. Looks ties the
 * static and the skinned mesh together, checking at each use that both carry the same materials
 * and back. The fixture's SetUp must have set the data path and registered the components before
 * the first card is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/card.h"
#include "game/game_registration.h"
#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "table/card_animation.h"
#include "table/card_atlas_setter.h"
#include "table/card_container.h"
#include "table/card_factory.h"
#include "table/table_registration.h"
#include "table/touch_input_object.h"
#include "tests/support/engine_fixture.h"

using hearts::Card;
using hearts::CardAtlasSetter;
using hearts::CardData;
using hearts::CardFactory;
using platform::Resources;

namespace {

// Every card it is asked about rests at one fixed place.
class FixedPlace : public hearts::CardContainer {
public:
    // Read at each call, so a test may set it after creating the container.
    glm::vec3 place{0.0f};
    glm::vec3 GetTargetCardPosition(Card&) override { return place; }
};

class CardTest : public testing_support::EngineTest {
protected:
    // Cards are loaded by path and built from registered components, so all of this comes before
    // the test body makes one.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        hearts::RegisterGameComponents();
        hearts::RegisterTableComponents();
    }

    // Returns null when the factory makes nothing, and tests that go on to use the card can assert
    // on that.
    static Card* MakeCard(const std::string& id) {
        auto cards = CardFactory().CreateCards({Resources::Load<CardData>("Cards/Cards/" + id)});
        return cards.empty() ? nullptr : cards.front();
    }

    static std::string MaterialName(const platform::Material* m) { return m ? m->Name() : "none"; }

    // Both meshes always show the same looks; returns the static one's.
    static std::string Looks(const Card& card) {
        const CardAtlasSetter* a = card.MeshAtlasSetter();
        const CardAtlasSetter* b = card.SkinnedMeshAtlasSetter();
        EXPECT_EQ(a->NormalMaterial(), b->NormalMaterial());
        EXPECT_EQ(a->SuitMaterial(), b->SuitMaterial());
        EXPECT_EQ(a->CurrentBack(), b->CurrentBack());
        return MaterialName(a->NormalMaterial()) + "/" + MaterialName(a->SuitMaterial()) + "/" +
               (a->CurrentBack() == CardAtlasSetter::Back::Gold ? "gold" : "normal");
    }
};

TEST_F(CardTest, TheFactoryMakesEveryCardOfTheDeckInOrderReadyToShow) {
    auto deck = Resources::Load<hearts::DeckData>("Cards/Deck");
    ASSERT_NE(deck, nullptr);
    const std::vector<Card*> cards = CardFactory().CreateCards(deck->Cards());
    ASSERT_EQ(cards.size(), 52u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card& card = *cards[i];
        const std::string& id = deck->Cards()[i]->ID();
        EXPECT_EQ(card.CardID(), id);
        // Pointer equality matters, because the whole deck is expected to refer to the loaded
        // assets and not to equal copies of them.
        EXPECT_EQ(card.GetCardData(), deck->Cards()[i]) << "the shared asset, not a copy";
        EXPECT_EQ(card.GetGameObject().Name(), "Card " + id);
        EXPECT_EQ(card.GetTransform().Parent(), nullptr);
        EXPECT_EQ(card.GetTransform().LocalPosition(), glm::vec3(0.0f));
        EXPECT_EQ(card.GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
    }
    // The id must be in the deck, since the search result is dereferenced without comparing it
    // with the end.
    const auto byId = [&cards](const std::string& id) {
        return *std::find_if(cards.begin(), cards.end(),
                             [&id](const Card* c) { return c->CardID() == id; });
    };
    Card& queen = *byId("QH");
    // One card of each suit: hearts and diamonds take the red sign material, clubs and spades the
    // black one, and all four the same plain material.
    EXPECT_EQ(Looks(queen), "CardNormal/CardRed/normal");
    EXPECT_EQ(Looks(*byId("QD")), "CardNormal/CardRed/normal");
    EXPECT_EQ(Looks(*byId("QC")), "CardNormal/CardBlack/normal");
    EXPECT_EQ(Looks(*byId("QS")), "CardNormal/CardBlack/normal");
    EXPECT_TRUE(queen.MeshAtlasSetter()->GetGameObject().ActiveSelf()) << "static form shown";
    // The two forms are separate objects and just one is active; a flip swaps them.
    EXPECT_FALSE(queen.SkinnedMeshAtlasSetter()->GetGameObject().ActiveSelf());
    EXPECT_TRUE(platform::Distance(queen.DefaultColliderSize(),
                                   glm::vec3(Card::Width(), 0.02f, Card::Height())) < 1e-5f)
        << "the collider is about the card's width by its height";
    // One material for each of the card mesh's sub-meshes.
    EXPECT_EQ(queen.MeshAtlasSetter()->Renderer()->Materials().size(), 5u);
}

TEST_F(CardTest, ACardWithoutTargetsStaysWhereItIs) {
    Card* card = MakeCard("QS");
    ASSERT_NE(card, nullptr);
    card->GetTransform().SetLocalPosition({1, 2, 3});
    card->GetTransform().SetLocalEulerAngles({0, 30, 0});
    // Unlike the default collider, which is 0.02 thick, so any drift back toward the default would
    // show after the five frames.
    card->GetBoxCollider()->SetSize({2, 2, 2});
    const glm::quat rotation = card->GetTransform().LocalRotation();
    engine().RunFrames(5);
    EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(card->GetTransform().LocalRotation(), rotation);
    EXPECT_EQ(card->GetBoxCollider()->Size(), glm::vec3(2, 2, 2));
    // With no target there is nothing to reach, and the card counts as being in position.
    EXPECT_TRUE(card->IsCardInPosition());
}

TEST_F(CardTest, ACardEasesTowardItsTargetsAndTakesTheRotationAtOnce) {
    Card* card = MakeCard("2C");
    ASSERT_NE(card, nullptr);
    const glm::quat turned = platform::Euler(0, 90, 0);
    // The four functions give, in order, the position, the rotation, the collider's centre and the
    // collider's size. Each takes the card, so one function could serve many cards.
    card->PositionCard([](Card&) { return glm::vec3(2, 0, 0); }, [turned](Card&) { return turned; },
                       [](Card&) { return glm::vec3(0, 0, -0.5f); },
                       [](Card&) { return glm::vec3(1, 1, 1); });
    engine().Step();
    // After a single step the rotation is already there, while the position needs many.
    EXPECT_LT(platform::Angle(card->GetTransform().LocalRotation(), turned), 0.01f);
    float previous = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // The position is read before the step in each pass, so the first pass checks the step
        // made above the loop. Each reading must be beyond the last and still short of the target
        // at 2.
        const float x = card->GetTransform().LocalPosition().x;
        EXPECT_GT(x, previous) << "frame " << i;
        EXPECT_LT(x, 2.0f) << "no overshoot";
        previous = x;
        engine().Step();
    }
    // Five steps have run by now and the card is still under way. The next twenty give it time to
    // settle.
    EXPECT_GT(card->PositionVelocity().x, 0.0f);
    engine().RunFrames(20);
    EXPECT_TRUE(card->IsCardInPosition());
    // The collider has eased to its own targets along with the card.
    EXPECT_NEAR(card->GetBoxCollider()->Center().z, -0.5f, 1e-3f);
    EXPECT_NEAR(card->GetBoxCollider()->Size().z, 1.0f, 1e-3f);
}

TEST_F(CardTest, TheGlideIsHeldByATransitionAndScaledByItsParameters) {
    struct Case {
        const char* name;
        bool transitioning;
        float moveMultiplier;
        float maxSpeed;
        float expectedMaxStep;  // after one 0.1 s frame; 0 when it must not move
    };
    // The target, 50 units away, is far beyond one frame's reach, so the limits decide the step:
    // at 2 units per second a 0.1 s frame allows 0.2, plus a small margin for rounding.
    const Case cases[] = {
        {"held while a transition moves it", true, 1.0f, 15.0f, 0.0f},
        {"no movement with a zero multiplier", false, 0.0f, 15.0f, 0.0f},
        {"at most maxSpeed per second", false, 1.0f, 2.0f, 0.2f + 1e-4f},
    };
    for (const Case& c : cases) {
        Card* card = MakeCard("5D");
        // Set before the first step, because a freshly made card would otherwise start to glide in
        // that frame.
        card->SetIsTransitioning(c.transitioning);
        card->SetMoveMultiplier(c.moveMultiplier);
        card->SetMaxSpeed(c.maxSpeed);
        card->PositionCard([](Card&) { return glm::vec3(50, 0, 0); }, nullptr, nullptr, nullptr);
        engine().Step();
        const float moved = card->GetTransform().LocalPosition().x;
        EXPECT_LE(moved, c.expectedMaxStep) << c.name;
        // The upper bound alone would also pass for a card that never moved, so this requires
        // movement exactly where some is allowed.
        EXPECT_EQ(moved > 0.0f, c.expectedMaxStep > 0.0f) << c.name;
    }
}

TEST_F(CardTest, SuitGoldAndDarkenedLooksRestoreExactlyWhatWasShown) {
    Card* queenOfHearts = MakeCard("QH");
    Card* queenOfSpades = MakeCard("QS");
    ASSERT_NE(queenOfHearts, nullptr);
    ASSERT_NE(queenOfSpades, nullptr);

    // Already suit-coloured: nothing changes, not even a back set by hand.
    queenOfHearts->MeshAtlasSetter()->SetUVOffsetGold();
    queenOfHearts->SkinnedMeshAtlasSetter()->SetUVOffsetGold();
    // The card already wears its suit colours, so the call leaves everything alone, even the gold
    // back that a real change to suit colours would turn to normal.
    queenOfHearts->SetColourSuit();
    EXPECT_EQ(Looks(*queenOfHearts), "CardNormal/CardRed/gold");
    queenOfHearts->SetColourSuit();

    queenOfHearts->SetColourGold();
    queenOfSpades->SetColourGold();
    // The two queens get different sign materials for the same call: gold for hearts and bronze
    // for spades, both with the gold back.
    EXPECT_EQ(Looks(*queenOfHearts), "CardNormal/CardGold/gold");
    EXPECT_EQ(Looks(*queenOfSpades), "CardNormal/CardBronze/gold");
    EXPECT_EQ(MaterialName(queenOfSpades->CurrentMaterial()), "CardBronze");

    queenOfSpades->SetDarkened(true);
    // Both materials change to their darkened partners while the back stays. CurrentMaterial keeps
    // the undarkened one, which is how the look can be restored.
    EXPECT_EQ(Looks(*queenOfSpades), "CardNormalDarkened/CardBronzeDarkened/gold");
    EXPECT_EQ(MaterialName(queenOfSpades->CurrentMaterial()), "CardBronze")
        << "darkening keeps the current material";
    queenOfSpades->SetDarkened(false);
    EXPECT_EQ(Looks(*queenOfSpades), "CardNormal/CardBronze/gold");

    queenOfSpades->SetColourSuit();
    // Coming from the gold look this is a real change, so the back returns to normal as well.
    EXPECT_EQ(Looks(*queenOfSpades), "CardNormal/CardBlack/normal");
    queenOfSpades->SetDarkened(true);
    EXPECT_EQ(Looks(*queenOfSpades), "CardNormalDarkened/CardBlackDarkened/normal");
    queenOfSpades->SetDarkened(false);
    EXPECT_EQ(Looks(*queenOfSpades), "CardNormal/CardBlack/normal");
}

TEST_F(CardTest, AGlowPulsesWhileOnAndShrinksAwayAfterwards) {
    Card* card = MakeCard("AH");
    ASSERT_NE(card, nullptr);
    platform::SpriteRenderer* glow = card->GlowSprite();
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->Enabled());

    Card::GlowStyle style;
    style.Color = {0, 1, 0, 1};
    style.PulseSpeed = 1.0f;
    style.MinSize = 0.2f;
    style.MaxSize = 0.6f;
    card->EnableGlow(style);
    EXPECT_TRUE(card->IsGlowing());
    EXPECT_TRUE(glow->Enabled());
    EXPECT_EQ(glow->Color(), glm::vec4(0, 1, 0, 1));
    // Starting values outside the expected range, so the first sample replaces both.
    float smallest = 10.0f;
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        engine().Step();
        const float s = glow->GetTransform().LocalScale().x;
        // The scale is the same on all axes, which is why x alone is followed.
        EXPECT_EQ(glow->GetTransform().LocalScale(), glm::vec3(s));
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
    }
    // The style's sizes are added to a scale of 1, so 0.2 and 0.6 give a pulse between 1.2 and
    // 1.6, with a little room for rounding.
    EXPECT_GE(smallest, 1.2f - 1e-4f);
    EXPECT_LE(largest, 1.6f + 1e-4f);
    // The whole swing is 0.4 wide. Covering more than 0.3 of it rules out a glow that just sits at
    // one size within the bounds.
    EXPECT_GT(largest - smallest, 0.3f) << "it pulses";

    // The pulse may have stopped anywhere, so a known size is set first. Shrinking by 0.1 a step
    // then gives 1.15, 1.05 and 0.95, and the third step takes it below 1 and hides it.
    glow->GetTransform().SetLocalScale(glm::vec3(1.25f));
    card->DisableGlow();
    EXPECT_FALSE(card->IsGlowing());
    EXPECT_TRUE(glow->Enabled()) << "still shown while it shrinks";
    engine().Step();
    EXPECT_NEAR(glow->GetTransform().LocalScale().x, 1.15f, 1e-4f);
    EXPECT_TRUE(glow->Enabled());
    engine().RunFrames(2);
    EXPECT_FALSE(glow->Enabled()) << "hidden once at or below 1";
}

TEST_F(CardTest, TouchesReachTheCardsListenersUntilTheyAreCleared) {
    Card* card = MakeCard("7S");
    ASSERT_NE(card, nullptr);
    card->Initialize(card->GetCardData());  // a second set-up must not double the forwarding
    std::vector<std::string> seen;
    // Makes a listener that logs its event, the card's id and the whole part of x, so the
    // different x of each touch proves that the right position came through as well as the right
    // event.
    auto record = [&seen](const char* what) {
        return [&seen, what](Card& c, const glm::vec3& p) {
            seen.push_back(std::string(what) + " " + c.CardID() + " " + std::to_string(int(p.x)));
        };
    };
    auto down = card->OnTouchObjectDown().Add(record("down"));
    auto stay = card->OnTouchObjectStay().Add(record("stay"));
    auto up = card->OnTouchObjectUp().Add(record("up"));
    hearts::TouchInputObject* touch = card->InputObject();
    ASSERT_NE(touch, nullptr);
    touch->OnTouchDown({1, 0, 0});
    touch->OnTouchStay({2, 0, 0});
    touch->OnTouchUp({3, 0, 0});
    // One entry per touch also shows that the second Initialize did not subscribe the card to its
    // input object twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 7S 1", "stay 7S 2", "up 7S 3"}));

    card->ClearTouchEvents();
    touch->OnTouchDown({4, 0, 0});
    // The input object was still touched, but the count stays at three because the card has no
    // listeners left to pass it to.
    EXPECT_EQ(seen.size(), 3u);

    touch->EnableTouch(false);
    EXPECT_FALSE(card->GetBoxCollider()->Enabled());
}

// a and b are separate card objects for the same card, so the comparison cannot rest on the
// identity of the objects. c shares just the rank with a, and d just the suit.
TEST_F(CardTest, CardsCompareByTheirSharedRankAndSuitAssets) {
    Card* a = MakeCard("QS");
    Card* b = MakeCard("QS");
    Card* c = MakeCard("QH");
    Card* d = MakeCard("2S");
    EXPECT_TRUE(a->CompareCard(*b));
    EXPECT_FALSE(a->CompareCard(*c));
    EXPECT_TRUE(a->CompareRank(*c));
    EXPECT_FALSE(a->CompareSuit(*c));
    EXPECT_TRUE(a->CompareSuit(*d));
}

TEST_F(CardTest, AFlipShowsTheAnimatedFormAndReportsItsEndOnce) {
    Card* card = MakeCard("9D");
    ASSERT_NE(card, nullptr);
    hearts::CardAnimation* animation = card->GetCardAnimation();
    ASSERT_NE(animation, nullptr);
    int finished = 0;
    // Counts the reports as well as checking the card, so that an end reported twice would be
    // noticed.
    auto sub = animation->OnAnimationFinished().Add([&finished, card](Card& c) {
        EXPECT_EQ(&c, card);
        ++finished;
    });

    animation->PlayFlipAnimation(1.5f);
    EXPECT_TRUE(animation->IsAnimating());
    // The animated form replaces the static one as soon as the flip is requested, before any frame
    // has run.
    EXPECT_TRUE(card->SkinnedMeshAtlasSetter()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(card->MeshAtlasSetter()->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(animation->GetAnimator()->GetFloat("AnimationSpeed"), 1.5f);
    // Steps until the report arrives, with a limit of 20, so a clip that never ends fails the test
    // instead of hanging it.
    ASSERT_TRUE(engine().RunUntil([&] { return finished > 0; }, 20)) << "the clip's end cue";
    EXPECT_FALSE(animation->IsAnimating());
    // Called by hand, as a late or repeated end cue would call it. The flip is over, so the count
    // must stay at 1.
    animation->AnimationFinished();
    EXPECT_EQ(finished, 1) << "an end cue with no flip running is ignored";
}

TEST_F(CardTest, ACancelledFlipNeverReportsAndShowsTheStaticForm) {
    Card* card = MakeCard("9D");
    hearts::CardAnimation* animation = card->GetCardAnimation();
    int finished = 0;
    auto sub = animation->OnAnimationFinished().Add([&finished](Card&) { ++finished; });
    animation->PlayFlipAnimation(1.0f);
    // One step gets the flip under way, so the cancel meets a running animation and not just a
    // request.
    engine().Step();
    animation->CancelAnimation();
    EXPECT_FALSE(animation->IsAnimating());
    EXPECT_TRUE(card->MeshAtlasSetter()->GetGameObject().ActiveSelf());
    // Cancelling drops the listeners too. That is why the second flip below leaves the count at 0:
    // anyone who wants to hear of a later flip has to subscribe again.
    EXPECT_FALSE(animation->OnAnimationFinished().HasListeners());
    animation->PlayFlipAnimation(1.0f);
    engine().RunFrames(10);
    EXPECT_EQ(finished, 0);
}

TEST_F(CardTest, ABobRestartsTheWholeCardsBobClip) {
    Card* card = MakeCard("KC");
    hearts::CardAnimation* animation = card->GetCardAnimation();
    platform::Animator* bob = animation->TransformAnimator();
    ASSERT_NE(bob, nullptr);
    // The bob's animator sits on the card's root object, so it moves the card as a whole whichever
    // form is shown.
    EXPECT_EQ(&bob->GetGameObject(), &card->GetGameObject());
    animation->PlayBobbingAnimation();
    animation->PlayBobbingAnimation();
    // Two requests before a frame leave one pending trigger, so the bob plays once and does not
    // start over from a queued second request.
    EXPECT_EQ(bob->PendingTriggerCount(), 1);
    engine().Step();
    EXPECT_TRUE(bob->IsInState("Bob"));
    engine().RunFrames(8);
    // Nine frames after the request the clip has run out and the animator is back at rest by
    // itself.
    EXPECT_TRUE(bob->IsInState("Idle"));
}

}  // namespace

TEST_F(CardTest, ACardFollowsTheLastContainerItIsBoundToUntilGivenTargetsOfItsOwn) {
    Card* card = MakeCard("5D");
    ASSERT_NE(card, nullptr);
    auto& a = platform::GameObject::Create("A").AddComponent<FixedPlace>();
    auto& b = platform::GameObject::Create("B").AddComponent<FixedPlace>();
    // The two places and the card's own targets are all different, so each result tells which
    // source answered.
    a.place = glm::vec3(1, 0, 0);
    b.place = glm::vec3(0, 2, 0);
    // Fetches the card's current target function at each call, so it follows every rebinding
    // without a frame being run.
    const auto target = [card] { return card->CurrentCardTargetPosition()(*card); };

    card->PositionCard([](Card&) { return glm::vec3(9, 9, 9); }, nullptr, nullptr, nullptr);
    card->FollowContainer(a);
    EXPECT_EQ(target(), glm::vec3(1, 0, 0)) << "its own targets let go";
    card->FollowContainer(b);
    EXPECT_EQ(target(), glm::vec3(0, 2, 0)) << "from one container to the next";
    card->FollowContainer(b);
    // Binding again to the container already followed changes nothing.
    EXPECT_EQ(target(), glm::vec3(0, 2, 0));
    card->PositionCard([](Card&) { return glm::vec3(3, 3, 3); }, nullptr, nullptr, nullptr);
    EXPECT_EQ(target(), glm::vec3(3, 3, 3));
    // The empty functions passed to PositionCard count as well: they clear the rotation that the
    // container used to answer, instead of leaving it in place.
    EXPECT_FALSE(card->CurrentCardTargetRotation()) << "no container answers any more";
    card->FollowContainer(b);
    // The card must not take b for the container it still follows and skip the binding, since its
    // own targets came in between.
    EXPECT_EQ(target(), glm::vec3(0, 2, 0)) << "bound again to the one it followed before";
    // The container supplies the rotation again along with the position.
    ASSERT_TRUE(card->CurrentCardTargetRotation());
}
