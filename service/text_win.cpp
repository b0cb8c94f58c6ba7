/*
 * Wraps the Win32 code-page conversions for std::string and std::wstring. Each conversion stops at
 * the first zero character and returns empty on empty input or when the size query fails. Each
 * sizes its buffer with a first call that only asks for the length, then converts in a second
 * call.
 */
#include "service/text_win.hpp"

#include <objbase.h>

#include "http/up_to_zero.hpp"

namespace korvanel {

std::wstring MultiByteToWide(UINT codePage, const std::string& text) {
    const std::string_view zeroTerminated = http::up_to_first_zero(text);
    // Returns before the API is called, since a zero length is an error for it.
    if (zeroTerminated.empty()) return {};
    const int length = static_cast<int>(zeroTerminated.size());
    const int needed = MultiByteToWideChar(codePage, 0, zeroTerminated.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    // The length is passed explicitly, so needed counts no terminator and none is added.
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, zeroTerminated.data(), length, out.data(), needed);
    return out;
}

std::string WideToMultiByte(UINT codePage, const std::wstring& text) {
    const std::wstring_view zeroTerminated = http::up_to_first_zero(text);
    if (zeroTerminated.empty()) return {};
    const int length = static_cast<int>(zeroTerminated.size());
    const int needed =
        WideCharToMultiByte(codePage, 0, zeroTerminated.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, zeroTerminated.data(), length, out.data(), needed, nullptr,
                        nullptr);
    return out;
}

std::string Utf8ToAnsi(const std::string& text) {
    // Goes through UTF-16 because the API converts only between a code page and UTF-16.
    return WideToMultiByte(CP_ACP, MultiByteToWide(CP_UTF8, text));
}

std::string GuidToString(GUID guid) {
    wchar_t registryForm[260] = {};
    // StringFromGUID2 returns zero when the buffer is too small; 260 leaves ample room for the
    // 39-character braced form.
    if (StringFromGUID2(guid, registryForm, 260) == 0) return {};
    const std::string braced = WideToMultiByte(CP_ACP, registryForm);
    if (braced.size() < 2) return {};
    // Drops the first and last characters, the braces: "{A-B}" becomes "A-B".
    return braced.substr(1, braced.size() - 2);
}

}  // namespace korvanel
