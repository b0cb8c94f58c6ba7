// The popup's one language table, by the LANGID the system reports.
#include "popup/popup_look.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvanel {
namespace {

// Text maps a null entry to "(none)" on both sides, so a null expected against a null actual
// compares equal and a null against a string shows up as a readable mismatch instead of undefined
// behaviour from building a std::wstring out of null.
std::wstring Text(const wchar_t* text) {
    return text ? text : L"(none)";
}

// LookCase is one row: the LANGID the system reports and what PopupLookFor must return for it;
// null texts and zero sizes mean the table gives nothing for that field.
struct LookCase {
    const char* name;
    unsigned short language;
    const wchar_t* heading;
    const wchar_t* headingFace;
    int headingHeight;
    const wchar_t* textFace;
    const wchar_t* linkFace;
    const wchar_t* linkText;
    int linkWidth;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

const wchar_t kSimSun[] = L"\x5B8B\x4F53";    // 宋体
const wchar_t kSimSunTc[] = L"\x5B8B\x9AD4";  // 宋體
const wchar_t kSimHei[] = L"\x9ED1\x4F53";    // 黑体

// The English rows and the neutral 0x0000 share one look. 0x0904 has 0x04 in its low eight bits,
// as Chinese does, but its ten-bit primary language is 0x104, so it must still get English. Only
// Simplified Chinese has its own heading, heading size 20 and a narrower link. Traditional Chinese
// has faces and link text but no heading. Hong Kong, Singapore and both neutral Chinese ids get
// nothing at all.
const LookCase kCases[] = {
    {"EnglishUS", 0x0409, L"Message Alerts", L"Arial", 18, L"Arial", L"Arial", L"Click to enter",
     80},
    {"German", 0x0407, L"Message Alerts", L"Arial", 18, L"Arial", L"Arial", L"Click to enter", 80},
    {"Neutral", 0x0000, L"Message Alerts", L"Arial", 18, L"Arial", L"Arial", L"Click to enter", 80},
    // Primary language 0x104, not Chinese: the primary language is ten bits.
    {"PrimaryBeyondEightBits", 0x0904, L"Message Alerts", L"Arial", 18, L"Arial", L"Arial",
     L"Click to enter", 80},
    {"ChineseSimplified", 0x0804, L"\x6D88\x606F\x63D0\x9192", kSimHei, 20, kSimSun, kSimSun,
     L"\x70B9\x51FB\x8FDB\x5165", 50},
    {"ChineseTraditional", 0x0404, nullptr, nullptr, 0, kSimSunTc, kSimSunTc,
     L"\x9EDE\x64CA\x9032\x5165", 80},
    {"ChineseHongKong", 0x0C04, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0},
    {"ChineseSingapore", 0x1004, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0},
    {"ChineseNeutral", 0x0004, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0},
    {"ChineseTraditionalNeutral", 0x7C04, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0},
};

class PopupLookTable : public ::testing::TestWithParam<LookCase> {};

// Every field of the look is compared, the pointers through Text so that null entries can be
// compared.
TEST_P(PopupLookTable, TextsFacesAndSizesFollowTheLanguage) {
    const LookCase& c = GetParam();
    const PopupLook& look = PopupLookFor(c.language);
    EXPECT_EQ(Text(look.heading), Text(c.heading));
    EXPECT_EQ(Text(look.headingFace), Text(c.headingFace));
    EXPECT_EQ(look.headingHeight, c.headingHeight);
    EXPECT_EQ(Text(look.textFace), Text(c.textFace));
    EXPECT_EQ(Text(look.linkFace), Text(c.linkFace));
    EXPECT_EQ(Text(look.linkText), Text(c.linkText));
    EXPECT_EQ(look.linkWidth, c.linkWidth);
}

// Each instantiated test is named after its row, so a failure names the language it concerns.
INSTANTIATE_TEST_SUITE_P(Languages, PopupLookTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvanel
