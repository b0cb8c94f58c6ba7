#pragma once
// DPI of windows, and moving a dialog's controls from one DPI to another.
// The arithmetic is in dpi_scale.hpp.
#include <windows.h>

#include <vector>

#include "framework/dpi_scale.hpp"
#include "framework/gdi.hpp"

// The DPI window is shown at: GetDpiForWindow where the system has it
// (Windows 10 1607 on; looked up at run time so the program still starts on
// Windows 7), else ScreenDpi.
UINT DpiForWindow(HWND window);
// LOGPIXELSY of the window's DC: the system DPI, what Windows 7 and 8 give.
UINT ScreenDpi(HWND window);

// Switches off the dialog manager's own answer to a DPI change (per-monitor
// v2, Windows 10 1703 on): it would put the template's font on every control,
// our own fonts included. The dialog then handles WM_DPICHANGED alone. False
// where the system has no such switch (nothing to switch off there).
bool TakeOverDialogDpiChange(HWND dialog);

// Lays a dialog made from a template at dpi out as it is at 96 DPI, scaled
// by dpi / 96: the window and every control. The dialog manager lays a
// template out in units of the dialog font at the DPI, and a font's width
// does not grow in step with the DPI (8-point Tahoma is 6 pixels wide on
// average at 96 DPI and 7 at 120, not 7.5), so a dialog whose pictures and
// fonts scale exactly would lose its proportions. Nothing to do at 96 DPI.
void FitDialogToDpi(HWND dialog, UINT dpi);

// The DPI awareness of the calling thread: 0 unaware, 1 system, 2 per
// monitor; -1 where the system cannot tell (before Windows 10 1607).
int ThreadDpiAwareness();

// Remembers where a dialog's controls stand at one DPI and moves them to
// where they belong at another. Every move scales from that first layout, so
// going back and forth leaves no rounding drift. Controls that use the
// dialog's font get that font at the new DPI; controls with fonts of their
// own keep them (their owner sets them).
class CDpiLayout {
public:
    // Takes the layout of dialog's children at dpi, except skip.
    void Capture(HWND dialog, UINT dpi, HWND skip = nullptr);
    bool Captured() const { return m_dialog != nullptr; }
    UINT CapturedDpi() const { return m_dpi; }
    // Moves the captured controls (those still the dialog's) to dpi.
    void Apply(UINT dpi);

private:
    struct Control {
        HWND window;
        RECT rect;  // in the dialog's client coordinates
        bool dialogFont;
    };
    HWND m_dialog = nullptr;
    UINT m_dpi = korvanel::kBaseDpi;
    std::vector<Control> m_controls;
    HFONT m_dialogFont = nullptr;  // the dialog's, borrowed
    CFont m_scaledFont;            // the dialog's font at the last DPI applied
};
