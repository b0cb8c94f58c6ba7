#pragma once
// The popup as its windows show it, for tests and probes: its link label,
// found through the window property the label's procedure uses, its
// images, and its slide, read from where the window stands.
#include <windows.h>

#include <cstdlib>

#include "framework/gdi.hpp"
#include "popup/link_label.hpp"

namespace popup_view {

// The record of the popup's "Click to enter" label, or null when it has none.
inline const LinkLabel* LinkLabelOf(HWND popup) {
    for (HWND child = ::GetWindow(popup, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (const auto* label = static_cast<const LinkLabel*>(::GetPropW(child, L"CLASSPOINTER"))) {
            return label;
        }
    }
    return nullptr;
}

inline HWND LinkLabelWindow(HWND popup) {
    const LinkLabel* label = LinkLabelOf(popup);
    return label ? label->hwnd : nullptr;
}

// The width of the icon an SS_ICON static shows.
inline int IconWidth(HWND iconStatic) {
    return ::ImageWidth(reinterpret_cast<HICON>(::SendMessageW(iconStatic, STM_GETICON, 0, 0)));
}

// The line the popup rises from: the work area's height.
inline int BaseLine() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom - work.top;
}

// How far the popup's top stands above the base line: its rise, once a
// slide tick has placed it.
inline int RiseOf(HWND popup) {
    RECT r{};
    ::GetWindowRect(popup, &r);
    return BaseLine() - r.top;
}

// Sends slide timer ticks until one leaves the window where it was (the
// tick that ends the rise, or the one that ends the slide-out and empties
// the list). Returns how far each tick moved the window, the first (from
// wherever the window stood) not counted; 0 when the moves were not all
// alike or the slide did not end.
inline int SlideToTheEnd(HWND popup, UINT timer) {
    RECT before{};
    ::GetWindowRect(popup, &before);
    int step = 0;
    bool even = true;
    for (int tick = 0; tick < 1000; ++tick) {
        ::SendMessageW(popup, WM_TIMER, timer, 0);
        RECT now{};
        ::GetWindowRect(popup, &now);
        if (now.left == before.left && now.top == before.top) return even ? step : 0;
        if (tick > 0) {
            const int moved = std::abs(now.top - before.top);
            if (step != 0 && moved != step) even = false;
            step = moved;
        }
        before = now;
    }
    return 0;
}

}  // namespace popup_view
