// The message crackers where unpacking by hand goes wrong: signed points,
// notifications that are not clicks, the system's bits of a system command.
#include "framework/messages.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrameworkMessages, PointsKeepTheirSignBothWays) {
    // A monitor left of and above the primary one has negative coordinates.
    for (const POINT p :
         {POINT{0, 0}, POINT{1919, 1079}, POINT{-1, -1}, POINT{-1280, 300}, POINT{32767, -32768}}) {
        const POINT back = PointOf(PointParam(p));
        EXPECT_EQ(back.x, p.x);
        EXPECT_EQ(back.y, p.y);
    }
    EXPECT_EQ(PointOf(MAKELPARAM(0xFFFE, 0x0010)).x, -2);
}

TEST(FrameworkMessages, OnlyAClickNamesItsControl) {
    EXPECT_EQ(ClickedId(MAKEWPARAM(226, BN_CLICKED)), 226);
    EXPECT_EQ(ClickedId(MAKEWPARAM(221, EN_SETFOCUS)), kNoClick);
    EXPECT_EQ(ClickedId(MAKEWPARAM(226, BN_DOUBLECLICKED)), kNoClick);
}

TEST(FrameworkMessages, SystemCommandsLoseTheSystemsLowBits) {
    EXPECT_EQ(SysCommandOf(0x0010), 0x0010u);
    EXPECT_EQ(SysCommandOf(0x0013), 0x0010u);
    EXPECT_EQ(SysCommandOf(SC_CLOSE | 0x2), static_cast<UINT>(SC_CLOSE));
}

}  // namespace
