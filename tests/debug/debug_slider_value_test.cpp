// A debug slider's value label: two decimals, rounded.
#include <gtest/gtest.h>

#include "debug/debug_slider_value.h"

namespace hearts {
namespace {

TEST(DebugSliderValueTest, ShowsTwoDecimals) {
    EXPECT_EQ(DebugSliderValue::Format(0.333f), "0.33");
    EXPECT_EQ(DebugSliderValue::Format(1.5f), "1.50");
    EXPECT_EQ(DebugSliderValue::Format(2.999f), "3.00");
}

}  // namespace
}  // namespace hearts
