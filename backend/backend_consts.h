/*
 * Keeps the ids shared by the back-end code in one place, as compile-time string views. Many of
 * them have to match the service's data letter for letter, so a respelled id would find nothing
 * there.
 */
#pragma once
// The fixed ids of the back end: currency codes, item classes, consumables,
// reward-icon names and sizes, and the login file.
#include <array>
#include <string_view>

namespace hearts::BackendConsts {

// Looked up in the persistent data folder; under a new name the existing file would not be found
// and a fresh login id would be made.
inline constexpr std::string_view LoginInfoFileName = "Login.json";

inline constexpr std::string_view Currency_PlayerXp = "PX";
inline constexpr std::string_view Currency_PlayerLevel = "PL";
// The code sent in currency requests; the word "Diamonds" below is a separate id and cannot stand
// in for it.
inline constexpr std::string_view Currency_Diamond = "HC";
// Diamonds granted for one rewarded video watched in the lobby.
inline constexpr int LobbyRewardedVideoDiamonds = 5;
inline constexpr std::string_view Currency_Ad = "AD";
inline constexpr std::string_view Currency_InGame_Diamonds = "Diamonds";
inline constexpr std::string_view Currency_InGame_Xp = "XP";

inline constexpr std::string_view CatalogItemClass_Souvenir = "Souvenir";
inline constexpr std::string_view CatalogItemClass_SouvenirUnlockToken = "SouvenirUnlockToken";
inline constexpr std::string_view CatalogItemClass_Consumable = "Consumable";

inline constexpr std::string_view Consumable_GoldenHand = "Consumable.GoldenHand";
// The full string, prefix included, is the key into the inventory's consumables.
inline constexpr std::string_view Consumable_PointBlocker = "Consumable.PointBlocker";
inline constexpr std::string_view Consumable_Undo = "Consumable.Undo";

inline constexpr std::string_view IconThresholds_DiamondsKey = "Diamonds";
inline constexpr std::string_view IconThresholds_PowerUpKey = "PowerUp";
// The count is part of the type: a fifth name needs a larger array, and fewer names would leave
// empty entries at the end.
inline constexpr std::array<std::string_view, 4> IconSizes = {"Small", "Medium", "Large", "Pile"};
inline constexpr std::string_view IconItemName_Diamonds = "Diamonds";
inline constexpr std::string_view IconItemName_GoldenHand = "GoldenHand";
// Spelled with an s, unlike Consumable.PointBlocker, so neither id can be built from the other.
inline constexpr std::string_view IconItemName_PointsBlocker = "PointsBlocker";
inline constexpr std::string_view IconItemName_Undo = "Undo";

}  // namespace hearts::BackendConsts
