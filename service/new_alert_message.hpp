#pragma once

namespace korvanel {

// Sent by the dispatcher to the main window; lParam points to an AlertRecord
// that lives only for the duration of the (synchronous) send.
constexpr unsigned int WM_NEW_ALERT = 0x0400 /* WM_USER */ + 30;

}  // namespace korvanel
