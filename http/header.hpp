#pragma once

#include <string>
#include <string_view>

namespace korvanel::http {

// One header line, shared by requests and replies. Bytes are kept as they
// arrived; the few readers that interpret them use the rules below.
struct ph_header {
    std::string name;
    std::string value;
};

// Header names and tokens such as "chunked" or "Bearer" compare without
// regard to ASCII case.
inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Without the spaces and tabs that may pad a header value or its elements.
inline std::string_view trim_blanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace korvanel::http
