/*
 * Makes the popup's link label, shows it for each alert page and opens the link when it is
 * clicked. SetupEnterLink destroys any earlier label and builds a new one over the popup's
 * IDC_STATIC_LINK control, with its size, font and cursor set for the DPI and its face, text and
 * width chosen for the language. ShowEnterLink and RescaleEnterLink both rebuild the label through
 * SetupEnterLink. The first stores a new page's link, and the second keeps the label's shown or
 * hidden state. A click calls OpenCurrentLink, which opens g_strCurrentLink only when it passes
 * the web-address check.
 */
#include "popup/enter_link.hpp"

#include <shellapi.h>

#include "log/write_log.hpp"
#include "framework/dpi.hpp"
#include "popup/popup_look.hpp"
#include "popup/shell_open.hpp"
#include "res/resource.h"
#include "service/web_link.hpp"

std::wstring g_strCurrentLink;

namespace {

constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr int kLabelHeight = 20;
constexpr int kFontHeight = 12;

// The hand at the drawn scale nearest to dpi; resource cursors are shared
// and never destroyed.
HCURSOR LinkCursor(UINT dpi) {
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    const int percent = korvanel::NearestImageScale(static_cast<int>(dpi));
    // At 100 percent the base cursor resource is loaded; other scales load the scaled resource id,
    // shared, at the size stored in the resource.
    if (percent == 100) return ::LoadCursorW(module, MAKEINTRESOURCEW(IDC_CURSOR_LINK));
    const unsigned id = korvanel::ScaledResourceId(IDC_CURSOR_LINK, percent);
    return static_cast<HCURSOR>(
        ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_SHARED));
}

bool LabelShown(const LinkLabel& label) {
    // A label that was never made counts as not shown, as does a hidden one.
    return label.hwnd && (::GetWindowLongW(label.hwnd, GWL_STYLE) & WS_VISIBLE);
}

void ShowLabel(const LinkLabel& label, bool show) {
    if (label.hwnd) ::ShowWindow(label.hwnd, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

void SetupEnterLink(HWND popup, LinkLabel& label) {
    SetupEnterLink(popup, label, ::GetSystemDefaultLangID());
}

void SetupEnterLink(HWND popup, LinkLabel& label, LANGID language) {
    SetupEnterLink(popup, label, language, DpiForWindow(popup));
}

void SetupEnterLink(HWND popup, LinkLabel& label, LANGID language, UINT dpi) {
    using korvanel::ScaleToDpi;
    const int at = static_cast<int>(dpi);
    // A refused creation below must not leave the previous page's label.
    DestroyLinkLabel(label);

    LinkLabelParams params{};
    RECT place{};
    ::GetWindowRect(::GetDlgItem(popup, IDC_STATIC_LINK), &place);
    ::MapWindowPoints(HWND_DESKTOP, popup, reinterpret_cast<POINT*>(&place), 2);
    params.parent = popup;
    params.id = 0;
    params.x = place.left;
    params.y = place.top;
    params.height = ScaleToDpi(kLabelHeight, at);
    params.fontHeight = ScaleToDpi(kFontHeight, at);
    params.underline = 1;
    params.normalColour = kLinkBlue;
    params.hoverColour = kLinkBlue;
    params.useCursor = 1;
    params.cursor = LinkCursor(dpi);
    params.clickAction = &OpenCurrentLink;
    const korvanel::PopupLook& look = korvanel::PopupLookFor(language);
    params.face = look.linkFace;
    params.text = look.linkText;
    params.width = ScaleToDpi(look.linkWidth, at);
    // The old label is already destroyed above, so returning here leaves the popup with no label
    // at all.
    if (!look.linkFace) return;  // Chinese other than Simplified or Traditional: no label
    // A missing cursor is only logged. The label is still made, and its WM_SETCURSOR handling then
    // sets a null cursor.
    if (!params.cursor) {
        korvanel::WriteLog(L"SetupEnterLink: no hand cursor for %u DPI (error %lu)", dpi,
                           static_cast<unsigned long>(::GetLastError()));
    }
    if (!CreateLinkLabel(params, label)) {
        korvanel::WriteLog(L"SetupEnterLink: the link label could not be made (error %lu)",
                           static_cast<unsigned long>(::GetLastError()));
    }
}

void ShowEnterLink(HWND popup, LinkLabel& label, const korvanel::AlertRecord& alert, UINT dpi) {
    // The link is stored before the label is remade, so a click on the new label reads this page's
    // link.
    g_strCurrentLink = alert.Link;
    SetupEnterLink(popup, label, ::GetSystemDefaultLangID(), dpi);
    // The label is made even for an alert without a link, and is then hidden.
    ShowLabel(label, alert.HasLink != 0);
}

void RescaleEnterLink(HWND popup, LinkLabel& label, UINT dpi) {
    // Visibility is read before SetupEnterLink destroys the old label. It is then applied to the
    // new label, which CreateLinkLabel makes visible.
    const bool shown = LabelShown(label);
    SetupEnterLink(popup, label, ::GetSystemDefaultLangID(), dpi);
    ShowLabel(label, shown);
}

void OpenCurrentLink(int) {
    korvanel::TrimLink(g_strCurrentLink);
    // A link that is empty after trimming opens nothing and leaves no log line.
    if (g_strCurrentLink.empty()) return;
    // Links come from the network: only web addresses, never programs,
    // files or shares.
    if (!korvanel::IsOpenableLink(g_strCurrentLink)) {
        korvanel::WriteLogText(L"OpenCurrentLink: not a web address, not opened: " +
                               g_strCurrentLink);
        return;
    }
    // Only a missing association triggers the browser fallback; any other shell failure is left as
    // it is.
    if (korvanel::ShellOpen(g_strCurrentLink.c_str(), nullptr) == SE_ERR_NOASSOC) {
        // One quoted argument, so the link cannot add arguments of its own.
        const std::wstring argument = L"\"" + g_strCurrentLink + L"\"";
        korvanel::ShellOpen(L"iexplore.exe", argument.c_str());
    }
}
