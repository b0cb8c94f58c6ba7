/*
 * Holds the helpers shared by the probe programs. SavePicture copies a window's client area into a
 * DIB section and writes it out as a 24-bit BMP. WindowsPath maps a Unix path onto Wine's Z:
 * drive. Check prints each result and counts failures in a file-scope counter, and ProbeExitCode,
 * read last, turns that count into the exit code. TextOf reads a window's text, and Pump keeps the
 * thread's messages flowing for a set time.
 */
#include "tests/popup/popup_probe.hpp"

#include <cstdio>

bool SavePicture(HWND window, const std::wstring& path) {
    RECT r{};
    ::GetClientRect(window, &r);
    const int w = r.right, h = r.bottom;
    HDC source = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(source);
    BITMAPINFO bi{};
    // A positive height makes a bottom-up DIB, so its rows go to the file in the order BMP readers
    // expect.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(source, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, dib);
    ::BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
    ::GdiFlush();
    // Each BMP row is padded to a multiple of 4 bytes; for a width of 330, 990 bytes round up to
    // 992.
    const DWORD stride = ((w * 3 + 3) / 4) * 4;
    // This is 14 bytes of file header plus 40 of info header, so the pixels start at offset 54.
    const DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof bi.bmiHeader;
    const BITMAPFILEHEADER fh{0x4D42, headers + stride * h, 0, 0, headers};
    bool saved = false;
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        // The result is true only when all three writes complete; a failed open also leaves it
        // false.
        saved = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
                fwrite(bits, stride * h, 1, f) == 1;
        fclose(f);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(window, source);
    return saved;
}

std::wstring WindowsPath(const wchar_t* unixPath) {
    std::wstring path = L"Z:";
    // Each '/' becomes '\\', so "/tmp/a.bmp" becomes "Z:\tmp\a.bmp".
    for (const wchar_t* p = unixPath; *p; ++p) path += *p == L'/' ? L'\\' : *p;
    return path;
}

namespace {
int failures = 0;
}

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    // The counter only grows, so a single failed Check makes ProbeExitCode return 1.
    failures += ok ? 0 : 1;
}

int ProbeExitCode() { return failures == 0 ? 0 : 1; }

std::wstring TextOf(HWND window) {
    // Text longer than 511 characters is cut off.
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

void Pump(DWORD ms) {
    const DWORD until = ::GetTickCount() + ms;
    // With a null window, PeekMessageW takes every message of this thread, timers included; the 5
    // ms sleep keeps the wait from spinning.
    while (::GetTickCount() < until) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(5);
    }
}
