// Started by CTest under Wine with a locale in its environment:
//   popup_language_probe <language id, hex> <heading> <heading face> <text face> <picture.bmp>
// Texts are comma-separated hex code points ("-" for none). Shows one alert
// in the real popup, lets it rise, checks the language's heading and faces
// and the placement, and saves a picture of it. Exit code 0 on success.
#include <windows.h>

#include <cwchar>
#include <string>

#include "framework/dpi_scale.hpp"
#include "popup/alert_popup.hpp"
#include "popup/slide_motion.hpp"
#include "res/resource.h"
#include "tests/popup/popup_probe.hpp"
#include "tests/popup/popup_view.hpp"

namespace {

std::wstring CodePoints(const wchar_t* arg) {
    std::wstring text;
    if (std::wcscmp(arg, L"-") == 0) return text;
    for (const wchar_t* p = arg; *p;) {
        wchar_t* end = nullptr;
        text += static_cast<wchar_t>(std::wcstoul(p, &end, 16));
        p = *end == L',' ? end + 1 : end;
    }
    return text;
}

std::wstring FaceOf(HWND control) {
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    if (!font) return L"";
    LOGFONTW info{};
    ::GetObjectW(font, sizeof info, &info);
    return info.lfFaceName;
}


}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 6) return 2;
    const auto language = static_cast<LANGID>(std::wcstoul(argv[1], nullptr, 16));
    const std::wstring heading = CodePoints(argv[2]);
    const std::wstring headingFace = CodePoints(argv[3]);
    const std::wstring textFace = CodePoints(argv[4]);
    const std::wstring picture = WindowsPath(argv[5]);

    Check(::GetSystemDefaultLangID() == language, "system language follows the locale");

    korvanel::AlertRecord alert;
    alert.Title = language == 0x0409 ? L"Server maintenance" : L"\u670d\u52a1\u5668\u7ef4\u62a4";
    alert.HasTitle = 1;
    alert.Info = language == 0x0409 ? L"The file server restarts at 22:00. Save your work."
                                    : L"\u6587\u4ef6\u670d\u52a1\u5668\u5c06\u4e8e 22:00 \u91cd\u542f\u3002";
    alert.Link = L"https://intranet.example/tickets?id=42";
    alert.HasLink = 1;
    ShowNewAlert(alert);
    ShowNewAlert(alert);
    if (!g_pInformationDlg) return 3;
    const HWND popup = g_pInformationDlg->GetSafeHwnd();
    // The real timers: 47 to 57 steps of 20 ms, given room for a busy machine.
    // Risen once the bottom stands more than one step and at most two above
    // the base line (the template's place, high up, does not count).
    const int step = korvanel::ScaleToDpi(korvanel::kSlideStepPixels, static_cast<int>(g_pInformationDlg->Dpi()));
    const auto risen = [popup, step] {
        RECT r{};
        ::GetWindowRect(popup, &r);
        const int gap = popup_view::BaseLine() - r.bottom;
        return gap > step && gap <= 2 * step;
    };
    for (const DWORD until = ::GetTickCount() + 15000; !risen() && ::GetTickCount() < until;) Pump(20);
    Pump(100);  // the tick that starts the hold

    Check(TextOf(::GetDlgItem(popup, IDC_STATIC_HEADING)) == heading, "heading text");
    Check(FaceOf(::GetDlgItem(popup, IDC_STATIC_HEADING)) == headingFace, "heading face");
    Check(FaceOf(::GetDlgItem(popup, IDC_EDIT_TITLE)) == textFace, "title face");
    Check(FaceOf(::GetDlgItem(popup, IDC_EDIT_INFO)) == textFace, "text face");
    Check(TextOf(::GetDlgItem(popup, IDC_STATIC_PAGE)) == L"2/2", "page counter");

    RECT work{}, r{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(popup, &r);
    Check(r.left == work.right - work.left - (r.right - r.left) - 5, "5 pixels in from the right");
    const int gap = work.bottom - work.top - r.bottom;
    Check(gap > 5 && gap <= 10, "risen to just above the bottom");
    Check((::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "topmost");

    Check(SavePicture(popup, picture), "picture saved");
    DestroyPopup();
    return ProbeExitCode();
}
