/*
 * Thin wrapper that turns ShellExecuteW's HINSTANCE result into an INT_PTR a caller can compare
 * with 32.
 */
#include "popup/shell_open.hpp"

#include <shellapi.h>

namespace korvanel {

INT_PTR ShellOpen(const wchar_t* file, const wchar_t* parameters) {
    return reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL));
}

}  // namespace korvanel
