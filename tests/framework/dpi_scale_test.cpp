// DPI arithmetic: lengths at a DPI, the nearest drawn scale, scaled ids.
#include "framework/dpi_scale.hpp"
#include "res/resource.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

// Each expected value is value × dpi / 96 rounded half away from zero: 17 at 144 is 25.5, giving
// 26; -5 at 144 is -7.5, giving -8; 20 at 72 is exactly 15. At 96 a value comes back unchanged.
TEST(DpiScale, LengthsScaleAndRoundLikeMulDiv) {
    struct row {
        int value, dpi, expected;
    };
    const row rows[] = {
        {5, 96, 5},      {5, 120, 6},     {5, 144, 8},     {5, 192, 10},  // 7.5 rounds up
        {18, 144, 27},   {17, 144, 26},   {15, 120, 19},   {12, 120, 15},
        {80, 168, 140},  {20, 72, 15},    {0, 144, 0},     {-5, 144, -8},  // half away from zero
        {2000, 288, 6000},
    };
    // Streaming the value and the DPI names the failing row, because the loop otherwise reports
    // only the line of this assertion.
    for (const row& r : rows) EXPECT_EQ(ScaleToDpi(r.value, r.dpi), r.expected) << r.value << " at " << r.dpi;
}

// The drawn scales are 100, 125, 150 and 200 %. dpi / 96 picks the nearest one, and a tie goes to
// the larger. 107 is 111.5 %, so 100; 132 is 137.5 %, a tie, so 150; 167 is 174 %, so 150. Below
// 100 % the result stays at 100, and above 200 % it stays at 200 (72 gives 100, 288 gives 200).
TEST(DpiScale, NearestDrawnScale) {
    struct row {
        int dpi, percent;
    };
    const row rows[] = {
        {72, 100},  {96, 100},  {107, 100}, {108, 125},  // 108 is 112.5 %: the tie takes the larger
        {120, 125}, {132, 150}, {144, 150}, {167, 150},
        {168, 200},  // 175 %: between 150 and 200, the larger
        {192, 200}, {288, 200},
    };
    for (const row& r : rows) EXPECT_EQ(NearestImageScale(r.dpi), r.percent) << r.dpi;
}

// Each base id has three scaled ids in the resource header. 100 % and any undrawn percent such as
// 175 return the base id itself.
TEST(DpiScale, ScaledIdsAreTheOnesInTheResources) {
    struct row {
        unsigned base;
        unsigned at125, at150, at200;
    };
    const row rows[] = {
        {IDI_ALERT, IDI_ALERT_125, IDI_ALERT_150, IDI_ALERT_200},
        {IDB_CLOSE, IDB_CLOSE_125, IDB_CLOSE_150, IDB_CLOSE_200},
        {IDB_CLOSE_SEL, IDB_CLOSE_SEL_125, IDB_CLOSE_SEL_150, IDB_CLOSE_SEL_200},
        {IDB_PRE, IDB_PRE_125, IDB_PRE_150, IDB_PRE_200},
        {IDB_PRE_SEL, IDB_PRE_SEL_125, IDB_PRE_SEL_150, IDB_PRE_SEL_200},
        {IDB_NE, IDB_NE_125, IDB_NE_150, IDB_NE_200},
        {IDB_NE_SEL, IDB_NE_SEL_125, IDB_NE_SEL_150, IDB_NE_SEL_200},
        {IDC_CURSOR_LINK, IDC_CURSOR_LINK_125, IDC_CURSOR_LINK_150, IDC_CURSOR_LINK_200},
    };
    for (const row& r : rows) {
        EXPECT_EQ(ScaledResourceId(r.base, 100), r.base);
        EXPECT_EQ(ScaledResourceId(r.base, 125), r.at125) << r.base;
        EXPECT_EQ(ScaledResourceId(r.base, 150), r.at150) << r.base;
        EXPECT_EQ(ScaledResourceId(r.base, 200), r.at200) << r.base;
        EXPECT_EQ(ScaledResourceId(r.base, 175), r.base) << "not drawn: the 100 % id";
    }
}

// ImageLength rounds value × percent / 100 half up: 2 at 125 is 2.5, giving 3; 1 at 150 is 1.5,
// giving 2.
TEST(DpiScale, ImageLengthsAtEachDrawnScale) {
    struct row {
        int value, percent, expected;
    };
    // The button faces (24 and 16), the icon (32) and the cursor (32).
    const row rows[] = {{24, 125, 30}, {24, 150, 36}, {24, 200, 48}, {16, 125, 20}, {16, 150, 24},
                        {16, 200, 32}, {32, 125, 40}, {32, 150, 48}, {32, 200, 64}, {2, 125, 3},
                        {1, 150, 2},   {24, 100, 24}};
    for (const row& r : rows) EXPECT_EQ(ImageLength(r.value, r.percent), r.expected);
}

}  // namespace
}  // namespace korvanel
