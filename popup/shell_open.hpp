#pragma once
// The shell's "open", in a library of its own (korvanel_shell_open): a test
// that must not start programs links its own definition in its place.
#include <windows.h>

namespace korvanel {

// ShellExecuteW with the verb "open", no owner window, no directory and
// SW_SHOWNORMAL; returns its result (above 32 on success).
INT_PTR ShellOpen(const wchar_t* file, const wchar_t* parameters);

}  // namespace korvanel
