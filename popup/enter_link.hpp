#pragma once
// The popup's "Click to enter" label and what a click on it does.
#include "popup/link_label.hpp"

#include <string>
#include <string_view>

// The link of the alert page on display; the popup sets it before each
// SetupEnterLink, OpenCurrentLink trims it in place.
extern std::wstring g_strCurrentLink;

// Face, text and width of the label for a system language; face and text
// are null for Chinese other than Simplified or Traditional (no label).
struct EnterLinkLook {
    const wchar_t* face;
    const wchar_t* text;
    int width;
};
EnterLinkLook EnterLinkLookFor(LANGID language);

// (Re)makes the popup's one label at the place of its control 224, in the
// system's default language, at the popup's DPI. No earlier label window,
// font or text survives.
void SetupEnterLink(HWND popup, LinkLabel& label);
// The same for a given language.
void SetupEnterLink(HWND popup, LinkLabel& label, LANGID language);
// The same for a given language and DPI: the label's size and font height
// follow the DPI (80 x 20 and 12 at 96), and so does its cursor.
void SetupEnterLink(HWND popup, LinkLabel& label, LANGID language, UINT dpi);

// The label's click action: opens g_strCurrentLink with the shell when it is
// an absolute http:// or https:// address; anything else leaves a log line.
void OpenCurrentLink(int);

// (Which links are web addresses is decided in service/web_link.hpp.)

// Seams: the shell call (ShellExecuteW "open" by default; returns its
// result) and where the refusal line goes (nowhere until the application
// connects its log). Both return the previous function.
using ShellOpen = INT_PTR (*)(const wchar_t* file, const wchar_t* parameters);
using LinkLog = void (*)(std::wstring_view line);
ShellOpen SetShellOpen(ShellOpen open);
LinkLog SetLinkLog(LinkLog log);
