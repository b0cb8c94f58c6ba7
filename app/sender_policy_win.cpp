/*
 * Reads the sender policy from a registry key: the AllowedSenders list and the SenderToken string.
 * QueryValue fetches each raw value, and Entries turns the list into UTF-8 strings. Both then go
 * to http::make_sender_policy, whose unusable entries are logged one by one. A value present with
 * the wrong type makes the allowed list present but empty, which the log reports as refusing every
 * sender, and it also silences the summary of usable entries. A key that cannot be opened yields a
 * default-constructed policy.
 */
#include "app/sender_policy_win.hpp"

#include <optional>
#include <string>
#include <vector>

#include "log/write_log.hpp"

namespace korvanel {

namespace {

// Owns an HKEY filled through Receive and closes it on destruction. Copying is deleted so the key
// is closed only once.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() {
        if (m_key) RegCloseKey(m_key);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* Receive() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

struct RawValue {
    DWORD type = REG_NONE;
    std::wstring data;  // as stored; REG_MULTI_SZ keeps its inner zeros
};

// Uses two calls: the first learns the type and byte size, the second reads into a buffer sized
// from it. A missing value, or one that grew between the calls so the second fails, gives nullopt.
std::optional<RawValue> QueryValue(HKEY key, const wchar_t* name) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    // The stored data need not end in a zero; room for one more, zeroed.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    // got goes in as the buffer's full byte size and comes back as the bytes stored. For example,
    // 10 stored bytes give a 7-character buffer and a 5-character string.
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Any trailing zeros stay in the string, and callers cut at the first zero or split on them.
    return RawValue{type, std::wstring(buffer.data(), got / sizeof(wchar_t))};
}

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The first call measures the UTF-8 length and the second fills a string of that size. Passing
    // an explicit length means no terminating zero is converted.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// REG_MULTI_SZ: strings each ended by a zero, an empty one ends the list.
// A REG_SZ list (a common slip when typing it by hand) is split at commas,
// semicolons and blanks.
std::optional<std::vector<std::string>> Entries(const RawValue& value) {
    std::vector<std::string> entries;
    if (value.type == REG_MULTI_SZ) {
        // Walks the zero-separated strings. The first empty one stops the walk, so L"a\0b\0\0"
        // gives "a" and "b". Data without a final zero still yields its last entry through npos.
        for (std::size_t from = 0; from < value.data.size();) {
            const std::size_t end = value.data.find(L'\0', from);
            const std::wstring entry = value.data.substr(from, end - from);
            if (entry.empty()) break;
            entries.push_back(ToUtf8(entry));
            if (end == std::wstring::npos) break;
            from = end + 1;
        }
        return entries;
    }
    if (value.type == REG_SZ) {
        const std::wstring text = value.data.substr(0, value.data.find(L'\0'));
        std::wstring entry;
        for (const wchar_t c : text + L' ') {
            if (c == L',' || c == L';' || c == L' ' || c == L'\t') {
                if (!entry.empty()) entries.push_back(ToUtf8(entry));
                entry.clear();
            } else {
                entry += c;
            }
        }
        return entries;
    }
    // Any other type gives nullopt, which the caller treats as unreadable.
    return std::nullopt;
}

}  // namespace

http::ph_sender_policy ReadSenderPolicy(HKEY root, const wchar_t* subkey) {
    RegistryKey key;
    // A missing key gives a default-constructed policy, with nothing logged.
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) return {};

    // Stays disengaged when AllowedSenders is absent. emplace makes it an engaged but empty list
    // instead.
    std::optional<std::vector<std::string>> allowed;
    bool unreadable = false;
    if (const auto value = QueryValue(key.Get(), L"AllowedSenders")) {
        allowed = Entries(*value);
        if (!allowed) {
            WriteLog(L"Sender policy: AllowedSenders is of type %lu, not REG_MULTI_SZ; every sender is refused",
                     static_cast<unsigned long>(value->type));
            allowed.emplace();
            unreadable = true;
        }
    }
    std::string token;
    if (const auto value = QueryValue(key.Get(), L"SenderToken")) {
        if (value->type == REG_SZ) {
            // Text after the first zero is dropped.
            token = ToUtf8(value->data.substr(0, value->data.find(L'\0')));
        } else {
            WriteLog(L"Sender policy: SenderToken is of type %lu, not REG_SZ; every sender is refused",
                     static_cast<unsigned long>(value->type));
            // A wrongly typed token also empties the allowed list, so the error restricts
            // addresses rather than just dropping the token.
            allowed.emplace();
            unreadable = true;
        }
    }

    http::ph_policy_reading reading = http::make_sender_policy(allowed, token);
    for (const auto& entry : reading.unusable_entries) {
        WriteLog(L"Sender policy: AllowedSenders entry \"%ls\" is not an IPv4 address or CIDR block; ignored",
                 FromUtf8(entry).c_str());
    }
    const http::ph_sender_policy& policy = reading.policy;
    // unreadable keeps these lines quiet, because the type error was already logged.
    if (policy.restricts_addresses() && policy.allowed_block_count() == 0 && !unreadable) {
        WriteLog(L"Sender policy: AllowedSenders holds no usable entry; every sender is refused");
    } else if (policy.restricts_addresses() && !unreadable) {
        WriteLog(L"Sender policy: %lu usable AllowedSenders entries; other addresses are refused",
                 static_cast<unsigned long>(policy.allowed_block_count()));
    }
    if (policy.requires_token()) WriteLog(L"Sender policy: requests must carry the SenderToken");
    return reading.policy;
}

}  // namespace korvanel
