/*
 * Runs card moves against a simulated engine that advances in fixed frames. The base fixture
 * creates the deck's 52 cards and snaps them into a source container, and the tests then hand
 * cards to destination containers together with a transition. Adding the cards starts the move,
 * each engine step advances it, and the container lets go of it on a step after it has completed.
 * Later tests obtain their transitions from the factory, compare them with the authored settings,
 * and check that tuned settings survive saving to and loading from files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json_logger.h"
#include "game/card.h"
#include "game/card_containers.h"
#include "game/game_registration.h"
#include "game/player_pawn.h"
#include "platform/core/mathf.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/resources.h"
#include "table/card_animation.h"
#include "table/card_atlas_setter.h"
#include "table/card_factory.h"
#include "table/level_info.h"
#include "table/smooth_transition.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"
#include "table/transition_factory_logger.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_data_dir.h"

using hearts::Card;
using hearts::CardContainer;
using hearts::SmoothTransition;
using hearts::SmoothTransitionSettings;
using hearts::TransitionCurves;
using hearts::TransitionFactory;
using platform::GameObject;

namespace {

// A destination whose target the test moves; later cards sit further along x.
class MovableTarget : public CardContainer {
public:
    // Public so that a test can change where cards should go while a move is already running.
    glm::vec3 target{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    // The offset is the card's index in this container, so with a target of (0, 0, 3) the third
    // card belongs at (2, 0, 3). Tests that move one card therefore expect it exactly at the
    // target, since its index is 0.
    glm::vec3 GetTargetCardPosition(Card& card) override {
        return target + glm::vec3(static_cast<float>(GetIndexOfCard(&card)), 0, 0);
    }
    glm::quat GetTargetCardRotation(Card&) override { return rotation; }
};

// The expected easing of a move along its path. Input outside 0 to 1 is clamped first, so the
// curve stays flat at both ends; for example 0.15 gives 0.0225 * 2.7 = 0.06075.
float SmoothStep01(float t) {
    t = platform::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// Freezing the three axes keeps gradual turning out of tests that are about position or timing. A
// test that does care about turning sets its own fields instead.
SmoothTransitionSettings Frozen(float moveTime) {
    SmoothTransitionSettings s;
    s.totalMovementTime = moveTime;
    s.freezeRotationX = s.freezeRotationY = s.freezeRotationZ = true;
    return s;
}

// The curves given here are the position curves; the last constructor argument, a second set of
// curves, stays empty. The result is shared because the test goes on querying the move while the
// container holds it.
std::shared_ptr<SmoothTransition> Smooth(const SmoothTransitionSettings& settings,
                                         TransitionCurves curves = {}) {
    return std::make_shared<SmoothTransition>(settings, std::move(curves), TransitionCurves{});
}

// Comparing the JSON text checks the serialised settings in one go and names the differing field
// in the failure output, without a comparison operator for the settings type.
std::string AsJson(const SmoothTransitionSettings& s) {
    return platform::json::Dump(platform::json::ToJson(s), false);
}

// Leaves each test with a loaded deck, a full source container and one frame already elapsed.
class TransitionTest : public testing_support::EngineTest {
protected:
    // The engine has to exist before Prepare, which creates game objects and steps it.
    void SetUp() override {
        EngineTest::SetUp();
        Prepare();
    }

    // Kept apart from SetUp so that a test which replaces the engine can build the deck, the cards
    // and the source again in the new one. The data path is set before the deck is loaded, because
    // the load looks for the asset there.
    void Prepare() {
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        hearts::RegisterGameComponents();
        hearts::RegisterTableComponents();
        deck_ = platform::Resources::Load<hearts::DeckData>("Cards/Deck");
        cards_ = hearts::CardFactory().CreateCards(deck_->Cards());
        ASSERT_EQ(cards_.size(), 52u);
        source_ = &GameObject::Create("Source").AddComponent<CardContainer>();
        // There is no container to take the cards from yet, hence the null source. Snapping places
        // them at once, so no move is pending when a test begins.
        source_->AddCards(nullptr, cards_, std::make_shared<hearts::SnapTransition>());
        // Later moves then see a frame's worth of elapsed time.
        engine().Step();
    }

    // The container starts empty with no rotation. A test that needs a rotation sets it before
    // adding cards, since a move may apply it as soon as it starts.
    MovableTarget& Destination(glm::vec3 target) {
        auto& to = GameObject::Create("Destination").AddComponent<MovableTarget>();
        to.target = target;
        return to;
    }

    // Takes cards in the order in which the factory created them. The count must not exceed the 52
    // cards that exist, as the range is not checked.
    std::vector<Card*> First(std::size_t n) const {
        return std::vector<Card*>(cards_.begin(), cards_.begin() + static_cast<long>(n));
    }

    // Seconds until the container stops moving cards.
    float TimeToSettle(const CardContainer& container, int maxFrames = 600) {
        // Counts whole frames and converts them at the end, so the result is a multiple of the
        // frame time. The frame limit keeps a move that never ends from hanging the test: at 60
        // frames a second it returns 10 s, which is above the upper limits that callers check.
        int frames = 0;
        while (container.IsInTransition() && frames < maxFrames) {
            engine().Step();
            ++frames;
        }
        return static_cast<float>(frames) * platform::Time::DeltaTime();
    }

    // Held for the whole test, since the cards were created from this deck's data.
    std::shared_ptr<const hearts::DeckData> deck_;
    std::vector<Card*> cards_;
    CardContainer* source_ = nullptr;
};

TEST_F(TransitionTest, ACardFollowsThePositionCurvesFrameByFrameAndIsReboundAfterTheEnd) {
    auto& to = Destination({4, 0, 0});
    TransitionCurves curves;
    // A tent: up to 1 at the middle of the move and back to 0.
    curves.yOffsetCurve =
        platform::AnimationCurve({{0, 0, 2, 2}, {0.5f, 1, 2, -2}, {1, 0, -2, -2}});
    // The copy of the curves leaves x without a curve of its own, so x shows the plain easing
    // while y shows the tent.
    auto move = Smooth(Frozen(1.0f), curves);
    Card* card = cards_[0];
    to.AddCards(source_, {card}, move);
    ASSERT_TRUE(card->IsTransitioning());

    // The first pass reads the state before any step: adding the card has already advanced its
    // timer by one 0.1 s frame. The loop stops at 0.9 s, the last frame before the one-second move
    // ends.
    for (int frame = 1; frame <= 9; ++frame) {
        const float t = move->MoveTimers()[0];
        EXPECT_NEAR(t, 0.1f * frame, 1e-4f);
        const glm::vec3 p = card->GetTransform().LocalPosition();
        // The x position runs 0.05 s ahead of the timer. At frame 1 the timer is 0.1, the easing
        // is read at 0.15 and x is 4 * 0.06075 = 0.243.
        EXPECT_NEAR(p.x, 4.0f * SmoothStep01(t + 0.05f), 1e-4f) << "frame " << frame;
        // The y curve is read at the timer itself. At 0.1 the tent gives 1 - |0.2 - 1| = 0.2, and
        // at 0.5 it reaches its peak of 1.
        EXPECT_NEAR(p.y, 1.0f - std::abs(2.0f * t - 1.0f), 1e-4f) << "frame " << frame;
        EXPECT_TRUE(to.IsInTransition());
        engine().Step();
    }
    ASSERT_TRUE(engine().RunUntil([&] { return move->IsComplete(); }, 5));
    // Exact equality is intended: the last frame puts the card on its target rather than on a
    // value computed from the curve.
    EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(4, 0, 0));
    EXPECT_FALSE(card->IsTransitioning());
    EXPECT_FALSE(to.IsInTransition());
    // Completion and release are separate. The container reports no transition any more, yet it
    // keeps the finished move until its next step.
    EXPECT_EQ(to.CurrentTransition(), move);

    // Gives the card a foreign target on purpose. If the container did not bind its cards again
    // when it releases the move, the last check would still find (-9, -9, -9).
    card->PositionCard([](Card&) { return glm::vec3(-9.0f); }, nullptr, nullptr, nullptr);
    int ended = 0;
    // Subscribed only after the move is complete, so a count of 1 shows that the event is raised
    // on the releasing step and not at completion.
    auto sub = to.OnTransitionEnded.Add([&ended] { ++ended; });
    engine().Step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(to.CurrentTransition(), nullptr);
    EXPECT_EQ(card->CurrentCardTargetPosition()(*card), glm::vec3(4, 0, 0)) << "re-bound";
}

TEST_F(TransitionTest, InReverseOrderTheLastCardLeavesFirstAndEachWaitsTheDelay) {
    auto& to = Destination({0, 0, 5});
    SmoothTransitionSettings s = Frozen(0.5f);
    s.reverseOrder = true;
    // Two frames of 0.1 s, which is where the factor 2 in the expected frames comes from.
    s.moveCardDelay = 0.2f;
    auto move = Smooth(s);
    to.AddCards(source_, First(13), move);
    std::vector<int> leftAt(13, -1);
    // Forty frames are enough for the whole batch: card 0 leaves last, at frame 24, and needs
    // another 0.5 s, so it arrives near 2.9 s of the 4 s simulated.
    for (int frame = 0; frame < 40; ++frame) {
        for (int i = 0; i < 13; ++i) {
            // Timers are read before the step, so frame 0 stands for the state right after the
            // cards were added. Only the first frame with a positive timer is recorded; the -1
            // marks a card that has not left.
            if (leftAt[i] < 0 && move->MoveTimers()[i] > 0.0f) {
                leftAt[i] = frame;
            }
        }
        engine().Step();
    }
    for (int i = 0; i < 13; ++i) {
        // Card 12 leaves at frame 0, card 11 at frame 2 and card 0 at frame 24.
        EXPECT_EQ(leftAt[i], 2 * (12 - i)) << "card " << i;
    }
    EXPECT_TRUE(move->IsComplete());
}

TEST_F(TransitionTest, AFlippingMoveIsNotCompleteBeforeEveryFlipHasReported) {
    auto& to = Destination({0, 0, 0});
    to.rotation = platform::Euler(0, 0, 180);
    // The move lasts a single frame so that the flip is certain to be still running when the card
    // arrives.
    SmoothTransitionSettings s = Frozen(0.1f);
    s.useAnimation = true;
    s.animationSpeed = 1.0f;
    auto move = Smooth(s);
    std::vector<Card*> batch = First(1);
    to.AddCards(source_, batch, move);
    // The flip starts while the card is being added, without waiting for a step.
    EXPECT_TRUE(batch[0]->GetCardAnimation()->IsAnimating());

    bool arrivedBeforeFlipEnded = false;
    while (!move->IsComplete()) {
        // Bounds the loop: a flip that never reported would otherwise keep the move incomplete
        // forever. A failed assertion leaves the test at once.
        ASSERT_LT(platform::Time::FrameCount(), 50);
        EXPECT_TRUE(to.IsInTransition());
        // The two lists are filled independently, one by arrival and one by the end of the flip.
        // Completion needs both, and this catches the frames in between.
        if (!move->MovingCardsFinished().empty() && move->AnimatingCardsFinished().empty()) {
            arrivedBeforeFlipEnded = true;
        }
        engine().Step();
    }
    EXPECT_TRUE(arrivedBeforeFlipEnded) << "the flip outlasts the move";
    for (Card* card : batch) {
        EXPECT_FALSE(card->GetCardAnimation()->IsAnimating());
        EXPECT_TRUE(card->MeshAtlasSetter()->GetGameObject().ActiveSelf()) << "static again";
        // Measured as an angle because a rotation and its negated quaternion mean the same
        // orientation but do not compare equal.
        EXPECT_LT(platform::Angle(card->GetTransform().LocalRotation(), to.rotation), 0.01f)
            << "the final rotation is set once the flip has ended";
    }
}

TEST_F(TransitionTest, AFlipThatOutlastsItsCutShortMoveStillPutsItsCardToRest) {
    auto& to = Destination({0, 0, 0});
    SmoothTransitionSettings s = Frozen(1.0f);
    s.useAnimation = true;
    s.animationSpeed = 1.0f;
    auto move = Smooth(s);
    Card* card = cards_[0];
    to.AddCards(source_, {card}, move);
    ASSERT_TRUE(card->GetCardAnimation()->IsAnimating());

    // Adding another card while the first move runs cuts that move short: it counts as complete
    // immediately, although the flip it started is still playing.
    to.AddCards(source_, {cards_[1]}, std::make_shared<hearts::SnapTransition>());
    EXPECT_TRUE(move->IsComplete());
    // The test gives up its own reference, and the following step makes the container give up its
    // one. The flip must then finish without relying on either of them to keep the move alive.
    move.reset();
    engine().Step();
    ASSERT_EQ(to.CurrentTransition(), nullptr) << "the container has let both moves go";
    ASSERT_TRUE(card->GetCardAnimation()->IsAnimating());
    // The end of the flip has to swap the static card back in by itself; otherwise the card would
    // stay in its animated form after the move is gone.
    ASSERT_TRUE(engine().RunUntil([&] { return !card->GetCardAnimation()->IsAnimating(); }, 10));
    EXPECT_TRUE(card->MeshAtlasSetter()->GetGameObject().ActiveSelf())
        << "the late end of the flip still shows the static card";
}

TEST_F(TransitionTest, WithoutFlipAndAllAxesFrozenTheCardsTakeTheirFinalRotationAtOnce) {
    auto& to = Destination({2, 0, 0});
    to.rotation = platform::Euler(0, 45, 0);
    // With every axis frozen there is nothing to blend and no flip to wait for, so the rotation is
    // applied when the card is added and completion depends on the position alone.
    auto move = Smooth(Frozen(0.3f));
    Card* card = cards_[5];
    to.AddCards(source_, {card}, move);
    EXPECT_EQ(card->GetTransform().LocalRotation(), to.rotation);
    ASSERT_TRUE(engine().RunUntil([&] { return move->IsComplete(); }, 10));
    // The frame count includes the step taken in Prepare. The 0.3 s move needs about three frames
    // more, so waiting for a separate rotation time would exceed the limit.
    EXPECT_LE(platform::Time::FrameCount(), 6) << "complete as soon as the card arrived";
}

TEST_F(TransitionTest, ATurningCardBlendsToItsTargetRotationOnTheFreeAxesOnly) {
    auto& to = Destination({0, 0, 0});
    to.rotation = platform::Euler(0, 90, 180);
    SmoothTransitionSettings s;
    s.totalMovementTime = 0.2f;
    // Twice the movement time, so the card is still turning when it has already arrived, and
    // completion has to wait for the rotation.
    s.totalRotationTime = 0.4f;
    s.freezeRotationZ = true;
    auto move = Smooth(s);
    Card* card = cards_[7];
    to.AddCards(source_, {card}, move);
    engine().Step();
    const glm::vec3 midway = platform::ToEuler(card->GetTransform().LocalRotation());
    // After one step y lies strictly between its start at 0 and its target at 90; the margins of
    // one degree rule out both a card that has not turned and one that jumped.
    EXPECT_GT(midway.y, 1.0f);
    EXPECT_LT(midway.y, 89.0f);
    // The difference is taken around the circle, so an angle reported as 359.999 counts as 0.001
    // away and not as a full turn.
    EXPECT_NEAR(platform::DeltaAngle(0.0f, midway.z), 0.0f, 1e-2f)
        << "z is frozen at its starting angle";
    ASSERT_TRUE(engine().RunUntil([&] { return move->IsComplete(); }, 20));
    // The final rotation includes the 180 degrees about z that were held back during the blend:
    // freezing an axis delays it, it does not drop it.
    EXPECT_LT(platform::Angle(card->GetTransform().LocalRotation(), to.rotation), 0.01f)
        << "released, the card takes its container's rotation";
}

TEST_F(TransitionTest, SoundsPlayAtTheirDelaysButNotAfterTheMoveHasEnded) {
    auto& to = Destination({1, 0, 0});
    SmoothTransitionSettings s = Frozen(0.3f);
    // One delay at the start, one inside the 0.3 s move and one far beyond its end.
    for (float delay : {0.0f, 0.25f, 99.0f}) {
        hearts::AudioClipData clip;
        clip.delay = delay;
        clip.audioClips = {"SFX_gameplay_cards_deal"};
        s.audioClips.push_back(clip);
    }
    auto move = Smooth(s);
    to.AddCards(source_, {cards_[0]}, move);
    // Reads the played flags afresh on each call, in the order in which the clips were added.
    const auto played = [&] {
        std::vector<bool> out;
        for (const auto& t : move->AudioTimeStamps()) {
            out.push_back(t.HasPlayed());
        }
        return out;
    };
    // The clip without a delay has already played when the card is added, before any step.
    EXPECT_EQ(played(), (std::vector<bool>{true, false, false}));
    ASSERT_TRUE(engine().RunUntil([&] { return move->IsComplete(); }, 20));
    engine().RunFrames(20);
    EXPECT_EQ(played(), (std::vector<bool>{true, true, false}));
}

TEST_F(TransitionTest, AnOffsetCardRestsThereThenEasesToItsRealPlace) {
    auto& to = Destination({3, 0, 0});
    SmoothTransitionSettings s = Frozen(0.2f);
    // The first stop is target plus offset, (3, 0, 0) + (0, 0, 1) = (3, 0, 1). The card stays
    // there for the reset delay before it goes on to the target itself.
    s.positionOffset = {0, 0, 1};
    s.resetPositionDelay = 0.3f;
    auto move = Smooth(s);
    Card* card = cards_[0];
    to.AddCards(source_, {card}, move);
    ASSERT_TRUE(engine().RunUntil(
        [&] { return card->GetTransform().LocalPosition() == glm::vec3(3, 0, 1); }, 10));
    // Two frames are 0.2 s, less than the 0.3 s delay, so the card must not have moved on. It
    // still counts as transitioning although it stands still.
    engine().RunFrames(2);
    EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(3, 0, 1)) << "resting";
    EXPECT_TRUE(card->IsTransitioning());
    ASSERT_TRUE(engine().RunUntil([&] { return !card->IsTransitioning(); }, 10));
    engine().RunFrames(15);
    // The last stretch is eased after the move has released the card, so the check waits 1.5 s and
    // allows a small distance instead of asking for equality.
    EXPECT_LT(platform::Distance(card->GetTransform().LocalPosition(), glm::vec3(3, 0, 0)), 0.01f);
}

TEST_F(TransitionTest, AMoveThatFollowsItsTargetEndsWhereTheContainerNowWantsTheCard) {
    for (bool follow : {true, false}) {
        auto& to = Destination({2, 0, 0});
        SmoothTransitionSettings s = Frozen(0.5f);
        s.autoUpdatePosition = follow;
        auto move = Smooth(s);
        // A different card for each pass, since the first one has already left the source.
        Card* card = cards_[follow ? 0 : 1];
        to.AddCards(source_, {card}, move);
        engine().RunFrames(2);
        // Changed after two frames, well inside the 0.5 s move. Following moves ask the container
        // again for the position; the others keep the (2, 0, 0) they were started with.
        to.target = {-2, 0, 0};
        int frames = 0;
        while (card->IsTransitioning() && frames++ < 20) {
            engine().Step();
        }
        // Read the moment the card is released. On a later step the container binds the card to
        // its current target again, which would blur the difference between the two passes.
        const glm::vec3 arrived = card->GetTransform().LocalPosition();
        EXPECT_EQ(arrived, follow ? glm::vec3(-2, 0, 0) : glm::vec3(2, 0, 0)) << follow;
        engine().RunFrames(2);
    }
}

// A separate name for the tests of the factory; the setup is that of the base fixture.
class FactoryTest : public TransitionTest {};

using Getter = std::shared_ptr<hearts::CardTransition> (TransitionFactory::*)() const;
using Entry = const hearts::TransitionSettingsScriptableObject::Entry& (
    hearts::TransitionSettingsScriptableObject::*)() const;
// Pairs a factory method with the settings entry it should draw on. Both are member pointers, so
// one loop can call each pair on any factory and its settings.
struct Kind {
    const char* name;
    Getter getter;
    Entry entry;
};
// A row must name the getter and the entry of the same kind, because the comparison of timings
// relies on that pairing. A new kind needs a row here to be covered by both loops.
const Kind kKinds[] = {
    {"dealFlip", &TransitionFactory::GetDealTransitionFlip,
     &hearts::TransitionSettingsScriptableObject::DealFlip},
    {"dealNoFlip", &TransitionFactory::GetDealTransitionNoFlip,
     &hearts::TransitionSettingsScriptableObject::DealNoFlip},
    {"sendPass", &TransitionFactory::GetSendPassTransition,
     &hearts::TransitionSettingsScriptableObject::SendPass},
    {"receivePass", &TransitionFactory::GetReceivePassTransition,
     &hearts::TransitionSettingsScriptableObject::ReceivePass},
    {"localPlay", &TransitionFactory::GetLocalPlayTransition,
     &hearts::TransitionSettingsScriptableObject::LocalPlay},
    {"opponentPlay", &TransitionFactory::GetOpponentPlayTransition,
     &hearts::TransitionSettingsScriptableObject::OpponentPlay},
    {"trickCollect", &TransitionFactory::GetTrickCollectTransition,
     &hearts::TransitionSettingsScriptableObject::TrickCollect},
    {"trickWon", &TransitionFactory::GetTrickWonTransition,
     &hearts::TransitionSettingsScriptableObject::TrickWon},
    {"goldenHandIn", &TransitionFactory::GetGoldenHandMoveInTransition,
     &hearts::TransitionSettingsScriptableObject::GoldenHandIn},
    {"goldenHandOut", &TransitionFactory::GetGoldenHandMoveOutTransition,
     &hearts::TransitionSettingsScriptableObject::GoldenHandOut},
};

TEST_F(FactoryTest, EveryKindOfMoveIsTimedByItsAuthoredEntryOrSnapsWhenSkipped) {
    TransitionFactory factory;
    EXPECT_FALSE(factory.SkipTransitions());
    // Loads the settings asset; before this call the factory has no authored timings to use.
    factory.Initialize();
    ASSERT_NE(factory.Settings(), nullptr);
    for (const Kind& kind : kKinds) {
        const auto& entry = ((*factory.Settings()).*kind.entry)();
        ASSERT_NE(entry, nullptr) << kind.name;
        // The getters return the base type, so the cast also tells a real move from a snap: it
        // yields null for the latter.
        auto made = std::dynamic_pointer_cast<SmoothTransition>((factory.*kind.getter)());
        ASSERT_NE(made, nullptr) << kind.name;
        // Equal text means the move carries the entry's whole serialised timing and not defaults.
        // The curves are no part of that text and are compared separately.
        EXPECT_EQ(AsJson(made->Settings()), AsJson(entry->Settings())) << kind.name;
        EXPECT_EQ(made->PositionCurves().YOffsetCurve(), entry->Curves().YOffsetCurve());
        EXPECT_GT(made->Settings().TotalMovementTime(), 0.0f) << kind.name;
    }
    const auto& flip = factory.Settings()->DealFlip()->Settings();
    EXPECT_TRUE(flip.UseAnimation()) << "dealing to the human turns the cards over";
    EXPECT_FALSE(factory.Settings()->DealNoFlip()->Settings().UseAnimation());

    // The flag is looked at on each request, so the same factory switches to snaps without being
    // initialised again.
    factory.SetSkipTransitions(true);
    for (const Kind& kind : kKinds) {
        EXPECT_NE(std::dynamic_pointer_cast<hearts::SnapTransition>((factory.*kind.getter)()),
                  nullptr)
            << kind.name;
    }
    // With skipping off again, an explicitly requested snap must still be one: that getter does
    // not depend on the flag.
    factory.SetSkipTransitions(false);
    EXPECT_NE(std::dynamic_pointer_cast<hearts::SnapTransition>(factory.GetSnapTransition()),
              nullptr);
}

TEST_F(FactoryTest, AMoveKeepsTheTimingItWasMadeWith) {
    TransitionFactory factory;
    factory.Initialize();
    auto& to = Destination({0, 0, 3});
    // Two moves are made before the settings change: one is run, the other is only inspected.
    auto running = factory.GetLocalPlayTransition();
    auto made = std::dynamic_pointer_cast<SmoothTransition>(factory.GetLocalPlayTransition());
    // Changes the shared entry, not the moves. Nine seconds serves as a value that is easy to tell
    // from the authored one.
    factory.Settings()->LocalPlay()->SetSettings(Frozen(9.0f));
    EXPECT_NE(made->Settings().TotalMovementTime(), 9.0f) << "settings are copied when made";

    to.AddCards(source_, {cards_[0]}, running);
    factory.SetSkipTransitions(true);
    engine().Step();
    EXPECT_TRUE(to.IsInTransition()) << "skipping affects only later moves";
    auto& other = Destination({0, 0, -3});
    // This move was requested with skipping on, so it is over within the call that adds the card
    // and needs no step.
    other.AddCards(source_, {cards_[1]}, factory.GetLocalPlayTransition());
    EXPECT_FALSE(other.IsInTransition());
    EXPECT_FALSE(cards_[1]->IsTransitioning());
}

TEST_F(FactoryTest, ASnapHandedOutAgainStartsAsANewOneAndNeverWhileHeld) {
    TransitionFactory factory;
    auto& to = Destination({0, 0, 3});
    auto& other = Destination({0, 0, -3});
    // Works without initialising the factory, since a snap needs no settings.
    std::shared_ptr<hearts::CardTransition> first = factory.GetSnapTransition();
    to.AddCards(source_, First(3), first);
    // A raw pointer, because a shared one would itself count as a holder and prevent the reuse
    // that is tested below.
    const hearts::CardTransition* used = first.get();
    first.reset();
    // The container still holds its ended move until its next step.
    auto second = factory.GetSnapTransition();
    EXPECT_NE(second.get(), used);
    EXPECT_TRUE(second->Cards().empty());

    engine().Step();  // the container lets go of the first move
    // The second snap is still held by the test, so the first is the one that is free.
    auto again = factory.GetSnapTransition();
    ASSERT_EQ(again.get(), used) << "a snap nobody holds is handed out again";
    // Reuse has to clear what the earlier move left behind: its completion, its cards, their final
    // positions and the destination.
    EXPECT_FALSE(again->IsComplete());
    EXPECT_TRUE(again->Cards().empty());
    EXPECT_TRUE(again->FinalPositions().empty());
    EXPECT_EQ(again->To(), nullptr);
    // Shows that the recycled snap works for a new move. It takes one of the three cards from the
    // first container, which leaves two there.
    other.AddCards(&to, {cards_[0]}, again);
    EXPECT_EQ(cards_[0]->GetTransform().LocalPosition(), glm::vec3(0, 0, -3));
    EXPECT_EQ(again->Cards(), std::vector<Card*>{cards_[0]});
    EXPECT_EQ(to.Cards().size(), 2u);
}

TEST_F(FactoryTest, WithoutTheSettingsAssetMovesSnapAndSayWhy) {
    // Redirected before the factory is initialised, so the settings are looked up in a directory
    // that lacks them. The log capture likewise starts first, to catch the message.
    platform::Application::SetPackagedDataPath(HEARTS_TEST_DATA_DIR);
    platform::LogCapture log;
    TransitionFactory factory;
    factory.Initialize();
    EXPECT_EQ(factory.Settings(), nullptr);
    // A missing asset must not yield a null move, because callers pass the result straight to a
    // container.
    auto made = factory.GetTrickWonTransition();
    EXPECT_NE(std::dynamic_pointer_cast<hearts::SnapTransition>(made), nullptr);
    EXPECT_TRUE(log.ContainsText("TransitionFactory: no transition settings"));
}

TEST_F(FactoryTest, TheAuthoredMovesKeepTheTableBriskAndReadable) {
    // At the device's frame rate rather than the fixture's coarse step.
    engine_.reset();
    platform::EngineConfig config;
    config.fixedDelta = 1.0 / 60.0;
    config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
    engine_ = std::make_unique<platform::Engine>(config);
    hearts::LevelInfo* table = nullptr;
    // Subscribed before the scene is loaded, because the table is announced during loading and a
    // later listener would miss it. The load finishes within the step that follows.
    auto announced = hearts::LevelInfo::OnLevelInfoLoaded().Add(
        [&table](hearts::LevelInfo& info) { table = &info; });
    platform::SceneManager::LoadSceneAsync("Game");
    engine().Step();
    ASSERT_NE(table, nullptr);
    // Builds the cards and the source container again, now inside the new engine.
    Prepare();
    TransitionFactory factory;
    factory.Initialize();

    CardContainer& deck = *table->DeckContainer();
    deck.AddCards(nullptr, cards_, factory.GetSnapTransition());
    // Lets the deck release the snap before the deal takes its cards away.
    engine().Step();
    // A copy, since the deck's own list shrinks as the hands are dealt. Seat 1, for example, gets
    // positions 13 to 25 of the original order.
    const std::vector<Card*> order = deck.Cards();
    for (int seat = 0; seat < 4; ++seat) {
        std::vector<Card*> hand(order.begin() + seat * 13, order.begin() + (seat + 1) * 13);
        table->Players()[seat]->HandContainer()->AddCards(
            &deck, hand,
            seat == 0 ? factory.GetDealTransitionFlip() : factory.GetDealTransitionNoFlip());
    }
    int frames = 0;
    // The deal is over only when none of the hands has a move running, so the slowest seat
    // decides.
    const auto moving = [&] {
        bool any = false;
        for (hearts::PlayerPawn* pawn : table->Players()) {
            any = any || pawn->HandContainer()->IsInTransition();
        }
        return any;
    };
    while (moving() && frames < 600) {
        engine().Step();
        ++frames;
    }
    // At 60 frames a second this allows at most 95 frames for the four hands together.
    EXPECT_LT(frames / 60.0f, 1.6f) << "a full deal";

    hearts::PlayerPawn& human = *table->Players()[0];
    hearts::PlayerPawn& left = *table->Players()[1];
    human.PlayContainer()->AddCard(human.HandContainer(), human.HandContainer()->Cards()[0],
                                   factory.GetLocalPlayTransition());
    // The lower limit keeps the play readable and the upper one keeps it quick: 0.2 s to 0.4 s is
    // 12 to 24 frames.
    const float localPlay = TimeToSettle(*human.PlayContainer());
    EXPECT_GE(localPlay, 0.2f);
    EXPECT_LE(localPlay, 0.4f);
    left.PlayContainer()->AddCard(left.HandContainer(), left.HandContainer()->Cards()[0],
                                  factory.GetOpponentPlayTransition());
    const float opponentPlay = TimeToSettle(*left.PlayContainer());
    EXPECT_GE(opponentPlay, 0.2f);
    EXPECT_LE(opponentPlay, 0.45f);

    std::vector<Card*> trick;
    for (hearts::PlayerPawn* pawn : table->Players()) {
        // Only two seats have played a card so far. The others have empty containers, where taking
        // the first card would be invalid.
        if (!pawn->PlayContainer()->Cards().empty()) {
            trick.push_back(pawn->PlayContainer()->Cards()[0]);
        }
    }
    // The trick's cards lie in different containers, so no single source can be named.
    human.CollectContainer()->AddCards(nullptr, trick, factory.GetTrickCollectTransition());
    const float collect = TimeToSettle(*human.CollectContainer());
    EXPECT_GE(collect, 0.3f);
    EXPECT_LE(collect, 0.5f);
    // The cards are passed as a copy of the container's list, which stays unchanged while the move
    // takes them out of that container.
    human.TricksContainer()->AddCards(human.CollectContainer(),
                                      std::vector<Card*>(human.CollectContainer()->Cards()),
                                      factory.GetTrickWonTransition());
    const float won = TimeToSettle(*human.TricksContainer());
    EXPECT_GE(won, 0.3f);
    EXPECT_LE(won, 0.5f);
}

class TransitionFileTest : public FactoryTest {
protected:
    // As a member it is constructed before SetUp runs and lasts until the fixture is destroyed, so
    // the logger's files go to this directory throughout the test.
    hearts::test_support::TempDataDir dataDir_;

    // Asks the logger for the name, so the tests write to the path that it reads: "local_play"
    // becomes "transition_local_play_.txt".
    std::filesystem::path FileOf(std::string_view name) const {
        return dataDir_.Path() / hearts::TransitionFactoryLogger::GetFileName(name);
    }
};

TEST_F(TransitionFileTest, ASavedKindReadsBackUnchangedAndAnEditedOneRetunesLaterMoves) {
    TransitionFactory factory;
    factory.Initialize();
    hearts::TransitionFactoryLogger logger(factory);
    // A reference to the entry, so later checks see what loading has put into it. The text and the
    // curve below are copies that keep the authored state.
    const auto& entry = factory.Settings()->LocalPlay();
    const std::string authored = AsJson(entry->Settings());
    const auto curves = entry->Curves().YOffsetCurve();

    logger.SaveLocalPlayTransition();
    ASSERT_TRUE(std::filesystem::exists(FileOf("local_play")));
    EXPECT_EQ(hearts::TransitionFactoryLogger::GetFileName("dealFlip"), "transition_dealFlip_.txt");
    auto json = platform::json::Parse(
        *hearts::JsonLogger::Read("transition_local_play_.txt", hearts::DataType::PersistentData));
    // The expected order is not alphabetical, so this also checks that members are written in a
    // fixed order of their own.
    std::vector<std::string> members;
    for (auto it = json.begin(); it != json.end(); ++it) {
        members.push_back(it.key());
    }
    EXPECT_EQ(members, (std::vector<std::string>{
                           "ReverseOrder", "TotalMovementTime", "MoveCardDelay",
                           "ResetPositionDelay", "PositionOffset", "AutoUpdatePosition",
                           "UseAnimation", "TotalRotationTime", "RotateCardDelay", "AnimationSpeed",
                           "AudioClips", "FreezeRotationX", "FreezeRotationY", "FreezeRotationZ"}));

    // Loading the file just saved must be lossless; otherwise a save and load would shift the
    // timing slightly each time.
    logger.LoadLocalPlayTransition();
    EXPECT_EQ(AsJson(entry->Settings()), authored);

    json["TotalMovementTime"] = 0.75;
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the logger reads it.
    std::ofstream(FileOf("local_play")) << json.dump(2);
    logger.LoadLocalPlayTransition();
    EXPECT_FLOAT_EQ(entry->Settings().TotalMovementTime(), 0.75f);
    EXPECT_EQ(entry->Curves().YOffsetCurve(), curves) << "the curves stay as authored";
    // The factory reads the entry at each request, so a tuned value takes effect without
    // initialising it again.
    auto made = std::dynamic_pointer_cast<SmoothTransition>(factory.GetLocalPlayTransition());
    EXPECT_FLOAT_EQ(made->Settings().TotalMovementTime(), 0.75f);
}

TEST_F(TransitionFileTest, LoadingWithoutAReadableFileOfTheKindChangesNothing) {
    TransitionFactory factory;
    factory.Initialize();
    hearts::TransitionFactoryLogger logger(factory);
    const std::string authored = AsJson(factory.Settings()->TrickWon()->Settings());

    logger.LoadTrickWonTransition();
    EXPECT_EQ(AsJson(factory.Settings()->TrickWon()->Settings()), authored) << "no file";

    // The file has the kind in its name and contains valid JSON, so its name is the only reason
    // not to load it.
    std::ofstream(dataDir_.Path() / "trick_won_notes.txt") << "{}";
    platform::LogCapture log;
    logger.LoadTrickWonTransition();
    EXPECT_EQ(AsJson(factory.Settings()->TrickWon()->Settings()), authored)
        << "another file names the kind, its own file is missing";
    EXPECT_TRUE(log.ContainsText("transition_trick_won_.txt could not be read"));

    std::ofstream(FileOf("trick_won")) << "{ not json";
    // Removes the message about the missing file, so the error counted at the end comes from the
    // broken one.
    log.Clear();
    logger.LoadTrickWonTransition();
    EXPECT_EQ(AsJson(factory.Settings()->TrickWon()->Settings()), authored)
        << "a broken file keeps the tuned timing";
    EXPECT_GE(log.CountAtLeast(platform::LogLevel::Error), 1u);
}

}  // namespace
