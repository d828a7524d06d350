#include "ai/knowledge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ai/reasoning_system.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/hearts_rules.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "tests/support/engine_fixture.h"

namespace hearts {
namespace {

using platform::Resources;

// The running game reduced to what the knowledge updates read: the deck,
// the rules, the current trick's lead and the first-trick flag.
class KnowledgeTable : public AIGameView {
public:
    const HeartsRules& Rules() const override { return *rules; }
    int PlayerCount() const override { return 4; }
    std::vector<Card*> DeckCards() const override { return deck; }
    Card* CardByID(const std::string& id) const override {
        const auto it = byID.find(id);
        return it == byID.end() ? nullptr : it->second;
    }
    Card* LeadCard() const override { return lead; }
    bool IsFirstTrick() const override { return firstTrick; }
    bool IsHeartsBroken() const override { return false; }
    bool IsShootTheMoonPossible() const override { return true; }
    std::vector<int> PlayerTotalPoints() const override { return {0, 0, 0, 0}; }
    int CardsPerPlayer() const override { return 13; }
    std::vector<Card*> HandCards(int) const override { return {}; }
    std::vector<Card*> PlayedCards(int) const override { return {}; }
    std::vector<Card*> WonCards(int) const override { return {}; }

    const HeartsRules* rules = nullptr;
    std::vector<Card*> deck;
    std::map<std::string, Card*> byID;
    Card* lead = nullptr;
    bool firstTrick = false;
};

// Four seats' models over the authored deck, dealt 13 cards each in deck
// order: seat 0 gets 2C..AC, seat 1 the diamonds, seat 2 the hearts, seat 3
// the spades, unless a test deals otherwise.
class KnowledgeTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        rulesAsset_ = Resources::Load<HeartsRulesScriptableObject>("Databases/Rules/HeartsRules");
        ASSERT_TRUE(rulesAsset_);
        table_.rules = rulesAsset_->HeartsRules().get();
        for (const auto& data : table_.rules->DeckData()->Cards()) {
            Card& card = platform::GameObject::Create(data->ID()).AddComponent<Card>();
            card.Initialize(data);
            table_.deck.push_back(&card);
            table_.byID[data->ID()] = &card;
        }
        for (int seat = 0; seat < 4; ++seat) {
            owned_.push_back(std::make_unique<KnowledgeRepresentationModel>(seat, 4));
            models_.push_back(owned_.back().get());
        }
    }

    void DealBySuit() {
        SeatCardIDs hands;
        for (std::size_t i = 0; i < table_.deck.size(); ++i) {
            hands[static_cast<int>(i / 13)].push_back(table_.deck[i]->CardID());
        }
        KnowledgeUpdater::CardsDealt(models_, table_, hands);
    }

    void Play(int seat, const std::string& id, const std::string& lead, bool brokeHearts = false) {
        table_.lead = table_.CardByID(lead);
        KnowledgeUpdater::CardPlayed(models_, table_, seat, id, brokeHearts);
    }

    Card* C(const std::string& id) const { return table_.CardByID(id); }
    const SuitData* Suit(const std::string& id) const { return table_.rules->GetSuit(id); }
    KnowledgeRepresentationModel& Model(int seat) {
        return *models_[static_cast<std::size_t>(seat)];
    }

    std::string PossibleSuits(int model, int seat) {
        std::string suits;
        for (const SuitData* suit : Model(model).GetSuitsForPlayer(seat)) {
            suits += suit->ID();
        }
        return suits;
    }

    std::shared_ptr<const HeartsRulesScriptableObject> rulesAsset_;
    KnowledgeTable table_;
    std::vector<std::unique_ptr<KnowledgeRepresentationModel>> owned_;
    std::vector<KnowledgeRepresentationModel*> models_;
};

