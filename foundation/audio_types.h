/*
 * Keeps one macro list of clip names and expands it twice, once into the enum and once into a
 * table of strings, so ids and names cannot drift apart. The count is taken from the table.
 * ParseAudioType goes from text to id and AudioTypeName from id to text, both using the id as the
 * table index. To add a clip, add one X(...) line here and put its path at the same position in
 * the audio database.
 */
#pragma once
// The ids of every clip the app plays. An id is the index of its clip's
// resource path in the audio database, so the order is fixed.
#include <array>
#include <optional>
#include <string_view>

namespace hearts {

// clang-format off
#define HEARTS_AUDIO_TYPES(X) \
    X(AMB_city_level1_day) \
    X(AMB_city_level1_night) \
    X(AMB_city_level2_day) \
    X(AMB_city_level2_night) \
    X(AMB_city_level3_day) \
    X(AMB_city_level3_night) \
    X(AMB_london_loop_01) \
    X(AMB_newyork_loop_01) \
    X(AMB_paris_loop_01) \
    X(AMB_souvenir_blimp_loop) \
    X(AMB_souvenir_fountain01) \
    X(AMB_souvenir_fountain02) \
    X(AMB_souvenir_fountain03) \
    X(AMB_souvenir_helicopter_loop) \
    X(AMB_souvenir_operahouse01) \
    X(AMB_souvenir_operahouse02) \
    X(AMB_souvenir_operahouse03) \
    X(AMB_souvenir_operahouse04) \
    X(AMB_tokyo_loop_01) \
    X(FTUE_prompt_appear_chimes) \
    X(FTUE_UI_woosh) \
    X(MUS_london_loop_01) \
    X(MUS_london_loop_01_locked) \
    X(MUS_newyork_loop_01) \
    X(MUS_newyork_loop_01_locked) \
    X(MUS_newyork_loop_02) \
    X(MUS_newyork_loop_02_locked) \
    X(MUS_newyork_loop_03) \
    X(MUS_newyork_loop_03_locked) \
    X(MUS_paris_loop_01) \
    X(MUS_paris_loop_01_locked) \
    X(MUS_tokyo_loop_01) \
    X(MUS_tokyo_loop_01_locked) \
    X(SFX_gameplay_cards_deal) \
    X(SFX_gameplay_cards_end_of_trick) \
    X(SFX_gameplay_cards_get_cards_passed) \
    X(SFX_gameplay_cards_pass_cards) \
    X(SFX_gameplay_cards_play01) \
    X(SFX_gameplay_cards_play02) \
    X(SFX_gameplay_cards_play03) \
    X(SFX_gameplay_cards_play04) \
    X(SFX_gameplay_cards_play05) \
    X(SFX_gameplay_cards_play06) \
    X(SFX_gameplay_cards_play07) \
    X(SFX_gameplay_cards_play08) \
    X(SFX_gameplay_cards_play09) \
    X(SFX_gameplay_cards_play10) \
    X(SFX_gameplay_cards_select_to_pass01) \
    X(SFX_gameplay_cards_select_to_pass02) \
    X(SFX_gameplay_cards_select_to_pass03) \
    X(SFX_gameplay_crowd_cheer01) \
    X(SFX_gameplay_crowd_cheer02) \
    X(SFX_gameplay_crowd_cheer03) \
    X(SFX_gameplay_fireworks_loop) \
    X(SFX_gameplay_fireworks_start) \
    X(SFX_gameplay_game_forfeit) \
    X(SFX_gameplay_game_lost) \
    X(SFX_gameplay_game_won) \
    X(SFX_gameplay_hearts_broken) \
    X(SFX_gameplay_hearts_opponent_takeA) \
    X(SFX_gameplay_hearts_opponent_takeB) \
    X(SFX_gameplay_hearts_opponent_takeC) \
    X(SFX_gameplay_hearts_opponent_takeD) \
    X(SFX_gameplay_hearts_player_takeA) \
    X(SFX_gameplay_hearts_player_takeB) \
    X(SFX_gameplay_hearts_player_takeC) \
    X(SFX_gameplay_hearts_player_takeD) \
    X(SFX_gameplay_hearts_queen_of_spades) \
    X(SFX_gameplay_post_round_ranking_down) \
    X(SFX_gameplay_post_round_ranking_up) \
    X(SFX_gameplay_round_reinforcement_AMAZING) \
    X(SFX_gameplay_round_reinforcement_GOOD) \
    X(SFX_gameplay_round_reinforcement_GREAT) \
    X(SFX_gameplay_SP_bar_fill) \
    X(SFX_metagame_gems_awarded) \
    X(SFX_metagame_gems_purchased) \
    X(SFX_metagame_gems_spent) \
    X(SFX_metagame_level_up_01_start_chime) \
    X(SFX_metagame_level_up_02_portrait_descend_woosh) \
    X(SFX_metagame_level_up_03_main_chime_choir_aah) \
    X(SFX_metagame_level_up_04_sparkle_arc_sizzle_woosh) \
    X(SFX_metagame_level_up_05_portrait_meter_fill_chime) \
    X(SFX_metagame_level_up_06_blue_swirling_circle_movement) \
    X(SFX_metagame_level_up_07_sparkle_arc_sizzle_wooshB) \
    X(SFX_metagame_level_up_08_portrait_rise_woosh) \
    X(SFX_metagame_location_unlocked) \
    X(SFX_metagame_powerup_recieved) \
    X(SFX_metagame_souvenir_options_appear) \
    X(SFX_metagame_souvenir_select_and_place) \
    X(SFX_metagame_souvenir_unlock) \
    X(SFX_metagame_souvenir_unlocking_sizzle_woosh) \
    X(SFX_metagame_XP_awarded) \
    X(SFX_powerups_generic_complete) \
    X(SFX_powerups_generic_use) \
    X(SFX_powerups_golden_hand_01_bar_sizzle) \
    X(SFX_powerups_golden_hand_02_cards_turn_gold) \
    X(SFX_powerups_golden_hand_03_cards_returned_to_hand) \
    X(SFX_powerups_points_blocker_01_start_sparkle) \
    X(SFX_powerups_points_blocker_02_lockdown) \
    X(SFX_powerups_undo_01_start) \
    X(SFX_powerups_undo_02_rewind) \
    X(SFX_ui_click_generic) \
    X(SFX_ui_click_incorrect) \
    X(SFX_ui_click_unselectable) \
    X(SFX_ui_generic_text_movement) \
    X(SFX_ui_loadscreen_loop) \
    X(SFX_ui_lobby_city_swipe) \
    X(SFX_ui_lobby_open) \
    X(SFX_ui_pause) \
    X(SFX_ui_pause_resume) \
    X(SFX_ui_round_start_text) \
    X(SFX_ui_summary_drop) \
    X(SFX_ui_summary_rise) \
    X(ui_click) \
    X(ui_popup_open) \
    X(ui_popup_close) \
    X(level_up) \
    X(xp_tick) \
    X(unlock) \
    X(carousel_slide) \
    X(diamonds)
// clang-format on

enum class eAudioTypes : int {
// Turns each X(name) entry into an enumerator without an explicit value, so ids count up from 0:
// AMB_city_level1_day is 0, AMB_city_level1_night is 1 and AMB_london_loop_01 is 6. An entry
// inserted in the middle raises every later id by one and pairs those ids with the wrong paths
// until the database list gets the same insertion. Appending at the end leaves existing ids alone.
#define HEARTS_AUDIO_TYPE_ENUM(name) name,
    // The trailing comma left by the last entry is legal in an enum. The helper macro is undefined
    // right after use so that it does not leak into files that include this one.
    HEARTS_AUDIO_TYPES(HEARTS_AUDIO_TYPE_ENUM)
#undef HEARTS_AUDIO_TYPE_ENUM
};

// The # operator turns each entry into a string literal with exactly the spelling and case of the
// list, and authored data has to match it: "FTUE_UI_woosh" is found, "FTUE_ui_woosh" is not. The
// array's length is deduced from the number of entries, so it needs no upkeep. The views point at
// literals and stay valid for the whole run.
inline constexpr std::array kAudioTypeNames = {
#define HEARTS_AUDIO_TYPE_NAME(name) std::string_view(#name),
    HEARTS_AUDIO_TYPES(HEARTS_AUDIO_TYPE_NAME)
#undef HEARTS_AUDIO_TYPE_NAME
};

// One past the last id, so diamonds is kAudioTypeCount - 1. It is an int so that loops and range
// checks on ids do not mix signed and unsigned values.
inline constexpr int kAudioTypeCount = static_cast<int>(kAudioTypeNames.size());

// The id of a name, matched exactly and case-sensitively.
std::optional<eAudioTypes> ParseAudioType(std::string_view name);
// Gives "?" for a value outside the list. That text is for display only, since ParseAudioType does
// not turn it back into an id. The view needs no copy, as it refers to static text.
std::string_view AudioTypeName(eAudioTypes type);

}  // namespace hearts
