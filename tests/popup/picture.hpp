#pragma once
// For the probes that picture the popup.
#include <windows.h>

#include <string>

// Saves window's client area as a 24-bit BMP; false when it cannot.
bool SavePicture(HWND window, const std::wstring& path);
// A Linux path as Wine's Z: drive sees it.
std::wstring WindowsPath(const wchar_t* unixPath);
