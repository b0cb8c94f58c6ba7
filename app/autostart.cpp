#include "app/autostart.hpp"

#include "log/write_log.hpp"
#include "framework/registry.hpp"

namespace korvanel {

namespace {
const wchar_t kValueName[] = L"Korvanel";
}

void RegisterAutoStart() {
    RegisterAutoStart(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
}

void RegisterAutoStart(HKEY root, const wchar_t* runKey) {
    CRegKey run;
    if (const LSTATUS opened = run.Open(root, runKey, KEY_ALL_ACCESS); opened != ERROR_SUCCESS) {
        // An unelevated user at the first start: the notifier runs, but
        // will not start by itself at the next logon.
        WriteLog(L"RegisterAutoStart: the Run key cannot be opened (error %ld), not registered",
                 static_cast<long>(opened));
        return;
    }
    DWORD size = 0;
    if (::RegQueryValueExW(run.get(), kValueName, nullptr, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        return;  // present, whatever it holds
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {  // failed, or cut short
        WriteLog(L"RegisterAutoStart: no path of this program (error %lu), not registered",
                 static_cast<unsigned long>(::GetLastError()));
        return;
    }
    const LSTATUS written =
        ::RegSetValueExW(run.get(), kValueName, 0, REG_EXPAND_SZ,
                         reinterpret_cast<const BYTE*>(path), (length + 1) * sizeof(wchar_t));
    if (written != ERROR_SUCCESS) {
        WriteLog(L"RegisterAutoStart: the Run value cannot be written (error %ld), not registered",
                 static_cast<long>(written));
    }
}

}  // namespace korvanel
