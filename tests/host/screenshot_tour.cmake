# Runs the host's screenshot tour into a fresh folder and checks that it ends
# well and writes every picture of its walk, at the size asked for.
#   cmake -DHEARTS=<host> -DWORK=<folder> -DDEBUG_MENU=ON|OFF -P screenshot_tour.cmake
set(width 180)
set(height 320)

# The pictures of the walk, in the order they are taken.
set(main_tour
    loading tutorial_intro tutorial_finger_card
    lobby_location_1 carousel_mid_slide lobby_location_2 settings level_up rate_us
    daily_goals prize_box_closed prize_box_opened daily_goals_collected
    calendar_today calendar_box calendar_week
    connection_retrying connection_failure connection_spinner
    tutorial_finger_pass round_end_board round_end_points_blocker
    game_end_win game_end_last_place pause_menu)
set(debug_tour
    debug_menu_lobby debug_game debug_menu_table debug_commands debug_card_animations
    debug_ai_tree)

set(shots ${WORK}/shots)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${shots})
set(args --headless --screenshot-tour ${shots} --size ${width}x${height} --seed 7
         --data-dir ${WORK}/data)
set(expected ${main_tour})
if(DEBUG_MENU)
  list(APPEND args --debug-menu)
  list(APPEND expected ${debug_tour})
endif()
execute_process(COMMAND ${HEARTS} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tour ended with ${status}\n${out}\n${err}")
endif()

set(missing "")
foreach(name ${expected})
  set(png ${shots}/${name}.png)
  if(NOT EXISTS ${png})
    list(APPEND missing ${name})
    continue()
  endif()
  # The PNG signature, then the header's width and height (big-endian).
  file(READ ${png} head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL width OR NOT h EQUAL height)
    message(FATAL_ERROR "${name}.png is not a ${width}x${height} PNG (${signature}, ${w}x${h})")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the tour did not write: ${missing}\n${out}\n${err}")
endif()
list(LENGTH expected count)
message(STATUS "the tour wrote all ${count} pictures")