TEST_F(KnowledgeTest, AfterTheDealASeatIsSureOfItsHandAndSplitsTheRestOverTheOthers) {
    DealBySuit();
    const KnowledgeRepresentationModel& seat2 = Model(2);
    EXPECT_EQ(seat2.GetNumberOfCards(2), 13);
    EXPECT_EQ(seat2.GetNumberOfCards(0), 39);
    for (const std::string own : {"2H", "QH", "AH"}) {
        EXPECT_EQ(seat2.GetPercentagePlayerHasCard(2, *C(own)), 1.0f);
        EXPECT_EQ(seat2.GetPercentagePlayerHasCard(0, *C(own)), 0.0f);
    }
    for (const std::string other : {"2C", "KD", "QS"}) {
        for (int seat : {0, 1, 3}) {
            EXPECT_FLOAT_EQ(seat2.GetPercentagePlayerHasCard(seat, *C(other)), 1.0f / 3.0f);
        }
        EXPECT_EQ(seat2.GetPercentagePlayerHasCard(2, *C(other)), 0.0f);
    }
    // Every model was saved before the reset, so one undo returns to nothing.
    EXPECT_EQ(seat2.HistorySize(), 1u);
    Model(2).UndoHandKnowledge();
    EXPECT_EQ(Model(2).GetNumberOfCards(2), 0);
}

TEST_F(KnowledgeTest, OnlyTheTwoSeatsOfAPassLearnWhereTheCardsWent) {
    DealBySuit();
    KnowledgeUpdater::CardsPassed(models_, table_,
                                  {{0, 1, {"2C", "3C", "4C"}}, {2, 3, {"AH", "KH", "QH"}}});
    for (int witness : {0, 1}) {
        EXPECT_EQ(Model(witness).GetPercentagePlayerHasCard(1, *C("3C")), 1.0f) << witness;
        EXPECT_EQ(Model(witness).GetPercentagePlayerHasCard(0, *C("3C")), 0.0f) << witness;
    }
    EXPECT_EQ(Model(0).GetNumberOfCards(0), 10) << "the passed cards left its own hand";
    for (int seat : {0, 1, 3}) {
        EXPECT_FLOAT_EQ(Model(2).GetPercentagePlayerHasCard(seat, *C("3C")), 1.0f / 3.0f);
    }
    for (int seat : {0, 1, 2}) {
        EXPECT_FLOAT_EQ(Model(3).GetPercentagePlayerHasCard(seat, *C("2C")), 1.0f / 3.0f);
    }
    // A passed card the receiver alone holds makes it sure to hold that suit.
    EXPECT_TRUE(Model(2).IsGuarenteedToHaveSuit(3, Suit("H")));
    EXPECT_FALSE(Model(0).IsGuarenteedToHaveSuit(3, Suit("H")));
}

TEST_F(KnowledgeTest, NotFollowingSuitMakesTheSeatVoidInEveryModel) {
    DealBySuit();
    // Seat 1 is sure to hold a club in seat 0's eyes until it shows a void.
    KnowledgeUpdater::CardsPassed(models_, table_, {{0, 1, {"2C"}}});
    EXPECT_TRUE(Model(0).IsGuarenteedToHaveSuit(1, Suit("C")));
    Play(0, "5C", "5C");
    Play(1, "9D", "5C");
    for (int model = 0; model < 4; ++model) {
        EXPECT_EQ(PossibleSuits(model, 1).find('C'), std::string::npos) << model;
        EXPECT_FALSE(Model(model).IsGuarenteedToHaveSuit(1, Suit("C"))) << model;
        EXPECT_EQ(Model(model).GetPercentagePlayerHasCard(1, *C("AC")), 0.0f) << model;
        EXPECT_EQ(Model(model).GetPercentagePlayerHasCard(1, *C("9D")), 0.0f);
        EXPECT_EQ(Model(model).GetPercentagePlayerHasCard(0, *C("5C")), 0.0f);
    }
    // Following suit proves nothing more.
    Play(2, "6C", "5C");
    EXPECT_EQ(PossibleSuits(3, 2), "CDH");
}

