#pragma once
// The meta layer's screens and machines that the app's screen machines push
// and route, gathered for them in one include.
#include "meta/daily_goals_screen.h"
#include "meta/daily_login_screen.h"
#include "meta/goal_manager.h"
#include "meta/meta_records.h"
#include "meta/prize_box_screens.h"
#include "meta/store_state_machine.h"
#include "meta/unlock_powerup_screen.h"
