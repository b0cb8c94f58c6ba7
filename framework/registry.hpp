#pragma once
// Registry ownership: CRegKey holds one open key and closes it. The
// predefined roots (HKEY_LOCAL_MACHINE, ...) stay raw HKEYs: nothing closes
// them.
#include <windows.h>

#include <utility>

class CRegKey {
public:
    CRegKey() = default;
    CRegKey(CRegKey&& other) noexcept : m_hKey(std::exchange(other.m_hKey, nullptr)) {}
    CRegKey& operator=(CRegKey&& other) noexcept {
        if (this != &other) {
            Close();
            m_hKey = std::exchange(other.m_hKey, nullptr);
        }
        return *this;
    }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey() { Close(); }

    // RegOpenKeyExW of parent\subKey; the key held before is closed first.
    // Returns the call's result, ERROR_SUCCESS when the key is now held.
    LSTATUS Open(HKEY parent, const wchar_t* subKey, REGSAM access) {
        Close();
        return ::RegOpenKeyExW(parent, subKey, 0, access, &m_hKey);
    }
    void Close() {
        if (m_hKey) ::RegCloseKey(std::exchange(m_hKey, nullptr));
    }

    HKEY get() const { return m_hKey; }
    explicit operator bool() const { return m_hKey != nullptr; }

private:
    HKEY m_hKey = nullptr;
};