TEST_F(KnowledgeTest, PointsOnTheFirstTrickLeaveOnlyPointCardsPossible) {
    DealBySuit();
    table_.firstTrick = true;
    Play(0, "2C", "2C");
    Play(1, "5H", "2C");
    for (int model = 0; model < 4; ++model) {
        for (Card* card : Model(model).GetCardsForPlayer(1)) {
            EXPECT_GT(table_.rules->GetPointsForCard(*card->GetCardData()), 0)
                << model << " " << card->CardID();
        }
    }
    EXPECT_EQ(Model(0).GetNumberOfCards(1), 13) << "the other twelve hearts and the queen";
}

TEST_F(KnowledgeTest, LeadingAnUnbrokenHeartLeavesOnlyHearts) {
    DealBySuit();
    Play(2, "3H", "3H", /*brokeHearts=*/true);
    EXPECT_EQ(PossibleSuits(0, 2), "H");
    EXPECT_EQ(Model(1).GetNumberOfCards(2), 12);
    // The same lead after hearts were broken removes only the card itself.
    Play(2, "4H", "3H");
    Play(0, "9H", "9H");
    EXPECT_EQ(PossibleSuits(3, 0), "CDH");
    EXPECT_EQ(Model(3).GetPercentagePlayerHasCard(0, *C("9H")), 0.0f);
}

TEST_F(KnowledgeTest, UndoingAPlayRestoresTheCardWhereverItWasPossible) {
    DealBySuit();
    Play(0, "5C", "5C");
    Play(1, "9D", "5C");
    for (KnowledgeRepresentationModel* model : models_) {
        model->UndoHandKnowledge();
    }
    for (int model = 0; model < 4; ++model) {
        const float expected = model == 1 ? 1.0f : 1.0f / 3.0f;
        EXPECT_FLOAT_EQ(Model(model).GetPercentagePlayerHasCard(1, *C("9D")), expected) << model;
    }
    // Seat 1 was void in clubs only after the undone play.
    EXPECT_EQ(PossibleSuits(2, 1), "CDS");
    EXPECT_EQ(PossibleSuits(3, 1), "CDH");
    EXPECT_EQ(Model(0).GetPercentagePlayerHasCard(0, *C("5C")), 0.0f) << "the earlier play stays";
    EXPECT_EQ(Model(0).GetCardsForPlayer(1).size(), Model(0).GetHand(1)->Entries().size());
}

TEST_F(KnowledgeTest, UndoSteppingBackOverANewDealRestoresTheRoundBefore) {
    DealBySuit();
    Play(0, "5C", "5C");
    // The next round deals the cards in another order, seat by seat dealt
    // round the table, so the records come in another order too.
    SeatCardIDs hands;
    for (std::size_t i = 0; i < table_.deck.size(); ++i) {
        hands[static_cast<int>(i % 4)].push_back(table_.deck[table_.deck.size() - 1 - i]->CardID());
    }
    KnowledgeUpdater::CardsDealt(models_, table_, hands);
    Play(1, "KS", "KS");
    const std::string secondRoundCard = hands[2].front();
    EXPECT_EQ(Model(2).GetPercentagePlayerHasCard(2, *C(secondRoundCard)), 1.0f);

    for (int step = 0; step < 2; ++step) {
        for (KnowledgeRepresentationModel* model : models_) {
            model->UndoHandKnowledge();
        }
    }
    // Back after the first round's play: its deal, by suit, and 5C gone.
    EXPECT_EQ(Model(0).GetPercentagePlayerHasCard(0, *C("5C")), 0.0f);
    EXPECT_EQ(Model(0).GetNumberOfCards(0), 12);
    EXPECT_FLOAT_EQ(Model(0).GetPercentagePlayerHasCard(1, *C("KS")), 1.0f / 3.0f);
    EXPECT_EQ(Model(1).GetPercentagePlayerHasCard(1, *C("KD")), 1.0f);
    // The first round plays on from there, as before the second deal.
    Play(1, "9D", "6C");
    EXPECT_EQ(PossibleSuits(2, 1), "DS");
    for (KnowledgeRepresentationModel* model : models_) {
        model->UndoHandKnowledge();
        model->UndoHandKnowledge();
    }
    EXPECT_EQ(Model(0).GetNumberOfCards(0), 13) << "back to the first deal";
    EXPECT_EQ(Model(3).GetPercentagePlayerHasCard(3, *C("AS")), 1.0f);
}

