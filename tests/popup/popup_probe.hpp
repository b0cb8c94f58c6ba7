#pragma once
// For the probes that show the popup in a process of their own: their
// checks, their message pump, and the picture they leave.
#include <windows.h>

#include <string>

// Saves window's client area as a 24-bit BMP; false when it cannot.
bool SavePicture(HWND window, const std::wstring& path);
// A Linux path as Wine's Z: drive sees it.
std::wstring WindowsPath(const wchar_t* unixPath);

// Prints "ok: what" or "FAILED: what"; a failure makes ProbeExitCode 1.
void Check(bool ok, const std::string& what);
int ProbeExitCode();

std::wstring TextOf(HWND window);
// Dispatches this thread's messages for `ms` milliseconds.
void Pump(DWORD ms);
