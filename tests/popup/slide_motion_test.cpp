/*
 * Tests SlideMotion without any window. On each OnTimer call it returns a SlideStep: an optional
 * placement, timers to kill or set, whether to invalidate, and whether to clear the alerts. This
 * drives the popup's rise, its hold and its slide-out. Each test builds a motion from the window's
 * width, height and an optional step, feeds timer ids against a WorkArea, and checks the
 * placements and Rise().
 */
#include "popup/slide_motion.hpp"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

// A 1920 by 1040 work area at the origin.
const WorkArea kScreen{0, 0, 1920, 1040};

// Ticks IDT_SLIDE_IN until it hands over to the hide delay.
int RiseFully(SlideMotion& motion, const WorkArea& area, WindowPlacement* last = nullptr) {
    // Only ticks that moved count; the tick that hands over is not included.
    int moves = 0;
    for (;;) {
        const SlideStep step = motion.OnTimer(IDT_SLIDE_IN, area);
        // The first tick without a move must swap the slide-in timer for a 300000 ms (five-minute)
        // hide delay.
        if (!step.move) {
            EXPECT_EQ(step.killTimer, IDT_SLIDE_IN);
            EXPECT_EQ(step.setTimer, IDT_HIDE_DELAY);
            EXPECT_EQ(step.setTimerMs, 300000u);
            return moves;
        }
        EXPECT_TRUE(step.invalidate);
        if (last) *last = *step.move;
        ++moves;
    }
}

TEST(SlideMotion, RisesOutOfTheBottomRightCorner) {
    SlideMotion motion(330, 228);
    const SlideStep first = motion.OnTimer(IDT_SLIDE_IN, kScreen);
    ASSERT_TRUE(first.move);
    // x is 1920 - 330 - 5 = 1585. y is 1040 - 5: the first tick already stands one step above the
    // base line.
    EXPECT_EQ(first.move->x, 1585);
    EXPECT_EQ(first.move->y, 1035);
    EXPECT_EQ(first.move->height, 228);

    WindowPlacement top{};
    // There are 47 steps of 5, so the rise is 235. This is the first multiple of 5 that puts the
    // bottom more than one step above 1040 (230 leaves 2 pixels, 235 leaves 7), so the top is at
    // 805 and the bottom at 1033.
    EXPECT_EQ(RiseFully(motion, kScreen, &top) + 1, 47);
    EXPECT_EQ(motion.Rise(), 235);
    EXPECT_EQ(top.y, 805);
    EXPECT_EQ(top.y + top.height, 1033);
}

TEST(SlideMotion, PlacementUsesTheWorkAreasSizeNotItsEdges) {
    struct row {
        WorkArea area;
        int x;
        int firstY;
    };
    // Placement uses only the area's width and height. A width of 1860 gives x = 1860 - 330 - 5 =
    // 1525, and a height of 1040 gives y = 1035 even when the top edge is at 40.
    const row rows[] = {
        {{60, 0, 1920, 1040}, 1525, 1035},   // task bar on the left
        {{0, 40, 1920, 1080}, 1585, 1035},   // task bar at the top
        {{0, 0, 1920, 1080}, 1585, 1075},
    };
    for (const auto& r : rows) {
        SlideMotion motion(330, 228);
        const SlideStep step = motion.OnTimer(IDT_SLIDE_IN, r.area);
        ASSERT_TRUE(step.move);
        EXPECT_EQ(step.move->x, r.x);
        EXPECT_EQ(step.move->y, r.firstY);
    }
}

TEST(SlideMotion, HoldsThenSinksAndShrinksToNothing) {
    SlideMotion motion(330, 228);
    RiseFully(motion, kScreen);

    // The hide-delay tick moves nothing; it only starts the slide-out timer at 20 ms.
    const SlideStep hide = motion.OnTimer(IDT_HIDE_DELAY, kScreen);
    EXPECT_EQ(hide.killTimer, IDT_HIDE_DELAY);
    EXPECT_EQ(hide.setTimer, IDT_SLIDE_OUT);
    EXPECT_EQ(hide.setTimerMs, 20u);
    EXPECT_FALSE(hide.move);

    // On the way out, each tick lowers the rise by 5 and the height shrinks with it, so the window
    // sinks while its bottom stays put.
    int expectedRise = 235;
    for (;;) {
        const SlideStep step = motion.OnTimer(IDT_SLIDE_OUT, kScreen);
        if (!step.move) {
            EXPECT_EQ(step.killTimer, IDT_SLIDE_OUT);
            EXPECT_TRUE(step.clearAlerts);
            break;
        }
        expectedRise -= 5;
        EXPECT_EQ(step.move->height, expectedRise);
        EXPECT_EQ(step.move->y + step.move->height, 1040);  // bottom stays on the base line
        EXPECT_FALSE(step.clearAlerts);
    }
    EXPECT_EQ(motion.Rise(), -5);
}

// While holding, a new slide-in tick finds the rise complete and hands over again without moving.
TEST(SlideMotion, AlertWhileHoldingRestartsTheHoldAtOnce) {
    SlideMotion motion(330, 228);
    RiseFully(motion, kScreen);
    // The new alert sets IDT_SLIDE_IN again; its first tick finds the window
    // risen and starts the five minutes over.
    EXPECT_EQ(RiseFully(motion, kScreen), 0);
    EXPECT_EQ(motion.Rise(), 235);
}

