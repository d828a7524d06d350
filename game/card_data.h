#pragma once
// Authored card data: ranks, suits, the 52 cards and the deck. Each rank, suit
// and card is one shared asset (loaded once by resource path), so equality of
// ranks, suits and cards is identity of the assets, never a comparison of ids.
//
// Assets (data/Cards/...):
//   Ranks/<id>: {"id": "Q", "name": "Queen", "uvData": {UVData}}
//   Suits/<id>: {"id": "S", "name": "Spades", "uvDataSmall": {..}, "uvDataLarge": {..}}
//   Cards/<id>: {"rank": "Cards/Ranks/Q", "suit": "Cards/Suits/S", "id": "", "name": ""}
//   Deck:       {"cards": ["Cards/Cards/2C", ...]}
//   Sorting:    {"suitData": ["Cards/Suits/C", ...], "rankData": ["Cards/Ranks/2", ...]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/json.h"

namespace hearts {

// One rectangle of the card atlas.
struct UVData {
    float offsetScaleX = 1.0f;
    float offsetScaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    float OffsetScaleX() const { return offsetScaleX; }
    float OffsetScaleY() const { return offsetScaleY; }
    float OffsetX() const { return offsetX; }
    float OffsetY() const { return offsetY; }

    void Serialize(platform::json::Archive& ar) {
        ar("offsetScaleX", offsetScaleX);
        ar("offsetScaleY", offsetScaleY);
        ar("offsetX", offsetX);
        ar("offsetY", offsetY);
    }
};

class RankData {
public:
    static std::shared_ptr<RankData> LoadAsset(const platform::json::Json& data,
                                               std::string_view path);

    const std::string& ID() const { return id_; }
    const std::string& Name() const { return name_; }
    const hearts::UVData& UVData() const { return uvData_; }

    RankData() = default;
    RankData(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}

private:
    std::string id_;
    std::string name_;
    hearts::UVData uvData_;
};

class SuitData {
public:
    static std::shared_ptr<SuitData> LoadAsset(const platform::json::Json& data,
                                               std::string_view path);

    const std::string& ID() const { return id_; }
    const std::string& Name() const { return name_; }
    const UVData& UVDataSmall() const { return uvDataSmall_; }
    const UVData& UVDataLarge() const { return uvDataLarge_; }

    SuitData() = default;
    SuitData(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}

private:
    std::string id_;
    std::string name_;
    UVData uvDataSmall_;
    UVData uvDataLarge_;
};

class CardData {
public:
    // Atlas rectangles of the face and the two backs.
    static constexpr float CardFrontOffsetScaleX = 0.266f;
    static constexpr float CardFrontOffsetScaleY = 0.524f;
    static constexpr float CardFrontOffsetX = 1.276f;
    static constexpr float CardFrontOffsetY = 1.06f;
    static constexpr float CardBackOffsetScaleX = 0.266f;
    static constexpr float CardBackOffsetScaleY = 0.524f;
    static constexpr float CardBackOffsetX = 1.5f;
    static constexpr float CardBackOffsetY = 1.075f;
    static constexpr float CardBackGoldOffsetScaleX = 0.266f;
    static constexpr float CardBackGoldOffsetScaleY = 0.524f;
    static constexpr float CardBackGoldOffsetX = 1.736f;
    static constexpr float CardBackGoldOffsetY = 1.075f;

    static std::shared_ptr<CardData> LoadAsset(const platform::json::Json& data,
                                               std::string_view path);

    CardData() = default;
    CardData(std::shared_ptr<const RankData> rank, std::shared_ptr<const SuitData> suit)
        : rank_(std::move(rank)), suit_(std::move(suit)) {}

    // Rank id then suit id ("QS"); built on first use when not authored.
    // Inline: the AI's card tests ask it thousands of times a game.
    const std::string& ID() const { return id_.empty() ? BuildID() : id_; }
    // Rank name, " of ", suit name; built on first use when not authored.
    const std::string& Name() const;
    const RankData* Rank() const { return rank_.get(); }
    const SuitData* Suit() const { return suit_.get(); }

    bool CompareCard(const CardData& other) const {
        return rank_ == other.rank_ && suit_ == other.suit_;
    }
    bool CompareCard(const RankData* rank, const SuitData* suit) const {
        return rank_.get() == rank && suit_.get() == suit;
    }
    bool CompareSuit(const SuitData* suit) const { return suit_.get() == suit; }
    bool CompareRank(const RankData* rank) const { return rank_.get() == rank; }

private:
    std::shared_ptr<const RankData> rank_;
    std::shared_ptr<const SuitData> suit_;
    const std::string& BuildID() const;

    mutable std::string id_;
    mutable std::string name_;
};

class DeckData {
public:
    static std::shared_ptr<DeckData> LoadAsset(const platform::json::Json& data,
                                               std::string_view path);

    const std::vector<std::shared_ptr<const CardData>>& Cards() const { return cards_; }
    void SetCards(std::vector<std::shared_ptr<const CardData>> cards) { cards_ = std::move(cards); }
    // The card with this id, or null.
    const CardData* Find(std::string_view id) const;

private:
    std::vector<std::shared_ptr<const CardData>> cards_;
};

// Suit and rank order for laying out a hand.
class CardSortingValue {
public:
    static std::shared_ptr<CardSortingValue> LoadAsset(const platform::json::Json& data,
                                                       std::string_view path);

    // First position of the asset in the order, 0 when absent.
    int RankIndex(const RankData* rank) const;
    int SuitIndex(const SuitData* suit) const;

    const std::vector<std::shared_ptr<const SuitData>>& SuitOrder() const { return suitData_; }
    const std::vector<std::shared_ptr<const RankData>>& RankOrder() const { return rankData_; }
    void SetOrder(std::vector<std::shared_ptr<const SuitData>> suits,
                  std::vector<std::shared_ptr<const RankData>> ranks) {
        suitData_ = std::move(suits);
        rankData_ = std::move(ranks);
    }

private:
    std::vector<std::shared_ptr<const SuitData>> suitData_;
    std::vector<std::shared_ptr<const RankData>> rankData_;
};

}  // namespace hearts
