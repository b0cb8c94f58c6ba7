#pragma once
// Message numbers of our own and the typed crackers a message map uses: each
// message's wParam and lParam are unpacked once, here, so handlers take real
// types and no handler casts a message parameter itself.
#include <windows.h>

// A parent hands some notifications back to the child object that owns the
// drawing: WM_CTLCOLOR* arrives at the child as WM_REFLECT_CTLCOLOR
// (wParam: HDC, lParam: CTLCOLOR_* type, result: HBRUSH or 0 for "not mine"),
// WM_DRAWITEM as WM_REFLECT_DRAWITEM (lParam: DRAWITEMSTRUCT*).
inline constexpr UINT WM_REFLECT_CTLCOLOR = WM_APP + 0x3E00;
inline constexpr UINT WM_REFLECT_DRAWITEM = WM_APP + 0x3E01;

// ---- WM_CTLCOLOR* and its reflection ----

inline bool IsCtlColorMessage(UINT message) {
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}
// WM_CTLCOLORMSGBOX + CTLCOLOR_x == WM_CTLCOLORx for every type.
inline UINT CtlColorType(UINT message) { return message - WM_CTLCOLORMSGBOX; }
inline HDC HdcOf(WPARAM wParam) { return reinterpret_cast<HDC>(wParam); }
inline HWND HwndOf(LPARAM lParam) { return reinterpret_cast<HWND>(lParam); }

// ---- WM_COMMAND ----

inline int CommandId(WPARAM wParam) { return LOWORD(wParam); }
inline UINT CommandCode(WPARAM wParam) { return HIWORD(wParam); }
inline bool IsClicked(WPARAM wParam, int id) {
    return CommandId(wParam) == id && CommandCode(wParam) == BN_CLICKED;
}
// The control a BN_CLICKED came from, for a switch over control ids;
// kNoClick for every other notification.
inline constexpr int kNoClick = -1;
inline int ClickedId(WPARAM wParam) {
    return CommandCode(wParam) == BN_CLICKED ? CommandId(wParam) : kNoClick;
}

// ---- other messages ----

// WM_TIMER: the timer's id.
inline UINT_PTR TimerIdOf(WPARAM wParam) { return wParam; }
// WM_SYSCOMMAND: the command; the system keeps the low four bits for itself.
inline UINT SysCommandOf(WPARAM wParam) { return static_cast<UINT>(wParam & 0xFFF0); }
// Mouse and hit-test messages: a point with signed coordinates (a monitor
// left of or above the primary one has negative ones), and back.
inline POINT PointOf(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
inline LPARAM PointParam(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}
// WM_DPICHANGED: the window's new DPI (the same both ways) and the rectangle
// the system suggests for it.
inline UINT DpiOf(WPARAM wParam) { return HIWORD(wParam); }
inline const RECT& SuggestedRectOf(LPARAM lParam) { return *reinterpret_cast<const RECT*>(lParam); }
// WM_DRAWITEM and its reflection.
inline const DRAWITEMSTRUCT& DrawItemOf(LPARAM lParam) {
    return *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
}

// ---- results ----

inline LRESULT BrushResult(HBRUSH brush) { return reinterpret_cast<LRESULT>(brush); }
inline LRESULT CursorResult(HCURSOR cursor) { return reinterpret_cast<LRESULT>(cursor); }