// Everything a model holds: each seat's possible hand and suits (as sets:
// an undo rebuilds the hands in record order), then every card record, in
// its order, with its seats in theirs.
std::string Dump(const KnowledgeRepresentationModel& model) {
    std::ostringstream out;
    for (int seat = 0; seat < model.PlayerCount(); ++seat) {
        std::set<std::string> cards;
        for (const auto& entry : model.GetHand(seat)->Entries()) {
            cards.insert(entry.first);
        }
        std::set<std::string> suits;
        for (const SuitData* suit : model.GetSuitsForPlayer(seat)) {
            suits.insert(suit->ID());
        }
        out << seat << ":";
        for (const std::string& id : cards) {
            out << " " << id;
        }
        out << " /";
        for (const std::string& id : suits) {
            out << " " << id;
        }
        out << "\n";
    }
    const auto& records = model.GetCardKnowledge();
    for (std::size_t i = 0; i < records.Size(); ++i) {
        out << records.IDAt(i) << "=";
        for (int seat : records.CardAt(i).Players()) {
            out << seat;
        }
        out << " ";
    }
    return out.str();
}

// Each undo, one by one, gives back exactly what each model held before the
// event it steps over, across a pass, a void, a forced discard and lead,
// plays of cards known and unknown, and a second deal.
TEST_F(KnowledgeTest, EachUndoGivesBackExactlyTheStateBeforeItsEvent) {
    std::vector<std::vector<std::string>> before;
    auto step = [&](auto&& event) {
        std::vector<std::string> dumps;
        for (KnowledgeRepresentationModel* model : models_) {
            dumps.push_back(Dump(*model));
        }
        before.push_back(std::move(dumps));
        event();
    };
    step([&] { DealBySuit(); });
    step([&] {
        KnowledgeUpdater::CardsPassed(models_, table_,
                                      {{0, 1, {"2C", "3C", "4C"}}, {2, 3, {"2H", "QH", "AH"}}});
    });
    step([&] { Play(1, "2C", "2C"); });
    step([&] { Play(2, "9D", "2C"); });  // void in clubs
    step([&] { Play(3, "2H", "2C"); });
    table_.firstTrick = true;
    step([&] { Play(0, "KH", "5C"); });  // points on the first trick
    table_.firstTrick = false;
    step([&] { Play(3, "3H", "3H", /*brokeHearts=*/true); });  // hearts led unbroken
    SeatCardIDs reversed;
    for (std::size_t i = 0; i < table_.deck.size(); ++i) {
        reversed[static_cast<int>(i % 4)].push_back(
            table_.deck[table_.deck.size() - 1 - i]->CardID());
    }
    step([&] { KnowledgeUpdater::CardsDealt(models_, table_, reversed); });
    step([&] { Play(2, "AS", "AS"); });

    for (std::size_t event = before.size(); event-- > 0;) {
        for (KnowledgeRepresentationModel* model : models_) {
            model->UndoHandKnowledge();
        }
        for (std::size_t seat = 0; seat < models_.size(); ++seat) {
            EXPECT_EQ(Dump(*models_[seat]), before[event][seat])
                << "model " << seat << ", undoing event " << event;
        }
    }
    EXPECT_EQ(Model(0).HistorySize(), 0u);
}

