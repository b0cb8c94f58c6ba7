#pragma once

#include <string_view>

namespace korvanel::http {

// What a C string reading of `text` sees: everything before its first zero
// byte. Bodies, members and texts are all cut this way before use.
inline std::string_view up_to_first_zero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}
inline std::wstring_view up_to_first_zero(std::wstring_view text) {
    return text.substr(0, text.find(L'\0'));
}

}  // namespace korvanel::http
