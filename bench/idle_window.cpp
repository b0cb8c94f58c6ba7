// The baseline of the idle benchmark: the least a Win32 program with a
// window can be. It creates one top-level window, never shows it, and waits
// in GetMessage until it is closed. bench/run-idle measures it beside the
// notifier under the same Wine.
#include <windows.h>

namespace {
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"KorvanelIdleBaseline";
    RegisterClassW(&wc);
    CreateWindowW(wc.lpszClassName, L"Idle baseline", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 320,
                  200, nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
