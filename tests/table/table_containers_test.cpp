/*
 * Checks how cards change containers: which listeners hear about a move and in what order, when a
 * transition counts as finished, how the deck shuffles, and where trick rows and the golden fan
 * place their cards. The fixture registers the component types and builds a 52-card deck; tests
 * then create containers, from code or from JSON, and feed them through AddCards. The transition
 * handed to AddCards decides how the cards arrive: null leaves them without a target, a snap
 * places them at once, and a smooth one runs over engine frames. Some state settles only on a
 * frame, so where engine().Step() stands among the expectations is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/card.h"
#include "game/card_containers.h"
#include "game/game_registration.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/io/guid.h"
#include "platform/io/resources.h"
#include "table/card_animation.h"
#include "table/card_atlas_setter.h"
#include "table/card_factory.h"
#include "table/card_transition.h"
#include "table/golden_hand_container.h"
#include "table/smooth_transition.h"
#include "table/table_registration.h"
#include "table/touch_input_object.h"
#include "tests/support/engine_fixture.h"

using hearts::Card;
using hearts::CardContainer;
using hearts::CardFactory;
using platform::GameObject;

namespace {

// Does not finish by itself, so a running-routine count that falls to zero shows that something
// stopped it.
platform::Routine Forever() {
    while (true) {
        co_await platform::NextFrame();
    }
}

// Keeps the order of the cards given, so comparing two results compares order as well as content,
// and a failure prints card names instead of pointers.
std::vector<std::string> Ids(const std::vector<Card*>& cards) {
    std::vector<std::string> ids;
    for (const Card* c : cards) {
        ids.push_back(c->CardID());
    }
    return ids;
}

// A move of one second with rotation frozen on all three axes and default curves. The length
// matters: tests step a few frames and need the move to be still running.
std::shared_ptr<hearts::SmoothTransition> SlowMove() {
    hearts::SmoothTransitionSettings s;
    s.totalMovementTime = 1.0f;
    s.freezeRotationX = s.freezeRotationY = s.freezeRotationZ = true;
    return std::make_shared<hearts::SmoothTransition>(s, hearts::TransitionCurves{},
                                                      hearts::TransitionCurves{});
}

class ContainerTest : public testing_support::EngineTest {
protected:
    // The component types are registered before any test body runs, because FromTemplate names
    // them in JSON. A failed card count here is fatal in SetUp, so googletest skips the test body
    // instead of running it on a partial deck.
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        hearts::RegisterGameComponents();
        hearts::RegisterTableComponents();
        deck_ = platform::Resources::Load<hearts::DeckData>("Cards/Deck");
        cards_ = CardFactory().CreateCards(deck_->Cards());
        ASSERT_EQ(cards_.size(), 52u);
    }

    // A container with authored fields, the way the table scene makes them.
    template <class T>
    static T& FromTemplate(const char* json) {
        // The JSON must carry a T on its root object, since that is where the component is looked
        // up. Fields left out of the JSON keep the component's defaults.
        auto tmpl = platform::ObjectTemplate::LoadAsset(platform::json::Parse(json), "test");
        EXPECT_NE(tmpl, nullptr);
        GameObject* object = platform::Instantiate(*tmpl);
        return *object->GetComponent<T>();
    }

    // For containers that need no authored fields. The object is positioned before T is added, so
    // the component starts out at its final place.
    template <class T>
    static T& Make(const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetLocalPosition(position);
        return object.AddComponent<T>();
    }

    // Searches the fixture's full list and not a container, so a card is found wherever it has
    // been moved to. An unknown id gives null.
    Card* Find(const std::string& id) const {
        for (Card* c : cards_) {
            if (c->CardID() == id) {
                return c;
            }
        }
        return nullptr;
    }

    // The result follows the order of the ids, and the tests on event and card order rely on that.
    // A mistyped id would put a null into the list.
    std::vector<Card*> Take(std::initializer_list<const char*> ids) const {
        std::vector<Card*> out;
        for (const char* id : ids) {
            out.push_back(Find(id));
        }
        return out;
    }

    std::shared_ptr<const hearts::DeckData> deck_;
    // Plain pointers in the order the factory returned them; moving cards between containers does
    // not touch this list. The fan test relies on that order when it takes positions 13 to 25 as
    // the diamonds.
    std::vector<Card*> cards_;
};

// The expected sequence has three stages: a loss for every card in batch order, one change for
// each old container in the order the batch met it, then the change of the new container. 4C leads
// the batch, so B reports before A although A was filled first.
TEST_F(ContainerTest, MovingCardsFromTwoContainersReportsRemovalsThenChangesInOrder) {
    auto& a = Make<hearts::Trick>("A");
    auto& b = Make<hearts::Trick>("B");
    auto& c = Make<CardContainer>("C", {5, 0, 0});
    a.AddCards(nullptr, Take({"2C", "3C"}), nullptr);
    b.AddCards(nullptr, Take({"4C"}), nullptr);

    // Listening starts after A and B are filled, so those additions leave no entries. The
    // subscriptions are declared after the list their handlers write to, and so are destroyed
    // before it.
    std::vector<std::string> events;
    platform::SubscriptionSet subs;
    for (CardContainer* container : std::vector<CardContainer*>{&a, &b, &c}) {
        const std::string name = container->GetGameObject().Name();
        // The name is captured by value because the handler outlives this turn of the loop, while
        // the list is captured by reference so that all handlers write to the same one.
        subs += container->OnCardsChanged().Add(
            [&events, name] { events.push_back(name + " changed"); });
        subs += container->OnCardRemoved().Add(
            [&events, name](Card& card) { events.push_back(name + " lost " + card.CardID()); });
    }
    // Gives 4C two things tied to its old place, a touch listener and a running routine. The count
    // of 1 is asserted first so that the later 0 means a routine was really stopped.
    Card* moved = Find("4C");
    bool touched = false;
    auto touch = moved->OnTouchObjectDown().Add([&](Card&, const glm::vec3&) { touched = true; });
    moved->StartRoutine(Forever());
    ASSERT_EQ(moved->RunningRoutineCount(), 1u);

    // A is named as the source although 4C lies in B. The expected \"B lost 4C\" shows that a card
    // is taken from the container that holds it, whatever source was passed.
    c.AddCards(&a, Take({"4C", "2C", "3C"}), nullptr);

    EXPECT_EQ(events, (std::vector<std::string>{"B lost 4C", "A lost 2C", "A lost 3C", "B changed",
                                                "A changed", "C changed"}));
    EXPECT_EQ(Ids(c.Cards()), (std::vector<std::string>{"4C", "2C", "3C"}));
    EXPECT_TRUE(a.Cards().empty());
    EXPECT_TRUE(b.Cards().empty());
    EXPECT_EQ(moved->CurrentContainer(), &c);
    EXPECT_EQ(moved->GetTransform().Parent(), &c.GetTransform());
    EXPECT_EQ(c.GetTransform().GetChild(2), &Find("3C")->GetTransform()) << "appended last";
    EXPECT_EQ(moved->RunningRoutineCount(), 0u) << "the card's routines stop when it moves";
    // Calls the input object directly, without a ray or a collider. The subscription handle is
    // still alive at this point, so the silence comes from the move and not from the test letting
    // go of the listener.
    moved->InputObject()->OnTouchDown({0, 0, 0});
    EXPECT_FALSE(touched) << "listeners of the old container's state are dropped";
    EXPECT_FALSE(c.IsInTransition());
    EXPECT_EQ(c.CurrentTransition(), nullptr);
    EXPECT_FALSE(moved->CurrentCardTargetPosition()) << "targets wait for ResetCardPositions";
    // The base container's target is its own origin. C stands at (5, 0, 0) and the target is still
    // (0, 0, 0), so targets are in the container's local space.
    c.ResetCardPositions();
    ASSERT_TRUE(moved->CurrentCardTargetPosition());
    EXPECT_EQ(moved->CurrentCardTargetPosition()(*moved), glm::vec3(0.0f));
}

TEST_F(ContainerTest, ABatchFromManyContainersTellsEachOnceInTheOrderFirstMet) {
    // More old containers than a move usually has, one of them met twice.
    const std::vector<const char*> ids{"2C", "3C", "4C", "5C", "6C", "7C", "8C"};
    std::vector<CardContainer*> from;
    std::vector<std::string> events;
    platform::SubscriptionSet subs;
    for (int i = 0; i < 6; ++i) {
        auto& container = Make<CardContainer>("From" + std::to_string(i));
        from.push_back(&container);
        const std::string name = container.GetGameObject().Name();
        subs += container.OnCardsChanged().Add([&events, name] { events.push_back(name); });
    }
    // Fed in reverse so the batch (kept in the given order) meets them 5 .. 0.
    for (int i = 0; i < 7; ++i) {
        // The index runs 5, 4, 3, 2, 1, 0, 0: for i = 5 it is 5 - 5 = 0, and for i = 6 the min
        // holds it at 0 again. From0 therefore gets both 7C and 8C and is the container met twice.
        from[static_cast<std::size_t>(5 - std::min(i, 5))]->AddCards(
            nullptr, {Find(ids[static_cast<std::size_t>(i)])}, nullptr);
    }
    // Filling the containers raised change events of its own; they are dropped so that the list
    // holds just the batch move.
    events.clear();
    auto& to = Make<CardContainer>("To");
    subs += to.OnCardsChanged().Add([&events] { events.push_back("To"); });
    std::vector<Card*> batch;
    for (const char* id : ids) {
        batch.push_back(Find(id));
    }
    // The source is null, so the old containers can be known only through the cards. From0 loses
    // two cards and still appears once in the expected list.
    to.AddCards(nullptr, batch, nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"From5", "From4", "From3", "From2", "From1",
                                                "From0", "To"}));
    for (CardContainer* container : from) {
        EXPECT_TRUE(container->Cards().empty());
    }
}

TEST_F(ContainerTest, AddingAHeldCardOrRemovingAStrangerIsLoggedAndSkipped) {
    auto& c = Make<CardContainer>("Pile");
    c.AddCards(nullptr, Take({"QS"}), nullptr);
    platform::LogCapture log;
    // One card already held and one new card in the same batch: QS is logged and skipped while KS
    // still goes in, so a duplicate does not reject the rest.
    c.AddCards(nullptr, Take({"QS", "KS"}), nullptr);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info,
                             "Adding card Card QS, that is already in container Pile"));
    EXPECT_EQ(Ids(c.Cards()), (std::vector<std::string>{"QS", "KS"}));
    // Still listed once its container was forgotten, as a card returned to
    // its new state is: found all the same.
    Find("KS")->SetCurrentContainer(nullptr);
    c.AddCards(nullptr, Take({"KS"}), nullptr);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info,
                             "Adding card Card KS, that is already in container Pile"));
    EXPECT_EQ(Ids(c.Cards()), (std::vector<std::string>{"QS", "KS"}));

    // Removing a card the pile does not hold must stay without effect: no removal event is raised
    // and both cards remain.
    int removed = 0;
    auto sub = c.OnCardRemoved().Add([&removed](Card&) { ++removed; });
    c.RemoveCard(Find("2H"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info,
                             "Removing card Card 2H, that is not in container Pile"));
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(c.Cards().size(), 2u);
}

TEST_F(ContainerTest, ASnapIsCompleteAtOnceAndEndsOnTheNextStepBeforeTheCardsAreRebound) {
    auto& trick = Make<hearts::Trick>("Trick", {0, 0, 3});
    std::vector<Card*> batch = Take({"2D", "3D"});
    // The test keeps its own pointer to the snap, so it can ask about completion and compare it
    // with the container's current transition.
    auto snap = std::make_shared<hearts::SnapTransition>();
    trick.AddCards(nullptr, batch, snap);

    EXPECT_TRUE(snap->IsComplete());
    EXPECT_FALSE(trick.IsInTransition());
    EXPECT_EQ(trick.CurrentTransition(), snap) << "current until the next step";
    for (Card* card : batch) {
        EXPECT_FALSE(card->IsTransitioning());
        EXPECT_EQ(card->GetTransform().LocalPosition(), trick.GetTargetCardPosition(*card));
    }

    // A stray placement, to see the container point the cards back at itself.
    batch[0]->PositionCard([](Card&) { return glm::vec3(9, 9, 9); }, nullptr, nullptr, nullptr);
    int ended = 0;
    // Starts as true so that the final check also fails if the handler does not run at all. The
    // handler sets it to false when the card still has the stray target (9, 9, 9), meaning the
    // re-binding has not happened yet.
    bool reboundBeforeEnd = true;
    auto sub = trick.OnTransitionEnded.Add([&] {
        ++ended;
        EXPECT_FALSE(trick.IsInTransition());
        EXPECT_EQ(trick.CurrentTransition(), nullptr);
        reboundBeforeEnd = batch[0]->CurrentCardTargetPosition()(*batch[0]) != glm::vec3(9, 9, 9);
    });
    engine().Step();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(reboundBeforeEnd) << "handlers run before the cards are re-bound";
    EXPECT_EQ(batch[0]->CurrentCardTargetPosition()(*batch[0]),
              trick.GetTargetCardPosition(*batch[0]));
    // A second step with nothing new in motion: the finished transition was cleared on the first
    // one and must not be announced again.
    engine().Step();
    EXPECT_EQ(ended, 1) << "once per finished transition";
}

// A snap into a turned, scaled container skips keeping the cards' world poses
// on the way in; the cards must end exactly as when those poses are kept.
TEST_F(ContainerTest, ASnapEndsExactlyWhereAMoveThatKeptTheWorldPosesEnds) {
    // Places the cards at once too, but does not say so to its container.
    class PlacingMove : public hearts::CardTransition {
    public:
        // Cancelling on start puts the cards at their final places without being a SnapTransition,
        // so the container takes its ordinary path and keeps the world poses on the way in.
        void Start() override { Cancel(); }
    };
    // Builds one source and one target under a tilted table with uneven scale (2, 0.5, 1). Called
    // twice, it gives two set-ups that differ only in their names. The turns and scales make a
    // lost or altered pose show up in position, rotation and scale alike.
    const auto rig = [this](const std::string& name) {
        auto& from = Make<hearts::Hand>(name + "From", {1, 2, 3});
        from.GetTransform().SetLocalEulerAngles({0, 40, 10});
        from.GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
        GameObject& table = GameObject::Create(name + "Table");
        table.GetTransform().SetLocalScale({2, 0.5f, 1});
        table.GetTransform().SetLocalEulerAngles({15, 0, 0});
        auto& to = Make<hearts::Trick>(name + "To", {0, 0, 3});
        to.GetTransform().SetParent(&table.GetTransform(), false);
        to.GetTransform().SetLocalEulerAngles({0, -70, 5});
        return std::pair<hearts::Hand*, hearts::Trick*>{&from, &to};
    };
    auto [fromA, toA] = rig("A");
    auto [fromB, toB] = rig("B");
    const std::vector<Card*> a = Take({"2D", "3D", "4D"});
    const std::vector<Card*> b = Take({"2S", "3S", "4S"});
    fromA->AddCards(nullptr, a, std::make_shared<PlacingMove>());
    fromB->AddCards(nullptr, b, std::make_shared<PlacingMove>());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Poses the old container never gave, as a glide would leave them.
        for (Card* card : {a[i], b[i]}) {
            // Each index gets its own pose: the third card, i = 2, sits at x = 0.2 and is turned
            // 40 degrees. Cards at the same index in both sets match, so the results can be
            // compared pair by pair.
            card->GetTransform().SetLocalPosition({0.1f * i, 0.3f, -0.2f});
            card->GetTransform().SetLocalEulerAngles({5, 20.0f * i, 0});
        }
    }
    // The two moves differ only in the kind of transition. The A cards, whose world poses were
    // kept, are the reference for the B cards.
    toA->AddCards(fromA, a, std::make_shared<PlacingMove>());
    toB->AddCards(fromB, b, std::make_shared<hearts::SnapTransition>());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const platform::Transform& kept = a[i]->GetTransform();
        const platform::Transform& snapped = b[i]->GetTransform();
        EXPECT_EQ(snapped.Parent(), &toB->GetTransform());
        // Compared exactly and not within a tolerance, so both paths must arrive at identical
        // values.
        EXPECT_EQ(snapped.LocalPosition(), kept.LocalPosition()) << i;
        EXPECT_EQ(snapped.LocalRotation(), kept.LocalRotation()) << i;
        EXPECT_EQ(snapped.LocalScale(), kept.LocalScale()) << i;
        EXPECT_EQ(snapped.LocalToWorldMatrix(), kept.LocalToWorldMatrix()) << i;
        // Guards the comparison itself: with a local scale of 1 the two paths would agree even if
        // world scale played no part.
        EXPECT_NE(kept.LocalScale(), glm::vec3(1.0f)) << "the world scale was kept";
    }
}

TEST_F(ContainerTest, ANewMoveIntoABusyContainerFirstPutsTheRunningOnesCardsInPlace) {
    auto& from = Make<CardContainer>("From", {-5, 0, 0});
    auto& to = Make<hearts::Trick>("To", {5, 0, 0});
    // The cards are snapped into From and the step clears that transition, so the moves below
    // start from a settled container. 4S stays behind for the second move.
    from.AddCards(nullptr, Take({"2S", "3S", "4S"}), std::make_shared<hearts::SnapTransition>());
    engine().Step();
    auto first = SlowMove();
    to.AddCards(&from, Take({"2S", "3S"}), first);
    engine().RunFrames(3);
    ASSERT_TRUE(to.IsInTransition());
    Card* early = Find("2S");
    ASSERT_TRUE(early->IsTransitioning());

    auto second = SlowMove();
    // To is still busy with the first move here. That move has to finish on the spot, with 2S at
    // the first of its final positions, before the new one takes over as current.
    to.AddCards(&from, Take({"4S"}), second);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_FALSE(early->IsTransitioning());
    EXPECT_EQ(early->GetTransform().LocalPosition(), first->FinalPositions()[0]);
    EXPECT_EQ(to.CurrentTransition(), second);
    EXPECT_TRUE(to.IsInTransition());
    EXPECT_EQ(second->Cards().size(), 1u) << "the new move carries only its own batch";
}

TEST_F(ContainerTest, CancellingAContainersMoveStopsFlipsAndKeepsTheMoveUntilTheNextStep) {
    auto& from = Make<CardContainer>("From");
    auto& hand = Make<hearts::Hand>("Hand", {0, 0, -4});
    from.AddCards(nullptr, Take({"JH", "QH"}), std::make_shared<hearts::SnapTransition>());
    // A one-second move with the flip animation switched on, so that after two frames the cards
    // are caught in mid-flip.
    hearts::SmoothTransitionSettings flip;
    flip.totalMovementTime = 1.0f;
    flip.useAnimation = true;
    flip.animationSpeed = 1.0f;
    auto move = std::make_shared<hearts::SmoothTransition>(flip, hearts::TransitionCurves{},
                                                           hearts::TransitionCurves{});
    hand.AddCards(&from, Take({"JH", "QH"}), move);
    engine().RunFrames(2);
    Card* jack = Find("JH");
    // Without a flip in progress the checks after the cancel would prove nothing, so the test
    // stops here if the jack is not animating.
    ASSERT_TRUE(jack->GetCardAnimation()->IsAnimating());

    // Cancelling finishes the move at once, but the container lets go of it only on the next step,
    // as with a snap. Between the two, IsInTransition is false while CurrentTransition still
    // returns the move, so the two must not be taken as the same question.
    hand.CancelTransition();
    EXPECT_TRUE(move->IsComplete());
    EXPECT_FALSE(hand.IsInTransition());
    EXPECT_EQ(hand.CurrentTransition(), move);
    EXPECT_FALSE(jack->GetCardAnimation()->IsAnimating());
    // A flip cut short must leave the card's ordinary mesh object active, or the card would be
    // missing from the table.
    EXPECT_TRUE(jack->MeshAtlasSetter()->GetGameObject().ActiveSelf());
    EXPECT_EQ(jack->GetTransform().LocalPosition(), glm::vec3(0.0f)) << "computer hands stack";
    EXPECT_EQ(hand.RunningRoutineCount(), 0u);
    engine().Step();
    EXPECT_EQ(hand.CurrentTransition(), nullptr);
}

// A hand not yet given a seat reports player -1. Passing through all three modes must neither
// shift the cards nor sort them: the ids keep the order in which they were added.
TEST_F(ContainerTest, AHandKeepsTheBasePlacementAndWaitsForItsSeat) {
    auto& hand = Make<hearts::Hand>("Hand");
    EXPECT_EQ(hand.PlayerID(), -1);
    hand.AddCards(nullptr, Take({"2C", "AS", "9H"}), std::make_shared<hearts::SnapTransition>());
    hand.SwitchToPass();
    hand.SwitchToPlay();
    hand.SwitchToIdle();
    for (Card* card : hand.Cards()) {
        EXPECT_EQ(card->GetTransform().LocalPosition(), glm::vec3(0.0f));
        EXPECT_EQ(hand.GetTargetCardColliderSize(*card), glm::vec3(1.0f));
    }
    EXPECT_EQ(Ids(hand.Cards()), (std::vector<std::string>{"2C", "AS", "9H"}));
}

TEST_F(ContainerTest, TrickRowsAreCentredAndStepAlongDepthAndHeight) {
    struct Case {
        const char* json;
        float width, depth, height;
    };
    // The first case leaves the fields out and so pins the defaults. The second writes zeros,
    // which must replace those defaults and not be read as unset.
    const Case cases[] = {
        {R"({"components": [{"type": "Trick"}]})", 0.35f, 0.01f, 0.65f},
        {R"({"components": [{"type": "Trick", "fields":
             {"widthSpacing": 0, "depthSpacing": 0.005, "heightSpacing": 0}}]})",
         0.0f, 0.005f, 0.0f},
    };
    for (const Case& c : cases) {
        auto& trick = FromTemplate<hearts::Trick>(c.json);
        // In the second case these same four cards still lie in the first trick; with a null
        // source they are taken from there.
        trick.AddCards(nullptr, Take({"5C", "6C", "7C", "8C"}), nullptr);
        // Width spacing is a multiple of the card's width, whereas depth and height spacing are
        // used as plain distances.
        const float w = Card::Width() * c.width;
        // Four cards are centred on zero, so card i stands at (i - 1.5) widths. The default first
        // card is at -1.5 x 0.5000625, about -0.75.
        const float xs[] = {-1.5f, -0.5f, 0.5f, 1.5f};
        for (int i = 0; i < 4; ++i) {
            Card& card = *trick.Cards()[i];
            const glm::vec3 p = trick.GetCardDefaultPosition(card);
            // Depth spacing steps along y and height spacing along z. With the defaults the fourth
            // card, i = 3, has y = 0.03 and z = 1.95.
            EXPECT_NEAR(p.x, xs[i] * w, 1e-5f) << i;
            EXPECT_NEAR(p.y, c.depth * i, 1e-6f) << i;
            EXPECT_NEAR(p.z, c.height * i, 1e-5f) << i;
            EXPECT_EQ(trick.GetTargetCardPosition(card), p);
            EXPECT_EQ(trick.GetTargetCardRotation(card), glm::quat(1, 0, 0, 0));
        }
        trick.AddCards(nullptr, Take({"9C"}), nullptr);
        // With five cards the first stands at -(5 - 1) / 2 = -2 widths, so adding a card changes
        // the target of those already there.
        EXPECT_NEAR(trick.GetTargetCardPosition(*Find("5C")).x, -2.0f * w, 1e-5f)
            << "the row re-centres as it grows";
    }
    // Pins the card width through the default step: 0.5000625 / 0.35 = 1.42875. The checks above
    // scale with the width and would not notice a change to it.
    EXPECT_FLOAT_EQ(Card::Width() * 0.35f, 0.5000625f);
}

TEST_F(ContainerTest, EveryAdditionShufflesTheWholeDeckAfresh) {
    auto& deck = Make<hearts::Deck>("Deck");
    deck.AddCards(nullptr, cards_, std::make_shared<hearts::SnapTransition>());
    const std::vector<std::string> first = Ids(deck.Cards());
    // A set drops repeats, so 52 entries mean the shuffle neither lost nor doubled a card.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 52u);
    EXPECT_NE(first, Ids(cards_));

    platform::LogCapture log;
    // The deck already holds this card, so it is skipped, yet the call still shuffles. Code that
    // remembers positions in the deck cannot rely on them across an AddCards that adds nothing.
    deck.AddCards(nullptr, {deck.Cards().front()}, std::make_shared<hearts::SnapTransition>());
    EXPECT_TRUE(log.ContainsText("that is already in container Deck"));
    const std::vector<std::string> second = Ids(deck.Cards());
    EXPECT_EQ(second.size(), 52u);
    EXPECT_NE(second, first) << "re-shuffled even though nothing was added";

    // SortCards is called directly, so no card moves. Both calls get the same input, which leaves
    // the seed as the source of the difference.
    std::vector<Card*> input = cards_;
    EXPECT_NE(Ids(deck.SortCards(input)), Ids(deck.SortCards(input)))
        << "each shuffle has its own seed";
}

// The shuffle as the deck first drew it: a GUID from the global generator
// seeds a generator of its own, each card takes a key from it and a stable
// sort on the keys gives the order. Hands dealt from a seeded run depend on
// every word of it.
std::vector<Card*> ShuffledAsDrawnFirst(const std::vector<Card*>& cards) {
    // Draws from the global generator, so every call moves that generator on. The test below
    // depends on this to compare its state afterwards.
    const platform::Guid id = platform::Guid::NewGuid(platform::Random::Global());
    platform::Rng rng(static_cast<std::uint32_t>(id.HashCode()));
    std::vector<std::pair<int, Card*>> keyed;
    for (Card* card : cards) {
        keyed.emplace_back(rng.Range(0, std::numeric_limits<int>::max()), card);
    }
    // Only the keys are compared. Letting the pointers break ties would make the order depend on
    // memory addresses, whereas the stable sort leaves equal keys in input order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Card*> shuffled;
    for (const auto& entry : keyed) {
        shuffled.push_back(entry.second);
    }
    return shuffled;
}

TEST_F(ContainerTest, TheDeckShufflesExactlyAsASeededGeneratorDraws) {
    auto& deck = Make<hearts::Deck>("Deck");
    // Past one and two rounds of the generator's 624 words, with the cards
    // repeated so that equal cards show whether ties keep their order.
    std::vector<Card*> many;
    for (int copy = 0; copy < 14; ++copy) {
        // Fourteen copies of 52 cards make a list of 728.
        many.insert(many.end(), cards_.begin(), cards_.end());
    }
    const std::vector<std::vector<Card*>> lists = {
        {},
        {cards_.front()},
        cards_,
        std::vector<Card*>(cards_.begin(), cards_.begin() + 13),
        many};
    for (std::uint32_t seed : {1u, 42u, 2026u}) {
        for (const auto& list : lists) {
            // The reference shuffle runs twice from the seed, which gives the expected order and
            // the one that should follow it. The seed is then set again, the deck shuffles once
            // and the reference once more. That last result matches expectedNext only if the deck
            // left the global generator where the reference did.
            platform::Random::InitState(seed);
            const auto expected = ShuffledAsDrawnFirst(list);
            const auto expectedNext = ShuffledAsDrawnFirst(list);
            platform::Random::InitState(seed);
            const auto shuffled = deck.SortCards(list);
            EXPECT_EQ(shuffled, expected) << "seed " << seed << ", " << list.size();
            EXPECT_EQ(ShuffledAsDrawnFirst(list), expectedNext)
                << "the global generator moves on alike";
        }
    }
}

TEST_F(ContainerTest, TheDeckPictureFollowsTheDeckOnTheNextFrame) {
    // The deck's picture is a child object reached through a reference: the $ref in the field
    // names the id given to the child.
    auto& deck = FromTemplate<hearts::Deck>(R"({"name": "Deck",
        "components": [{"type": "Deck", "fields": {"deckImage": {"$ref": "picture"}}}],
        "children": [{"name": "DeckImage", "id": "picture"}]})");
    GameObject* picture = deck.DeckImage();
    ASSERT_NE(picture, nullptr);
    auto& hand = Make<hearts::Hand>("Hand");
    deck.AddCards(nullptr, cards_, std::make_shared<hearts::SnapTransition>());
    engine().Step();
    EXPECT_TRUE(picture->ActiveSelf());

    // The cards are copied into a new vector first, because the move empties the list that
    // deck.Cards() returns.
    hand.AddCards(&deck, std::vector<Card*>(deck.Cards()),
                  std::make_shared<hearts::SnapTransition>());
    // The deck is already empty here, but the picture changes on a frame and not inside AddCards,
    // so it is still showing until the step below.
    EXPECT_TRUE(picture->ActiveSelf());
    engine().Step();
    EXPECT_FALSE(picture->ActiveSelf()) << "gone the frame after the deal";

    deck.AddCards(nullptr, std::vector<Card*>(hand.Cards()),
                  std::make_shared<hearts::SnapTransition>());
    engine().Step();
    EXPECT_TRUE(picture->ActiveSelf()) << "back after the reset";
}

TEST_F(ContainerTest, CardsLeftInTheDeckAreShownPlainWhenAnotherContainerTakesOne) {
    auto& deck = Make<hearts::Deck>("Deck");
    deck.AddCards(nullptr, cards_, std::make_shared<hearts::SnapTransition>());
    // All 52 cards are given looks that must not survive, so each one left behind has something to
    // be reset.
    for (Card* card : deck.Cards()) {
        card->SetColourGold();
        card->SetDarkened(true);
    }
    auto& hand = Make<hearts::Hand>("Hand");
    // Picked before the move, since the front of the deck is a different card afterwards.
    Card* taken = deck.Cards().front();
    hand.AddCard(&deck, taken, std::make_shared<hearts::SnapTransition>());
    for (Card* card : deck.Cards()) {
        EXPECT_EQ(card->MeshAtlasSetter()->NormalMaterial()->Name(), "CardNormal")
            << card->CardID();
        // The loop does not work out each card's suit; either suit material will do, as long as
        // the gold one is gone.
        const std::string suit = card->CurrentMaterial()->Name();
        EXPECT_TRUE(suit == "CardRed" || suit == "CardBlack") << card->CardID();
        EXPECT_EQ(card->MeshAtlasSetter()->CurrentBack(), hearts::CardAtlasSetter::Back::Normal);
    }
    EXPECT_EQ(taken->MeshAtlasSetter()->NormalMaterial()->Name(), "CardNormalDarkened")
        << "the card that left keeps its looks";
}

// A fan with easily traced numbers. The curve falls from 0 at input 0 to -1 at input 1, and is
// scaled by the height spacing of 0.8; the rotation limit is in degrees.
constexpr const char* kFan = R"({"name": "Fan", "components": [{"type": "GoldenHandContainer",
    "fields": {"widthSpacing": 0.5, "depthSpacing": 0.01, "heightSpacing": 0.8,
               "heightCurve": [[0, 0], [1, -1]], "maxRotation": 18,
               "sortingValues": "Cards/Sorting"}}]})";

TEST_F(ContainerTest, TheGoldenHandFansThirteenCardsAndCentresASingleOne) {
    auto& fan = FromTemplate<hearts::GoldenHandContainer>(kFan);
    std::vector<Card*> hand(cards_.begin() + 13, cards_.begin() + 26);  // the diamonds
    fan.AddCards(nullptr, hand, nullptr);
    ASSERT_EQ(fan.Cards().size(), 13u);
    // Read from the fan and not from the list passed in, because the fan sorts the cards it
    // receives.
    Card* first = fan.Cards().front();
    Card* last = fan.Cards().back();
    // The end cards stand 6.5 spacings from the centre, 3.25 units, and not the 6 that a trick row
    // of thirteen would give. The middle card, index 6, is still at zero.
    EXPECT_NEAR(fan.GetTargetCardPosition(*first).x, -6.5f * 0.5f, 1e-5f);
    EXPECT_NEAR(fan.GetTargetCardPosition(*last).x, 6.5f * 0.5f, 1e-5f);
    EXPECT_NEAR(fan.GetTargetCardPosition(*first).z, -0.8f, 1e-5f) << "heightCurve(1) x 0.8";
    EXPECT_NEAR(fan.GetTargetCardPosition(*last).z, -0.8f, 1e-5f);
    EXPECT_NEAR(fan.GetTargetCardPosition(*last).y, 0.01f * 12, 1e-6f);
    EXPECT_NEAR(fan.GetTargetCardPosition(*fan.Cards()[6]).x, 0.0f, 1e-5f);
    EXPECT_NEAR(fan.GetTargetCardPosition(*fan.Cards()[6]).z, 0.0f, 1e-5f);
    // Rotations are compared by the angle between them, which allows for rounding. The ends turn
    // by the full 18 degrees in opposite directions.
    EXPECT_LT(platform::Angle(fan.GetTargetCardRotation(*first), platform::Euler(0, -18, 0)),
              0.01f);
    EXPECT_LT(platform::Angle(fan.GetTargetCardRotation(*last), platform::Euler(0, 18, 0)), 0.01f);
    EXPECT_EQ(fan.GetTargetCardColliderSize(*first), glm::vec3(1.0f));

    auto& lone = FromTemplate<hearts::GoldenHandContainer>(kFan);
    // A lone card has no neighbours to spread against, so it must get exactly the origin and no
    // rotation; a NaN from a zero-width spread would fail these equality checks.
    lone.AddCards(nullptr, {Find("AS")}, nullptr);
    EXPECT_EQ(lone.GetTargetCardPosition(*Find("AS")), glm::vec3(0.0f))
        << "a single card sits at the centre, with no division by zero";
    EXPECT_EQ(lone.GetTargetCardRotation(*Find("AS")), glm::quat(1, 0, 0, 0));
}

TEST_F(ContainerTest, TheGoldenHandSortsDescendingUntilToldToTurnGold) {
    auto& fan = FromTemplate<hearts::GoldenHandContainer>(kFan);
    const auto cards = Take({"2C", "AH", "3S", "KH"});
    // Hearts come above spades and spades above clubs, with the higher rank first inside a suit.
    // Calling SortCards directly tests the order without moving the cards.
    EXPECT_EQ(Ids(fan.SortCards(cards)), (std::vector<std::string>{"AH", "KH", "3S", "2C"}));
    // The gold mode gives the exact reverse for the same input. The mode persists until it is
    // changed, which is why the normal one is restored before the cards are added.
    fan.PrepareToChangeHandToGold();
    EXPECT_EQ(Ids(fan.SortCards(cards)), (std::vector<std::string>{"2C", "3S", "KH", "AH"}));
    fan.PrepareToReceiveNormalHand();
    // Here the order is reached through AddCards, which shows that the container applies the same
    // sort to cards it really takes in.
    fan.AddCards(nullptr, cards, nullptr);
    EXPECT_EQ(Ids(fan.Cards()), (std::vector<std::string>{"AH", "KH", "3S", "2C"}));
}

}  // namespace