TEST_F(KnowledgeTest, HandAndCardRecordsStayInStep) {
    KnowledgeRepresentationModel model(0, 4);
    platform::LogCapture log;
    EXPECT_TRUE(model.AddCard(1, "QS", C("QS")));
    EXPECT_FALSE(model.AddCard(1, "QS", C("QS")));
    EXPECT_TRUE(log.ContainsText("kr player hand already contains card id: QS"));
    model.AddCard(2, "QS", C("QS"));
    model.AddCard(2, "3S", C("3S"));
    EXPECT_FLOAT_EQ(model.GetPercentagePlayerHasCard(2, *C("QS")), 0.5f);

    model.SetCardToPlayer(3, "QS", C("QS"));
    EXPECT_EQ(model.GetNumberOfCards(1), 0);
    EXPECT_EQ(model.GetNumberOfSuits(1), 0);
    EXPECT_EQ(model.GetPercentagePlayerHasCard(3, *C("QS")), 1.0f);

    model.RemoveSuit(2, Suit("S"));
    EXPECT_EQ(model.GetNumberOfCards(2), 0);
    EXPECT_EQ(model.GetCardKnowledge().Find("3S")->Players().size(), 0u);
    model.RemoveCardFromAllPlayers("QS");
    EXPECT_NE(model.GetCardKnowledge().Find("QS"), nullptr) << "the record stays, empty";
    EXPECT_EQ(model.GetPercentagePlayerHasCard(3, *C("QS")), 0.0f);
    model.UndoHandKnowledge();  // nothing saved: nothing happens
    EXPECT_EQ(model.GetNumberOfCards(3), 0);
}

// The simulation asks the model once per seat and suit and keeps the answer:
// the kept answers must be the model's for every seat and suit, asked in any
// order, seats outside the bits it keeps and an unknown suit included.
TEST_F(KnowledgeTest, TheSimulationsKeptSureSuitsAnswerAsTheModel) {
    DealBySuit();
    // Seat 0's model: its own clubs and the club it passed seat 1 are sure,
    // the rest of the deck is split over seats 1 to 3.
    KnowledgeUpdater::CardsPassed(models_, table_, {{0, 1, {"2C"}}, {2, 3, {"AH"}}});
    const KnowledgeRepresentationModel& model = Model(0);
    AISimulationSystem::SureSuits sure(model);
    const std::vector<const SuitData*> suits = {Suit("C"), Suit("D"), Suit("H"), Suit("S"),
                                                nullptr};
    int sureCount = 0;
    for (int round = 0; round < 2; ++round) {
        for (const int seat : {3, 1, -1, 0, 2, 63, 64, 70}) {
            for (std::size_t i = 0; i < suits.size(); ++i) {
                // The second round asks the suits the other way round.
                const SuitData* suit = suits[round == 0 ? i : suits.size() - 1 - i];
                const bool expected = model.IsGuarenteedToHaveSuit(seat, suit);
                EXPECT_EQ(sure.IsGuarenteedToHaveSuit(seat, suit), expected)
                    << "round " << round << " seat " << seat << " suit " << i;
                sureCount += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(sureCount, 0) << "the deal leaves some seat sure of a suit";
    EXPECT_TRUE(sure.IsGuarenteedToHaveSuit(1, Suit("C")));
    EXPECT_FALSE(sure.IsGuarenteedToHaveSuit(1, Suit("H")));
}

TEST_F(KnowledgeTest, APlayLeavesEveryModelWhereverItsRecordOfTheCardSits) {
    DealBySuit();
    // Model 3 made its records in the opposite order, so its places differ
    // from those the others share.
    Model(3).ResetKnowledge(4);
    for (auto it = table_.deck.rbegin(); it != table_.deck.rend(); ++it) {
        const std::string& id = (*it)->CardID();
        const auto seats = static_cast<std::uint8_t>(id.back() == 'S' ? 0b1000 : 0b0111);
        Model(3).AddCardForPlayers(seats, id, *it);
    }
    Play(0, "5C", "5C");
    Play(1, "7D", "5C");
    for (int model = 0; model < 4; ++model) {
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(Model(model).GetPercentagePlayerHasCard(seat, *C("5C")), 0.0f) << model;
            EXPECT_EQ(Model(model).GetPercentagePlayerHasCard(seat, *C("7D")), 0.0f) << model;
        }
    }
    EXPECT_EQ(Model(3).GetNumberOfCards(3), 13);
    EXPECT_EQ(Model(3).GetNumberOfCards(0), 37);
}

}  // namespace
}  // namespace hearts
