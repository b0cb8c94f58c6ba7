// Started through run_at_dpi.sh in a Wine prefix whose display is at DPI:
//   popup_dpi_probe <dpi> <measurements file> [picture.bmp]
// Shows one alert in the real popup, lets it rise, and checks in-process
// that everything follows the DPI: images of the nearest drawn scale, fonts,
// the link label's font and hit rectangle, the slide step, no control
// clipped by the window, every text inside its control, no control over
// another's text. Writes one line of measurements for the proportions check
// (dpi_proportions.sh) and, when asked, a picture. Exit code 0 on success.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "framework/dpi.hpp"
#include "popup/alert_popup.hpp"
#include "res/resource.h"
#include "tests/popup/popup_probe.hpp"
#include "tests/popup/popup_view.hpp"

namespace {

using korvanel::ImageLength;
using korvanel::ScaleToDpi;

void CheckEqual(long actual, long expected, const std::string& what) {
    Check(actual == expected, what + " is " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

RECT ClientRectOf(HWND popup, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(HWND_DESKTOP, popup, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HFONT FontOf(HWND control) { return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)); }

LONG FontHeight(HFONT font) {
    LOGFONTW info{};
    return font && ::GetObjectW(font, sizeof info, &info) ? info.lfHeight : 0;
}

// The size text takes in font; with a width, wrapped to it as an edit does.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text, int wrapWidth = 0) {
    HDC dc = ::GetDC(window);
    const HGDIOBJ old = ::SelectObject(dc, font);
    RECT r{0, 0, wrapWidth ? wrapWidth : 10000, 0};
    ::DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (wrapWidth ? DT_WORDBREAK : DT_SINGLELINE));
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return {Width(r), Height(r)};
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}


}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const int dpi = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const int percent = korvanel::NearestImageScale(dpi);

    korvanel::AlertRecord alert;
    alert.Title = L"Server maintenance";
    alert.HasTitle = 1;
    alert.Info = L"The file server restarts at 22:00. Save your work.";
    alert.Link = L"https://intranet.example/tickets?id=42";
    alert.HasLink = 1;
    ShowNewAlert(alert);
    ShowNewAlert(alert);
    if (!g_pInformationDlg) return 3;
    const HWND popup = g_pInformationDlg->GetSafeHwnd();
    const auto item = [popup](int id) { return ::GetDlgItem(popup, id); };

    // The rise, tick by tick, without waiting for the timer.
    for (const UINT id : {10u, 11u, 12u}) ::KillTimer(popup, id);
    const int step = popup_view::SlideToTheEnd(popup, 10);
    Pump(300);

    Check(ThreadDpiAwareness() == 2, "per-monitor aware (the manifest is honoured)");
    CheckEqual(DpiForWindow(popup), dpi, "GetDpiForWindow");
    CheckEqual(ScreenDpi(popup), dpi, "LOGPIXELSY (the Windows 7 path)");
    CheckEqual(g_pInformationDlg->Dpi(), dpi, "the popup's DPI");

    RECT client{};
    ::GetClientRect(popup, &client);
    RECT face = client;
    ::InflateRect(&face, -1, -1);  // inside the 1-pixel frame

    // Images of the nearest drawn scale, each button its face's size.
    const RECT close = ClientRectOf(popup, item(IDC_BUTTON_CLOSE));
    const RECT pre = ClientRectOf(popup, item(IDC_BUTTON_PRE));
    const RECT next = ClientRectOf(popup, item(IDC_BUTTON_NE));
    CheckEqual(Width(close), ImageLength(24, percent), "close button width");
    CheckEqual(Height(close), ImageLength(24, percent), "close button height");
    CheckEqual(Width(pre), ImageLength(16, percent), "previous button");
    CheckEqual(Width(next), ImageLength(16, percent), "next button");
    const HWND iconStatic = item(-1);
    const int icon = popup_view::IconWidth(iconStatic);
    CheckEqual(icon, ImageLength(32, percent), "icon");

    // Fonts at the DPI.
    const HWND heading = item(IDC_STATIC_HEADING), title = item(IDC_EDIT_TITLE), info = item(IDC_EDIT_INFO);
    const HWND counter = item(IDC_STATIC_PAGE);
    CheckEqual(FontHeight(FontOf(heading)), ScaleToDpi(18, dpi), "heading font");
    CheckEqual(FontHeight(FontOf(title)), ScaleToDpi(17, dpi), "title font");
    CheckEqual(FontHeight(FontOf(info)), ScaleToDpi(15, dpi), "text font");

    // The link label: font and hit rectangle at the placeholder's corner.
    const LinkLabel* found = popup_view::LinkLabelOf(popup);
    if (!found) {
        Check(false, "the popup has its link label");
        return 1;
    }
    const LinkLabel& link = *found;
    const RECT label = ClientRectOf(popup, link.hwnd);
    const RECT place = ClientRectOf(popup, item(IDC_STATIC_LINK));
    CheckEqual(FontHeight(link.font.get()), ScaleToDpi(12, dpi), "link font");
    CheckEqual(Width(label), ScaleToDpi(80, dpi), "link width");
    CheckEqual(Height(label), ScaleToDpi(20, dpi), "link height");
    Check(label.left == place.left && label.top == place.top, "link at its placeholder");

    // Nothing clipped: every shown control inside the face.
    for (HWND child = ::GetWindow(popup, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        const RECT r = ClientRectOf(popup, child);
        Check(Inside(r, face), "control " + std::to_string(::GetDlgCtrlID(child)) + " inside the window");
    }

    // Every text inside its control.
    const RECT headingRect = ClientRectOf(popup, heading);
    const SIZE headingText = TextSize(popup, FontOf(heading), TextOf(heading));
    Check(headingText.cx <= Width(headingRect) && headingText.cy <= Height(headingRect), "heading text fits");
    const SIZE titleText = TextSize(popup, FontOf(title), TextOf(title));
    RECT titleRect{};
    ::SendMessageW(title, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&titleRect));
    Check(titleText.cx <= Width(titleRect) && titleText.cy <= Height(titleRect), "title text fits");
    RECT infoRect{};
    ::SendMessageW(info, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&infoRect));
    const SIZE infoText = TextSize(popup, FontOf(info), TextOf(info), Width(infoRect));
    Check(infoText.cy <= Height(infoRect), "text fits");
    const RECT counterRect = ClientRectOf(popup, counter);
    const SIZE counterText = TextSize(popup, FontOf(counter), TextOf(counter));
    Check(counterText.cx <= Width(counterRect) && counterText.cy <= Height(counterRect), "counter fits");
    const SIZE linkText = TextSize(popup, link.font.get(), link.text.get());
    Check(linkText.cx <= Width(label) && linkText.cy <= Height(label), "link text fits its label");

    // Nothing over another's text: the icon left of the heading's text, the
    // close button right of it; the paging buttons side by side left of the
    // counter's (centred) text; the bottom row under the line.
    const RECT iconRect = ClientRectOf(popup, iconStatic);
    Check(iconRect.left + icon <= headingRect.left, "icon clear of the heading");
    Check(headingRect.left + headingText.cx <= close.left, "heading clear of the close button");
    Check(pre.right <= next.left, "paging buttons side by side");
    const int counterTextLeft = counterRect.left + (Width(counterRect) - counterText.cx) / 2;
    Check(next.right <= counterTextLeft, "next button clear of the counter");
    const RECT line = ClientRectOf(popup, item(IDC_STATIC_LINE));
    Check(pre.top >= line.bottom && label.top >= line.bottom, "bottom row under the line");
    Check(label.right <= pre.left, "link clear of the paging buttons");

    // Placement: one step in from the right, risen to between one and two
    // steps above the bottom.
    RECT work{}, window{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(popup, &window);
    CheckEqual(step, ScaleToDpi(5, dpi), "slide step");
    CheckEqual(work.right - work.left - window.right, step, "gap to the right");
    const int gap = work.bottom - work.top - window.bottom;
    Check(gap > step && gap <= 2 * step, "risen to just above the bottom");

    if (FILE* f = _wfopen(WindowsPath(argv[2]).c_str(), L"w")) {
        std::fprintf(f,
                     "dpi=%d popup_w=%d popup_h=%d close=%d arrow=%d icon=%d heading=%ld title=%ld "
                     "info=%ld link_font=%ld link_w=%d link_h=%d step=%d\n",
                     dpi, Width(window), Height(window), Width(close), Width(pre), icon,
                     FontHeight(FontOf(heading)), FontHeight(FontOf(title)), FontHeight(FontOf(info)),
                     FontHeight(link.font.get()), Width(label), Height(label), step);
        std::fclose(f);
    } else {
        Check(false, "measurements written");
    }
    if (argc > 3) Check(SavePicture(popup, WindowsPath(argv[3])), "picture saved");
    DestroyPopup();
    return ProbeExitCode();
}
