/*
 * Steps a three-phase slide as a plain state machine: each timer tick updates the rise and returns
 * a SlideStep that the window glue carries out. Slide-in ends by starting the hide delay, and the
 * hide delay ends by starting slide-out.
 */
#include "popup/slide_motion.hpp"

namespace korvanel {

SlideStep SlideMotion::OnTimer(unsigned timerId, const WorkArea& area) {
    const int x = area.right - area.left - m_nWidth - m_nStep;
    const int baseLine = area.bottom - area.top;
    SlideStep step;
    switch (timerId) {
    case IDT_SLIDE_IN:
        // Stops only once the rise exceeds height plus a step: with height 100 and step 5 the rise
        // grows to 110, then the next tick stops, leaving the bottom 10 pixels above the base
        // line.
        if (m_nRise > m_nHeight + m_nStep) {
            step.killTimer = IDT_SLIDE_IN;
            step.setTimer = IDT_HIDE_DELAY;
            step.setTimerMs = kHideDelayMs;
        } else {
            m_nRise += m_nStep;
            step.move = WindowPlacement{x, baseLine - m_nRise, m_nWidth, m_nHeight};
            step.invalidate = true;
        }
        break;
    case IDT_SLIDE_OUT:
        // Ends one tick after the rise has gone below zero; clearAlerts tells the glue the popup
        // is gone.
        if (m_nRise < 0) {
            step.killTimer = IDT_SLIDE_OUT;
            step.clearAlerts = true;
        } else {
            m_nRise -= m_nStep;
            // Bottom edge stays on the base line; the last step asks for a
            // height of minus one step, which leaves no visible area.
            step.move = WindowPlacement{x, baseLine - m_nRise, m_nWidth, m_nRise};
        }
        break;
    case IDT_HIDE_DELAY:
        step.killTimer = IDT_HIDE_DELAY;
        step.setTimer = IDT_SLIDE_OUT;
        step.setTimerMs = kSlideStepMs;
        break;
    default:
        break;
    }
    return step;
}

void SlideMotion::Resize(int width, int height, int step) {
    if (step <= 0) step = kSlideStepPixels;
    // Keeps the count of steps: a rise of 30 at step 5 (six steps) becomes 36 at step 6. The
    // constructor keeps m_nStep above zero, so the division is defined.
    m_nRise = m_nRise / m_nStep * step;
    m_nWidth = width;
    m_nHeight = height;
    m_nStep = step;
}

}  // namespace korvanel
