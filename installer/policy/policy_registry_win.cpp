/*
 * Writes the two policy values and converts text between UTF-8 and UTF-16 for callers. Each write
 * goes through set_value, which creates or opens the key in the 64-bit view, stores one value and
 * closes the key. Failures come back as text naming the step and the Win32 status; success is an
 * empty string.
 */
#include "installer/policy/policy_registry_win.hpp"

#include <windows.h>

namespace korvanel::setup {
namespace {

constexpr wchar_t policy_key[] = L"SOFTWARE\\Policies\\Korvanel";

// Closes the key on every return after a successful create, including the early return when
// RegSetValueExW fails. Copying is deleted, so the handle is closed exactly once.
class reg_key_closer {
public:
    explicit reg_key_closer(HKEY key) : key_(key) {}
    reg_key_closer(const reg_key_closer&) = delete;
    reg_key_closer& operator=(const reg_key_closer&) = delete;
    ~reg_key_closer() { RegCloseKey(key_); }

private:
    HKEY key_;
};

std::wstring error_text(const wchar_t* what, LSTATUS status) {
    return std::wstring(what) + L" failed with error " + std::to_wstring(status);
}

// Creates the key when missing and stores one value in it.
std::wstring set_value(const wchar_t* name, DWORD type, const std::wstring& data) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, policy_key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return error_text(L"creating HKLM\\SOFTWARE\\Policies\\Korvanel", status);
    reg_key_closer closer(key);
    // The byte count is characters times two and includes the zeros the caller appended. For
    // entries {"a","b"}, the data is "a\0b\0\0": 5 characters, 10 bytes.
    status = RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return error_text((std::wstring(L"writing ") + name).c_str(), status);
    return {};
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call with no buffer returns the length needed; the second fills a string of
    // exactly that length.
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring write_allowed_senders(const std::vector<std::string>& entries) {
    // REG_MULTI_SZ: every string ends in a zero, and one more zero ends the list.
    std::wstring data;
    for (const auto& entry : entries) {
        data += widen(entry);
        data += L'\0';
    }
    data += L'\0';
    return set_value(L"AllowedSenders", REG_MULTI_SZ, data);
}

std::wstring write_sender_token(std::string_view token) {
    std::wstring data = widen(token);
    // REG_SZ data is stored with its terminating zero.
    data += L'\0';
    return set_value(L"SenderToken", REG_SZ, data);
}

}  // namespace korvanel::setup
