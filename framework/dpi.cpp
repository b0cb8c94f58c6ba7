/*
 * Finds the DPI a window is shown at and rescales dialog layouts to match it. User32 functions
 * newer than Windows 7 are looked up at run time, so each caller falls back when one is missing.
 * FitDialogToDpi rescales a dialog once, by comparing its dialog base units with those its font
 * would have at 96 DPI. CDpiLayout stores child rectangles at one DPI, and Apply always scales
 * from those stored values, so repeated DPI changes do not pile up rounding. Capture must run
 * before Apply.
 */
#include "framework/dpi.hpp"

namespace {

// Functions newer than Windows 7, found at run time.
template <class Function>
Function User32Function(const char* name) {
    // A missing module or export yields null, which every caller checks before calling.
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)))
                  : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
using GetThreadDpiAwarenessContextFn = HANDLE(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFn = int(WINAPI*)(HANDLE);

constexpr int kDialogDpiChangeDisableAll = 1;  // DDC_DISABLE_ALL

// MulDiv rounds to the nearest value, so 10 scaled from 96 to 144 gives 15.
int ScaleBetween(int value, UINT to, UINT from) {
    return ::MulDiv(value, static_cast<int>(to), static_cast<int>(from));
}

}  // namespace

// An unavailable DC or a non-positive answer gives kBaseDpi.
UINT ScreenDpi(HWND window) {
    CClientDC dc(window);
    const int dpi = dc.get() ? ::GetDeviceCaps(dc.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : korvanel::kBaseDpi;
}

UINT DpiForWindow(HWND window) {
    // The function-local static looks the function up once, on the first call. A zero result also
    // falls back to the DC.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    return ScreenDpi(window);
}

bool TakeOverDialogDpiChange(HWND dialog) {
    // Disabling all of the dialog manager's DPI handling leaves fonts and layout to the caller.
    // Returns false when the function is unavailable or the call fails.
    static const auto set = User32Function<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    return set && set(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);
}

// Returns -1 when either function is missing.
int ThreadDpiAwareness() {
    static const auto context = User32Function<GetThreadDpiAwarenessContextFn>("GetThreadDpiAwarenessContext");
    static const auto awareness =
        User32Function<GetAwarenessFromDpiAwarenessContextFn>("GetAwarenessFromDpiAwarenessContext");
    if (!context || !awareness) return -1;
    return awareness(context());
}

namespace {

// Average character width and height of font, as the dialog manager takes
// them for its units (the mean of the 52 letters, rounded).
SIZE BaseUnits(HFONT font) {
    CClientDC dc(nullptr);
    CScopedSelect select(dc.get(), font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.get(), &metrics);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    ::GetTextExtentPoint32W(dc.get(), kLetters, 52, &letters);
    // Integer rounding of cx/52. For example, an extent of 364 px gives 364/26 = 14, and then
    // (14+1)/2 = 7.
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Rounds half away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
LONG Scaled(LONG value, double factor) { return static_cast<LONG>(value * factor + (value < 0 ? -0.5 : 0.5)); }

}  // namespace

void FitDialogToDpi(HWND dialog, UINT dpi) {
    // A DPI of 0 is treated as unknown.
    if (dpi == korvanel::kBaseDpi || dpi == 0) return;
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW info{};
    if (!font || !::GetObjectW(font, sizeof info, &info)) return;
    // The same font at 96 DPI: its size in points, then in pixels at 96.
    const int points = ::MulDiv(info.lfHeight < 0 ? -info.lfHeight : info.lfHeight, 72, static_cast<int>(dpi));
    info.lfHeight = -::MulDiv(points, korvanel::kBaseDpi, 72);
    info.lfWidth = 0;
    const CFont base(::CreateFontIndirectW(&info));
    if (!base) return;
    const SIZE at96 = BaseUnits(base.get());
    // Mapping 4 by 8 dialog units gives the dialog's actual base units in pixels.
    RECT units{0, 0, 4, 8};  // one base unit each way, as the dialog has them
    if (!::MapDialogRect(dialog, &units) || units.right <= 0 || units.bottom <= 0) return;
    // This is the base unit the 96 DPI font would have at dpi, divided by the one the dialog has.
    // For example, 7 at 144 DPI against 7 gives 10.5/7 = 1.5.
    const double fx = at96.cx * static_cast<double>(dpi) / korvanel::kBaseDpi / units.right;
    const double fy = at96.cy * static_cast<double>(dpi) / korvanel::kBaseDpi / units.bottom;
    // Factors of exactly 1 mean the dialog already fits dpi.
    if (fx == 1.0 && fy == 1.0) return;

    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
        // Edges are scaled in dialog client coordinates and the size is derived from them.
        const LONG left = Scaled(r.left, fx), top = Scaled(r.top, fy);
        ::SetWindowPos(child, nullptr, left, top, Scaled(r.right, fx) - left, Scaled(r.bottom, fy) - top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The outer size uses the same factors, and the position is kept.
    RECT window{};
    ::GetWindowRect(dialog, &window);
    ::SetWindowPos(dialog, nullptr, 0, 0, Scaled(window.right - window.left, fx),
                   Scaled(window.bottom - window.top, fy), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Clears any scaled font left from an earlier capture. The `skip` child is not recorded, so Apply
// never moves it.
void CDpiLayout::Capture(HWND dialog, UINT dpi, HWND skip) {
    m_dialog = dialog;
    m_dpi = dpi;
    m_controls.clear();
    m_scaledFont.DeleteObject();
    m_dialogFont = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child == skip) continue;
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
        // The flag stays false when the dialog has no font.
        m_controls.push_back({child, rect, m_dialogFont && font == m_dialogFont});
    }
}

void CDpiLayout::Apply(UINT dpi) {
    // Does nothing before Capture.
    if (!m_dialog) return;
    // The controls hold the last scaled font until the loop below.
    const CFont previous = std::move(m_scaledFont);
    // The dialog's font at dpi; at the captured DPI, the dialog's own again.
    HFONT font = m_dialogFont;
    // For example, -12 scaled from 96 to 120 gives -15. If the font cannot be created, the
    // dialog's own font is used.
    if (dpi != m_dpi && m_dialogFont) {
        LOGFONTW info{};
        if (::GetObjectW(m_dialogFont, sizeof info, &info)) {
            info.lfHeight = ScaleBetween(info.lfHeight, dpi, m_dpi);
            info.lfWidth = ScaleBetween(info.lfWidth, dpi, m_dpi);
            m_scaledFont.Attach(::CreateFontIndirectW(&info));
            if (m_scaledFont) font = m_scaledFont.get();
        }
    }
    for (const Control& c : m_controls) {
        if (::GetParent(c.window) != m_dialog) continue;  // gone since the capture
        // Scale the edges, not the sizes, so neighbours stay neighbours.
        const int left = ScaleBetween(c.rect.left, dpi, m_dpi);
        const int top = ScaleBetween(c.rect.top, dpi, m_dpi);
        const int right = ScaleBetween(c.rect.right, dpi, m_dpi);
        const int bottom = ScaleBetween(c.rect.bottom, dpi, m_dpi);
        ::SetWindowPos(c.window, nullptr, left, top, right - left, bottom - top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // Only controls that had the dialog font at capture get the new font. FALSE skips the
        // redraw.
        if (c.dialogFont) ::SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}
