// The baseline of the idle benchmark: the least a Win32 program with a
// window can be. It creates one top-level window, never shows it, and waits
// in GetMessage until it is closed. bench/run-idle measures it beside the
// notifier under the same Wine.
//
// Arguments add one piece of what the notifier does at start, to see what
// each costs on its own:
//   threads=N  N more threads, each waiting for an event that never comes
//   comctl32   load the common controls and initialise them (the notifier's
//              InitCommonControlsEx)
//   show       show the window, let it paint, then hide it (the notifier's
//              main dialog does this once)
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI WaitForever(void* never) {
    WaitForSingleObject(static_cast<HANDLE>(never), INFINITE);
    return 0;
}

// Loaded by hand: importing comctl32 would make the plain baseline pay it.
void InitCommonControlsByName() {
    const HMODULE comctl32 = LoadLibraryW(L"comctl32.dll");
    if (!comctl32) return;
    using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = reinterpret_cast<Init>(
        reinterpret_cast<void*>(GetProcAddress(comctl32, "InitCommonControlsEx")));
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    if (init) init(&controls);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    if (const wchar_t* threads = std::wcsstr(commandLine, L"threads=")) {
        const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        for (long n = std::wcstol(threads + 8, nullptr, 10); n > 0; --n) {
            CloseHandle(CreateThread(nullptr, 0, WaitForever, never, 0, nullptr));
        }
    }
    if (std::wcsstr(commandLine, L"comctl32")) InitCommonControlsByName();

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"KorvanelIdleBaseline";
    RegisterClassW(&wc);
    const HWND window = CreateWindowW(wc.lpszClassName, L"Idle baseline", WS_OVERLAPPEDWINDOW,
                                      CW_USEDEFAULT, 0, 320, 200, nullptr, nullptr, instance, nullptr);
    MSG msg;
    if (std::wcsstr(commandLine, L"show")) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        ShowWindow(window, SW_HIDE);
    }
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
