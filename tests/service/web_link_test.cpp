/*
 * Table-driven checks of IsOpenableLink and TrimLink. The cases accept http and https in any
 * letter case when followed by "//" and a host, including non-ASCII text and inner spaces. They
 * refuse paths, UNC names, other schemes, malformed separators, a leading space, quotes and
 * control characters, DEL and U+0085 among them. TrimLink strips white space from both ends only.
 */
#include "service/web_link.hpp"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

TEST(WebLink, OnlyAbsoluteWebAddressesAreOpenable) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"http://a.example", true},
        {L"HTTPS://a.example/x?y=1", true},
        {L"hTtP://10.0.0.1:8080/", true},
        {L"https://\x4F8B\x3048.jp/\x901A", true},
        {L"http://example.com/a b", true},
        {L"", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"\\\\server\\share\\x.exe", false},
        {L"file:///C:/Windows/notepad.exe", false},
        {L"ftp://example.com/", false},
        {L"mailto:a@example.com", false},
        {L"javascript:alert(1)", false},
        {L"http:example.com", false},
        {L"http:/example.com", false},
        {L"http://", false},
        {L"http:///etc/passwd", false},
        {L"https:\\\\server\\share", false},
        {L"xhttp://example.com", false},
        {L" http://example.com", false},  // the caller trims first
        {L"http://example.com/\"--new-window", false},
        {L"http://example.com/\x0001", false},
        {L"http://a\x007F.example", false},
        {L"http://a\x0085.example", false},
    };
    // The link is printed on failure so the failing case can be identified.
    for (const auto& [link, openable] : cases) {
        EXPECT_EQ(IsOpenableLink(link), openable) << ::testing::PrintToString(link);
    }
}

TEST(WebLink, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L""},
        {L" \t\r\n", L""},
        {L" \t\r\nhttp://example.com/a b \n", L"http://example.com/a b"},
        {L"http://x/", L"http://x/"},
    };
    // Taken by value because TrimLink changes its argument in place.
    for (auto [link, trimmed] : cases) {
        TrimLink(link);
        EXPECT_EQ(link, trimmed);
    }
}

}  // namespace
}  // namespace korvanel
