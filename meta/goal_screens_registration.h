#pragma once

namespace hearts {

// The daily goals, prize-box and login-calendar screens' views and widgets.
void RegisterGoalScreenComponents();

}  // namespace hearts
