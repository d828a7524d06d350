/*
 * Maps prefab ids to their names and back through one constant table, kNames, which is the only
 * record here of which ids are in use. PrefabTypeName and ParsePrefabType scan it from the top in
 * opposite directions, and IsAssignedPrefabType asks whether the first of them finds a name. The
 * functions keep no state and need no set-up, so they can be called in any order. An id added to
 * the enum stays unknown to all three until it has a row in the table.
 */
#include "foundation/prefab_types.h"

#include <array>
#include <utility>

namespace hearts {
namespace {

// Each row's name repeats the spelling of its enumerator, so text from data must use that spelling
// too. Lookups compare values and ignore position, unlike PrefabDatabase where position is the id,
// so a new row may go anywhere. Ids and names must each stay unique: with a duplicate the earlier
// row would win and the later one could not be reached in that direction. No name may be empty,
// because an empty result is how PrefabTypeName reports an unlisted id.
constexpr std::pair<ePrefabTypes, std::string_view> kNames[] = {
    {ePrefabTypes::AIPlayerController, "AIPlayerController"},
    {ePrefabTypes::BoostMenuStateView, "BoostMenuStateView"},
    {ePrefabTypes::Card, "Card"},
    {ePrefabTypes::ConnectionStateView, "ConnectionStateView"},
    {ePrefabTypes::ContinueWindow, "ContinueWindow"},
    {ePrefabTypes::DailyGoalsStateView, "DailyGoalsStateView"},
    {ePrefabTypes::DailyLoginMenuStateView, "DailyLoginMenuStateView"},
    {ePrefabTypes::DebugAdStateView, "DebugAdStateView"},
    {ePrefabTypes::DebugBackendStateView, "DebugBackendStateView"},
    {ePrefabTypes::DebugCardAnimationsStateView, "DebugCardAnimationsStateView"},
    {ePrefabTypes::DebugCommandsStateView, "DebugCommandsStateView"},
    {ePrefabTypes::DebugGoalsStateView, "DebugGoalsStateView"},
    {ePrefabTypes::DebugIAPStateView, "DebugIAPStateView"},
    {ePrefabTypes::DebugLoadGameStateView, "DebugLoadGameStateView"},
    {ePrefabTypes::DebugPlayerMemoryLogsStateView, "DebugPlayerMemoryLogsStateView"},
    {ePrefabTypes::DebugPopupStateView, "DebugPopupStateView"},
    {ePrefabTypes::DebugPrizeBoxStateView, "DebugPrizeBoxStateView"},
    {ePrefabTypes::DebugSouvenirsStateView, "DebugSouvenirsStateView"},
    {ePrefabTypes::DebugStateView, "DebugStateView"},
    {ePrefabTypes::GameEndStateView, "GameEndStateView"},
    {ePrefabTypes::HUDStateView, "HUDStateView"},
    {ePrefabTypes::LocalPlayerController, "LocalPlayerController"},
    {ePrefabTypes::London, "London"},
    {ePrefabTypes::London_BasicFountain_Souvenir, "London_BasicFountain_Souvenir"},
    {ePrefabTypes::London_BigBen_Souvenir, "London_BigBen_Souvenir"},
    {ePrefabTypes::London_BrickApartment_Souvenir, "London_BrickApartment_Souvenir"},
    {ePrefabTypes::London_BrickOffice_Souvenir, "London_BrickOffice_Souvenir"},
    {ePrefabTypes::London_Commercial_Souvenir, "London_Commercial_Souvenir"},
    {ePrefabTypes::London_CommunityCenter_Souvenir, "London_CommunityCenter_Souvenir"},
    {ePrefabTypes::London_Fountain_Souvenir, "London_Fountain_Souvenir"},
    {ePrefabTypes::London_GlassApartment_Souvenir, "London_GlassApartment_Souvenir"},
    {ePrefabTypes::London_GlassOffice_Souvenir, "London_GlassOffice_Souvenir"},
    {ePrefabTypes::London_LargePark1_Souvenir, "London_LargePark1_Souvenir"},
    {ePrefabTypes::London_LargePark2_Souvenir, "London_LargePark2_Souvenir"},
    {ePrefabTypes::London_LondonEye_Souvenir, "London_LondonEye_Souvenir"},
    {ePrefabTypes::London_MarbleArch_Souvenir, "London_MarbleArch_Souvenir"},
    {ePrefabTypes::London_NelsonStatue_Souvenir, "London_NelsonStatue_Souvenir"},
    {ePrefabTypes::London_Oxford_Souvenir, "London_Oxford_Souvenir"},
    {ePrefabTypes::London_ShoppingCenter_Souvenir, "London_ShoppingCenter_Souvenir"},
    {ePrefabTypes::London_SmallPark1_Souvenir, "London_SmallPark1_Souvenir"},
    {ePrefabTypes::London_SmallPark2_Souvenir, "London_SmallPark2_Souvenir"},
    {ePrefabTypes::London_Stonehenge_Souvenir, "London_Stonehenge_Souvenir"},
    {ePrefabTypes::London_Suburbs_Souvenir, "London_Suburbs_Souvenir"},
    {ePrefabTypes::London_TowerBridge_Souvenir, "London_TowerBridge_Souvenir"},
    {ePrefabTypes::MainMenuStateView, "MainMenuStateView"},
    {ePrefabTypes::NodeUI, "NodeUI"},
    {ePrefabTypes::NYC, "NYC"},
    {ePrefabTypes::NYC_BasicFountain_Souvenir, "NYC_BasicFountain_Souvenir"},
    {ePrefabTypes::NYC_CentralPark_Souvenir, "NYC_CentralPark_Souvenir"},
    {ePrefabTypes::NYC_Columbus_Circle_Souvenir, "NYC_Columbus_Circle_Souvenir"},
    {ePrefabTypes::NYC_Commercial_Souvenir, "NYC_Commercial_Souvenir"},
    {ePrefabTypes::NYC_CommunityCenter_Souvenir, "NYC_CommunityCenter_Souvenir"},
    {ePrefabTypes::NYC_Empire_State_Souvenir, "NYC_Empire_State_Souvenir"},
    {ePrefabTypes::NYC_Fountain_Souvenir, "NYC_Fountain_Souvenir"},
    {ePrefabTypes::NYC_HighRise_Brick_Souvenir, "NYC_HighRise_Brick_Souvenir"},
    {ePrefabTypes::NYC_HighRise_Concrete_Souvenir, "NYC_HighRise_Concrete_Souvenir"},
    {ePrefabTypes::NYC_HighRise_Glass_Souvenir, "NYC_HighRise_Glass_Souvenir"},
    {ePrefabTypes::NYC_HighRise_Helipad_Souvenir, "NYC_HighRise_Helipad_Souvenir"},
    {ePrefabTypes::NYC_LargePark1_Souvenir, "NYC_LargePark1_Souvenir"},
    {ePrefabTypes::NYC_LargePark2_Souvenir, "NYC_LargePark2_Souvenir"},
    {ePrefabTypes::NYC_ShoppingCenter_Souvenir, "NYC_ShoppingCenter_Souvenir"},
    {ePrefabTypes::NYC_SmallPark1_Souvenir, "NYC_SmallPark1_Souvenir"},
    {ePrefabTypes::NYC_SmallPark2_Souvenir, "NYC_SmallPark2_Souvenir"},
    {ePrefabTypes::NYC_Statue_of_Liberty_Souvenir, "NYC_Statue_of_Liberty_Souvenir"},
    {ePrefabTypes::NYC_Suburbs_Souvenir, "NYC_Suburbs_Souvenir"},
    {ePrefabTypes::NYC_Theater_Souvenir, "NYC_Theater_Souvenir"},
    {ePrefabTypes::NYC_Times_Square_Souvenir, "NYC_Times_Square_Souvenir"},
    {ePrefabTypes::NYC_WashingtonSquare_Souvenir, "NYC_WashingtonSquare_Souvenir"},
    {ePrefabTypes::Paris, "Paris"},
    {ePrefabTypes::Paris_ArcDeTriomphe_Souvenir, "Paris_ArcDeTriomphe_Souvenir"},
    {ePrefabTypes::Paris_BasicFountain_Souvenir, "Paris_BasicFountain_Souvenir"},
    {ePrefabTypes::Paris_BrickApartment_Souvenir, "Paris_BrickApartment_Souvenir"},
    {ePrefabTypes::Paris_BrickOffice_Souvenir, "Paris_BrickOffice_Souvenir"},
    {ePrefabTypes::Paris_Commercial_Souvenir, "Paris_Commercial_Souvenir"},
    {ePrefabTypes::Paris_CommunityCenter_Souvenir, "Paris_CommunityCenter_Souvenir"},
    {ePrefabTypes::Paris_EiffelTower_Souvenir, "Paris_EiffelTower_Souvenir"},
    {ePrefabTypes::Paris_Fountain_Souvenir, "Paris_Fountain_Souvenir"},
    {ePrefabTypes::Paris_GlassApartment_Souvenir, "Paris_GlassApartment_Souvenir"},
    {ePrefabTypes::Paris_GlassOffice_Souvenir, "Paris_GlassOffice_Souvenir"},
    {ePrefabTypes::Paris_LargePark1_Souvenir, "Paris_LargePark1_Souvenir"},
    {ePrefabTypes::Paris_LargePark2_Souvenir, "Paris_LargePark2_Souvenir"},
    {ePrefabTypes::Paris_NotreDame_Souvenir, "Paris_NotreDame_Souvenir"},
    {ePrefabTypes::Paris_Opera_Souvenir, "Paris_Opera_Souvenir"},
    {ePrefabTypes::Paris_PalaisStatue_Souvenir, "Paris_PalaisStatue_Souvenir"},
    {ePrefabTypes::Paris_PlaceDeConcorde_Souvenir, "Paris_PlaceDeConcorde_Souvenir"},
    {ePrefabTypes::Paris_ShoppingCenter_Souvenir, "Paris_ShoppingCenter_Souvenir"},
    {ePrefabTypes::Paris_SmallPark1_Souvenir, "Paris_SmallPark1_Souvenir"},
    {ePrefabTypes::Paris_SmallPark2_Souvenir, "Paris_SmallPark2_Souvenir"},
    {ePrefabTypes::Paris_Suburbs_Souvenir, "Paris_Suburbs_Souvenir"},
    {ePrefabTypes::Paris_TheThinker_Souvenir, "Paris_TheThinker_Souvenir"},
    {ePrefabTypes::PauseMenuStateView, "PauseMenuStateView"},
    {ePrefabTypes::PowerUpStoreStateView, "PowerUpStoreStateView"},
    {ePrefabTypes::PrizeBoxRarity01StateView, "PrizeBoxRarity01StateView"},
    {ePrefabTypes::PrizeBoxRarity02StateView, "PrizeBoxRarity02StateView"},
    {ePrefabTypes::PrizeBoxRarity03StateView, "PrizeBoxRarity03StateView"},
    {ePrefabTypes::PrizeBoxRarity04StateView, "PrizeBoxRarity04StateView"},
    {ePrefabTypes::PrizeBoxRarity05StateView, "PrizeBoxRarity05StateView"},
    {ePrefabTypes::PrizeBoxStateMachineView, "PrizeBoxStateMachineView"},
    {ePrefabTypes::RateUsStateView, "RateUsStateView"},
    {ePrefabTypes::RoundEndStateView, "RoundEndStateView"},
    {ePrefabTypes::RoundStateView, "RoundStateView"},
    {ePrefabTypes::SettingsMenuStateView, "SettingsMenuStateView"},
    {ePrefabTypes::SouvenirUnlockStateView, "SouvenirUnlockStateView"},
    {ePrefabTypes::Tokyo, "Tokyo"},
    {ePrefabTypes::Tokyo_AkihabaraDistrict_Souvenir, "Tokyo_AkihabaraDistrict_Souvenir"},
    {ePrefabTypes::Tokyo_BasicFountain_Souvenir, "Tokyo_BasicFountain_Souvenir"},
    {ePrefabTypes::Tokyo_BigSight_Souvenir, "Tokyo_BigSight_Souvenir"},
    {ePrefabTypes::Tokyo_BrickApartment_Souvenir, "Tokyo_BrickApartment_Souvenir"},
    {ePrefabTypes::Tokyo_BrickOffice_Souvenir, "Tokyo_BrickOffice_Souvenir"},
    {ePrefabTypes::Tokyo_Commercial_Souvenir, "Tokyo_Commercial_Souvenir"},
    {ePrefabTypes::Tokyo_CommunityCenter_Souvenir, "Tokyo_CommunityCenter_Souvenir"},
    {ePrefabTypes::Tokyo_Fountain_Souvenir, "Tokyo_Fountain_Souvenir"},
    {ePrefabTypes::Tokyo_GlassApartment_Souvenir, "Tokyo_GlassApartment_Souvenir"},
    {ePrefabTypes::Tokyo_GlassOffice_Souvenir, "Tokyo_GlassOffice_Souvenir"},
    {ePrefabTypes::Tokyo_GrandHotel_Souvenir, "Tokyo_GrandHotel_Souvenir"},
    {ePrefabTypes::Tokyo_LargePark1_Souvenir, "Tokyo_LargePark1_Souvenir"},
    {ePrefabTypes::Tokyo_LargePark2_Souvenir, "Tokyo_LargePark2_Souvenir"},
    {ePrefabTypes::Tokyo_Pagoda_Souvenir, "Tokyo_Pagoda_Souvenir"},
    {ePrefabTypes::Tokyo_ShintoArch_Souvenir, "Tokyo_ShintoArch_Souvenir"},
    {ePrefabTypes::Tokyo_ShoppingCenter_Souvenir, "Tokyo_ShoppingCenter_Souvenir"},
    {ePrefabTypes::Tokyo_Skytree_Souvenir, "Tokyo_Skytree_Souvenir"},
    {ePrefabTypes::Tokyo_SmallPark1_Souvenir, "Tokyo_SmallPark1_Souvenir"},
    {ePrefabTypes::Tokyo_SmallPark2_Souvenir, "Tokyo_SmallPark2_Souvenir"},
    {ePrefabTypes::Tokyo_Suburbs_Souvenir, "Tokyo_Suburbs_Souvenir"},
    {ePrefabTypes::Tokyo_YokohamaTower_Souvenir, "Tokyo_YokohamaTower_Souvenir"},
    {ePrefabTypes::TutorialIntroStateView, "TutorialIntroStateView"},
    {ePrefabTypes::TutorialStateView, "TutorialStateView"},
    {ePrefabTypes::UnlockPowerUpStateView, "UnlockPowerUpStateView"},
    {ePrefabTypes::GameSouvenirPointsBarView, "GameSouvenirPointsBarView"},
};

}  // namespace

// Finds the first row with this id and returns a view of its name: ePrefabTypes::NYC gives "NYC".
// The view points at a string literal, so it stays valid for the life of the program and may be
// kept without copying. An id that has no row gives an empty view rather than an error, so callers
// should test empty() before using the result.
std::string_view PrefabTypeName(ePrefabTypes type) {
    // The scan is linear, and a miss walks the whole table.
    for (const auto& [id, name] : kNames) {
        if (id == type) {
            return name;
        }
    }
    // A default string_view has a null data pointer, so its data() must not be handed to code that
    // expects a C string.
    return {};
}

// The reverse of PrefabTypeName, for ids written as text. For a listed id the two undo each other:
// parsing the name gives back the same id. Empty text yields nullopt because no row has an empty
// name, so the empty result that PrefabTypeName gives for an unlisted id does not turn into some
// other id here.
std::optional<ePrefabTypes> ParsePrefabType(std::string_view name) {
    for (const auto& [id, n] : kNames) {
        // The whole text is compared, case included and without trimming: "London" selects the row
        // of that name and not "London_BigBen_Souvenir", while "london" matches nothing.
        if (n == name) {
            return id;
        }
    }
    // Returning nullopt keeps an unknown name apart from every real id; a default-constructed
    // ePrefabTypes could be mistaken for a listed one.
    return std::nullopt;
}

// Takes a plain int so that a number can be tested before it is used as an id. True means that the
// id has a row in kNames. It says nothing about whether the prefab database holds a template path
// for it, which PrefabManager checks on its own for each request.
bool IsAssignedPrefabType(int id) {
    // The cast does no checking itself; a number is refused because it equals no id in the table,
    // which leaves the name empty.
    return !PrefabTypeName(static_cast<ePrefabTypes>(id)).empty();
}

}  // namespace hearts
