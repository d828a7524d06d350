/*
 * Turns JSON assets into ranks, suits, cards, decks and sort orders, and answers lookups on them.
 * Each LoadAsset builds its object locally and returns null, never a half-filled object, when
 * something it requires is missing. References go through platform::Resources::Load, so a deck
 * pulls in its cards and a card its rank and suit, and a null from below makes the asset above
 * null too. Sort positions are found by asset pointer, deck cards by id text.
 */
#include "game/card_data.h"

#include "foundation/debug_logger.h"
#include "platform/io/resources.h"

namespace hearts {
namespace {

// Follows the resource path stored under `member`. Only a missing or non-string member is logged
// here; whatever Load returns is passed on as it is, so callers must test the pointer.
template <class T>
std::shared_ptr<const T> LoadRef(const platform::json::Json& data, const char* member,
                                 std::string_view owner) {
    auto it = data.find(member);
    if (it == data.end() || !it->is_string()) {
        DebugLogger::LogError("Card asset \"" + std::string(owner) + "\" has no \"" + member +
                              "\"");
        return nullptr;
    }
    return platform::Resources::Load<T>(it->get<std::string>());
}

// Absent and non-string members both read as an empty string. A caller that requires the value
// tests for empty afterwards, as the rank and suit loaders do with "id".
std::string Text(const platform::json::Json& data, const char* member) {
    auto it = data.find(member);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An absent member keeps the UVData defaults, scale 1 and offset 0. The rank and suit loaders call
// this inside a try, because converting a malformed member can throw platform::json::Error.
UVData ReadUV(const platform::json::Json& data, const char* member) {
    UVData uv;
    if (auto it = data.find(member); it != data.end()) {
        platform::json::FromJson(*it, uv);
    }
    return uv;
}

}  // namespace

std::shared_ptr<RankData> RankData::LoadAsset(const platform::json::Json& data,
                                              std::string_view path) {
    auto rank = std::make_shared<RankData>(Text(data, "id"), Text(data, "name"));
    try {
        rank->uvData_ = ReadUV(data, "uvData");
    } catch (const platform::json::Error& e) {
        DebugLogger::LogError("Rank asset \"" + std::string(path) + "\": " + e.what());
        return nullptr;
    }
    // Card ids are built from this one: with an empty rank id, the card of suit "S" would be
    // called just "S". An empty name is let through.
    if (rank->id_.empty()) {
        DebugLogger::LogError("Rank asset \"" + std::string(path) + "\" has no id");
        return nullptr;
    }
    return rank;
}

std::shared_ptr<SuitData> SuitData::LoadAsset(const platform::json::Json& data,
                                              std::string_view path) {
    auto suit = std::make_shared<SuitData>(Text(data, "id"), Text(data, "name"));
    try {
        // Both rectangles share one try, so a fault in either discards the whole suit.
        suit->uvDataSmall_ = ReadUV(data, "uvDataSmall");
        suit->uvDataLarge_ = ReadUV(data, "uvDataLarge");
    } catch (const platform::json::Error& e) {
        DebugLogger::LogError("Suit asset \"" + std::string(path) + "\": " + e.what());
        return nullptr;
    }
    if (suit->id_.empty()) {
        DebugLogger::LogError("Suit asset \"" + std::string(path) + "\" has no id");
        return nullptr;
    }
    return suit;
}

std::shared_ptr<CardData> CardData::LoadAsset(const platform::json::Json& data,
                                              std::string_view path) {
    // Both references are followed before either is tested, so an asset lacking both members gets
    // both messages in the log.
    auto rank = LoadRef<RankData>(data, "rank", path);
    auto suit = LoadRef<SuitData>(data, "suit", path);
    if (!rank || !suit) {
        return nullptr;
    }
    auto card = std::make_shared<CardData>(rank, suit);
    // Empty text is no error here: BuildID and Name fill it in from the rank and suit when first
    // asked.
    card->id_ = Text(data, "id");
    card->name_ = Text(data, "name");
    return card;
}

// Reached from ID() while id_ is empty. The result is kept in the mutable id_, so the first call
// writes to the card although the method is const. Without a rank or suit it returns the empty
// string.
const std::string& CardData::BuildID() const {
    if (id_.empty() && rank_ && suit_) {
        id_ = rank_->ID() + suit_->ID();
    }
    return id_;
}

// Caches like BuildID: "Queen" and "Spades" are joined once to "Queen of Spades", and later calls
// return the stored string.
const std::string& CardData::Name() const {
    if (name_.empty() && rank_ && suit_) {
        name_ = rank_->Name() + " of " + suit_->Name();
    }
    return name_;
}

std::shared_ptr<DeckData> DeckData::LoadAsset(const platform::json::Json& data,
                                              std::string_view path) {
    auto deck = std::make_shared<DeckData>();
    auto list = data.find("cards");
    if (list == data.end() || !list->is_array()) {
        DebugLogger::LogError("Deck asset \"" + std::string(path) + "\" has no card list");
        return nullptr;
    }
    // Cards keep the order of the list. A non-string entry and a failed load both become null and
    // reject the whole deck; an empty list gives an empty deck.
    for (const auto& entry : *list) {
        auto card = entry.is_string()
                        ? platform::Resources::Load<CardData>(entry.get<std::string>())
                        : nullptr;
        if (!card) {
            DebugLogger::LogError("Deck asset \"" + std::string(path) + "\" names a missing card");
            return nullptr;
        }
        deck->cards_.push_back(std::move(card));
    }
    return deck;
}

// A linear scan that may build the ids of cards it passes. The returned pointer does not own the
// card, so something must keep the deck or the card alive.
const CardData* DeckData::Find(std::string_view id) const {
    for (const auto& c : cards_) {
        if (c->ID() == id) {
            return c.get();
        }
    }
    return nullptr;
}

std::shared_ptr<CardSortingValue> CardSortingValue::LoadAsset(const platform::json::Json& data,
                                                              std::string_view path) {
    auto sorting = std::make_shared<CardSortingValue>();
    for (const char* member : {"suitData", "rankData"}) {
        auto list = data.find(member);
        if (list == data.end() || !list->is_array()) {
            DebugLogger::LogError("Sorting asset \"" + std::string(path) + "\" has no \"" + member +
                                  "\"");
            return nullptr;
        }
        for (const auto& entry : *list) {
            if (!entry.is_string()) {
                DebugLogger::LogError("Sorting asset \"" + std::string(path) +
                                      "\" has a bad entry");
                return nullptr;
            }
            // `member` is a plain char pointer, so it is wrapped in a string_view to compare
            // characters rather than addresses.
            if (std::string_view(member) == "suitData") {
                auto s = platform::Resources::Load<SuitData>(entry.get<std::string>());
                if (!s) {
                    return nullptr;
                }
                sorting->suitData_.push_back(std::move(s));
            } else {
                auto r = platform::Resources::Load<RankData>(entry.get<std::string>());
                if (!r) {
                    return nullptr;
                }
                sorting->rankData_.push_back(std::move(r));
            }
        }
    }
    return sorting;
}

// Positions count from 0: in the order 2, 3, 4 the asset for 4 gives 2. Ranks match by address, so
// the caller must pass the shared asset, not a copy.
int CardSortingValue::RankIndex(const RankData* rank) const {
    for (std::size_t i = 0; i < rankData_.size(); ++i) {
        if (rankData_[i].get() == rank) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

int CardSortingValue::SuitIndex(const SuitData* suit) const {
    for (std::size_t i = 0; i < suitData_.size(); ++i) {
        if (suitData_[i].get() == suit) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

}  // namespace hearts
