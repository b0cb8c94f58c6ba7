#include "service/web_link.hpp"

#include <cwctype>

namespace korvanel {

namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (static_cast<wchar_t>(std::towlower(text[i])) != lowerPrefix[i]) return false;
    }
    return true;
}

}  // namespace

// The end is trimmed first, so the front erase shifts only the kept characters. An all-space link
// is emptied by the first loop, which leaves first at 0.
void TrimLink(std::wstring& link) {
    while (!link.empty() && std::iswspace(link.back())) link.pop_back();
    std::size_t first = 0;
    while (first < link.size() && std::iswspace(link[first])) ++first;
    link.erase(0, first);
}

bool IsOpenableLink(std::wstring_view link) {
    // Quotes and control characters could break out of a handler's command
    // line; a real address carries them percent-encoded.
    for (const wchar_t c : link) {
        if (c == L'"' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    for (const std::wstring_view scheme : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
        if (StartsWithNoCase(link, scheme)) {
            const std::wstring_view rest = link.substr(scheme.size());
            return !rest.empty() && rest.front() != L'/' && rest.front() != L'\\';
        }
    }
    return false;
}

}  // namespace korvanel