// Ten slide-out ticks take the rise from 235 to 185. The next slide-in tick climbs from there to
// 190 at full height, and 9 more steps reach 235.
TEST(SlideMotion, AlertDuringSlideOutRisesFromWhereItWas) {
    SlideMotion motion(330, 228);
    RiseFully(motion, kScreen);
    motion.OnTimer(IDT_HIDE_DELAY, kScreen);
    for (int i = 0; i < 10; ++i) motion.OnTimer(IDT_SLIDE_OUT, kScreen);
    ASSERT_EQ(motion.Rise(), 185);

    const SlideStep step = motion.OnTimer(IDT_SLIDE_IN, kScreen);
    ASSERT_TRUE(step.move);
    EXPECT_EQ(motion.Rise(), 190);
    EXPECT_EQ(step.move->height, 228);  // full size again while rising
    EXPECT_EQ(RiseFully(motion, kScreen), 9);
}

// After the clearing tick the rise is -5, so the next slide-in tick brings it to 0, with the top
// on the base line at 1040.
TEST(SlideMotion, EmptiedWindowRisesFromTheBottomAgain) {
    SlideMotion motion(330, 228);
    RiseFully(motion, kScreen);
    motion.OnTimer(IDT_HIDE_DELAY, kScreen);
    while (!motion.OnTimer(IDT_SLIDE_OUT, kScreen).clearAlerts) {
    }
    const SlideStep step = motion.OnTimer(IDT_SLIDE_IN, kScreen);
    ASSERT_TRUE(step.move);
    EXPECT_EQ(motion.Rise(), 0);
    EXPECT_EQ(step.move->y, 1040);
}

// An unknown timer id returns an empty step and leaves the rise unchanged.
TEST(SlideMotion, OtherTimersDoNothing) {
    SlideMotion motion(330, 228);
    const SlideStep step = motion.OnTimer(1, kScreen);
    EXPECT_FALSE(step.move || step.killTimer || step.setTimer || step.clearAlerts);
    EXPECT_EQ(motion.Rise(), 0);
}

// At a higher DPI the window is larger and every 5 pixels is one step at
// that DPI: 6 at 120, 8 at 144, 10 at 192.
TEST(SlideMotion, StepsMarginAndGapFollowTheDpi) {
    struct row {
        int width, height, step;
    };
    // For 660 by 456 with a step of 10, the rise ends at 470, the first multiple of 10 that leaves
    // a gap over 10 (14), and x is 1920 - 660 - 10 = 1250.
    const row rows[] = {{330, 228, 5}, {413, 285, 6}, {495, 342, 8}, {660, 456, 10}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.step);
        SlideMotion motion(r.width, r.height, r.step);
        WindowPlacement top{};
        RiseFully(motion, kScreen, &top);
        EXPECT_EQ(motion.Rise() % r.step, 0);
        EXPECT_EQ(top.x, 1920 - r.width - r.step);
        const int gap = 1040 - (top.y + top.height);
        EXPECT_GT(gap, r.step);
        EXPECT_LE(gap, 2 * r.step);

        motion.OnTimer(IDT_HIDE_DELAY, kScreen);
        while (!motion.OnTimer(IDT_SLIDE_OUT, kScreen).clearAlerts) {
        }
        EXPECT_EQ(motion.Rise(), -r.step);
    }
}

// Ten ticks of 5 reach 50. Resizing to a step of 8 keeps the ten steps, giving 80; the next tick
// reaches 88, at x = 1920 - 495 - 8 = 1417. Going back to 5 after eleven steps gives 55, and the
// rise then ends at 235, as a rise at 96 DPI does.
TEST(SlideMotion, ResizeKeepsTheCountOfStepsAndGoesOn) {
    SlideMotion motion(330, 228);
    for (int i = 0; i < 10; ++i) motion.OnTimer(IDT_SLIDE_IN, kScreen);
    ASSERT_EQ(motion.Rise(), 50);

    motion.Resize(495, 342, 8);  // to 144 DPI, ten steps up
    EXPECT_EQ(motion.Rise(), 80);
    EXPECT_EQ(motion.Width(), 495);
    EXPECT_EQ(motion.Height(), 342);
    const SlideStep step = motion.OnTimer(IDT_SLIDE_IN, kScreen);
    ASSERT_TRUE(step.move);
    EXPECT_EQ(motion.Rise(), 88);
    EXPECT_EQ(step.move->x, 1920 - 495 - 8);
    EXPECT_EQ(step.move->height, 342);

    motion.Resize(330, 228, 5);  // and back: eleven steps of 5
    EXPECT_EQ(motion.Rise(), 55);
    WindowPlacement top{};
    RiseFully(motion, kScreen, &top);
    EXPECT_EQ(motion.Rise(), 235);  // where a rise at 96 DPI ends
}

// A zero or negative step, whether given at construction or to Resize, leaves Step() at 5.
TEST(SlideMotion, ANonPositiveStepFallsBackToFivePixels) {
    for (const int bad : {0, -3}) {
        SlideMotion motion(330, 228, bad);
        EXPECT_EQ(motion.Step(), 5);
        motion.Resize(330, 228, bad);
        EXPECT_EQ(motion.Step(), 5);
    }
}

}  // namespace
}  // namespace korvanel
