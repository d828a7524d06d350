#pragma once
// The authored power-up records and the Golden Hand record with its draw.
#include <string>
#include <vector>

#include "backend/playfab_data.h"
#include "meta/player_records.h"

namespace hearts {

// Authored record of a power-up and its consumable item.
struct PowerupData {
    std::string PowerupID;
    std::string PlayfabItemID;
};

struct TypeProbabilityData {
    int MinimumApplicableLevel = 0;
    std::vector<double> Probabilities;
};

struct CardProbabilityData {
    std::string CardID;
    std::vector<std::string> Probabilities;
};

// Title data "GoldenHand": the chance of each hand type by player level and
// each card's place in each type.
class GoldenHandData : public PlayFabData {
public:
    static constexpr int StartingRow = 1;
    static constexpr int StartingColumn = 1;
    static constexpr int MinLevelRow = 1;
    static constexpr int CardIDRow = 0;
    static constexpr int HandSize = 13;
    static constexpr const char* AutoIncludeCardID = "YES";

    void Serialize(platform::json::Archive& ar) override {
        ar("typeProbabilityTSV", typeProbabilityTSV_);
        ar("cardProbabilityTSV", cardProbabilityTSV_);
    }
    void Initialize(bool newData) override;

    // Throws when no row applies to the level.
    const TypeProbabilityData& GetTypeProbabilityDataByPlayerLevel(int playerLevel) const;
    // The human's Golden Hand for the player's level; marks the running game
    // with the hand type. Throws when the data cannot give 13 cards.
    virtual std::vector<std::string> GetNewGoldenHandIDs();
    // The two halves of the draw: a hand type for the level, then its cards.
    int ChooseHandType(int playerLevel) const;
    std::vector<std::string> DrawCards(int handType) const;

    const std::vector<TypeProbabilityData>& TypeProbabilities() const { return typeProbabilities_; }
    const std::vector<CardProbabilityData>& CardProbabilities() const { return cardProbabilities_; }
    void SetTables(std::string typeTSV, std::string cardTSV) {
        typeProbabilityTSV_ = std::move(typeTSV);
        cardProbabilityTSV_ = std::move(cardTSV);
    }

private:
    std::string typeProbabilityTSV_;
    std::string cardProbabilityTSV_;
    std::vector<TypeProbabilityData> typeProbabilities_;
    std::vector<CardProbabilityData> cardProbabilities_;
};

}  // namespace hearts
