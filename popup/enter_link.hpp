#pragma once
// The popup's "Click to enter" label and what a click on it does. The link
// on display lives here alone: ShowEnterLink sets it for each page the popup
// shows, OpenCurrentLink trims and opens it.
#include <string>

#include "popup/link_label.hpp"
#include "service/alert_record.hpp"

// The link of the alert page on display.
extern std::wstring g_strCurrentLink;

// (Re)makes the popup's one label at the place of its control 224, in the
// system's default language, at the popup's DPI. No earlier label window,
// font or text survives.
void SetupEnterLink(HWND popup, LinkLabel& label);
// The same for a given language.
void SetupEnterLink(HWND popup, LinkLabel& label, LANGID language);
// The same for a given language and DPI: the label's size and font height
// follow the DPI (80 x 20 and 12 at 96), and so does its cursor.
void SetupEnterLink(HWND popup, LinkLabel& label, LANGID language, UINT dpi);

// One page's link, in the order the popup needs it: the alert's link becomes
// g_strCurrentLink, the label is made anew (system language, dpi) and shown
// only when the alert has a link.
void ShowEnterLink(HWND popup, LinkLabel& label, const korvanel::AlertRecord& alert, UINT dpi);
// The label made anew at another DPI; the link and whether it shows stay.
void RescaleEnterLink(HWND popup, LinkLabel& label, UINT dpi);

// The label's click action: opens g_strCurrentLink with the shell when it is
// an absolute http:// or https:// address (service/web_link.hpp decides);
// anything else leaves a log line.
void OpenCurrentLink(int);
