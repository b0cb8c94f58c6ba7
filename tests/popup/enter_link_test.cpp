// The popup's "Click to enter" label and OpenCurrentLink.
#include "framework/dialog.hpp"
#include "popup/enter_link.hpp"
#include "popup/shell_open.hpp"
#include "res/resource.h"
#include "tests/framework/gui_util.hpp"
#include "tests/popup/popup_view.hpp"
#include "tests/support/temp_log.hpp"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

// ---- the shell, as these tests link it ----

// Every "open" this program asks of the shell, recorded instead of done. The
// first call of a test answers g_firstResult, any later one 42.
struct ShellCall {
    // A null argument is stored as "(null)", so a call without parameters differs from one with an
    // empty string.
    std::wstring file, parameters;
    // The defaulted comparison lets EXPECT_EQ compare whole calls.
    bool operator==(const ShellCall&) const = default;
};
// The recording is global because the shell replacement is a free function; the OpenLink fixture
// clears it in SetUp.
std::vector<ShellCall> g_calls;
// ShellExecute-style results above 32 mean success, so the default first answer of 33 succeeds.
INT_PTR g_firstResult = 33;

// Links in place of the real korvanel::ShellOpen. Only the first call of a test returns
// g_firstResult, and every later one returns 42, a success, so a fallback call ends the action.
INT_PTR korvanel::ShellOpen(const wchar_t* file, const wchar_t* parameters) {
    g_calls.push_back({file ? file : L"(null)", parameters ? parameters : L"(null)"});
    return g_calls.size() == 1 ? g_firstResult : 42;
}

namespace {

// ---- language table ----

struct LanguageCase {
    const char* name;
    LANGID language;
    // A null face means no label should be made for that language.
    const wchar_t* face;
    const wchar_t* text;
    // Label width in pixels at 96 DPI.
    int width;
};

// German and neutral get the English label. Hong Kong and Singapore Chinese get none, and
// simplified Chinese gets a narrower one.
const LanguageCase kLanguages[] = {
    {"EnglishUS", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"Arial", L"Click to enter", 80},
    {"German", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), L"Arial", L"Click to enter", 80},
    {"Neutral", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), L"Arial", L"Click to enter", 80},
    {"ChineseSimplified", 0x0804, L"\x5B8B\x4F53", L"\x70B9\x51FB\x8FDB\x5165", 50},
    {"ChineseTraditional", 0x0404, L"\x5B8B\x9AD4", L"\x9EDE\x64CA\x9032\x5165", 80},
    {"ChineseHongKong", 0x0C04, nullptr, nullptr, 0},
    {"ChineseSingapore", 0x1004, nullptr, nullptr, 0},
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class EnterLinkLanguage : public ::testing::TestWithParam<LanguageCase> {
protected:
    // Each case starts with the popup created and shown without taking focus, as the program shows
    // it.
    void SetUp() override {
        ASSERT_TRUE(popup.Create());
        popup.ShowWindow(SW_SHOWNOACTIVATE);
    }
    // Members are destroyed in reverse order, so the log outlives the popup and the label.
    korvanel::testing::TempLog log;
    CDialog popup{IDD_INFORMATION_DLG};
    LinkLabel label;
};

TEST_P(EnterLinkLanguage, LabelFollowsTheLanguageTable) {
    const LanguageCase c = GetParam();
    SetupEnterLink(popup.GetSafeHwnd(), label, c.language);
    // No log line is expected, whether the label was made or deliberately left out.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{}) << "a label made, or rightly not made, is no failure";
    if (!c.face) {
        EXPECT_EQ(label.hwnd, nullptr) << "no label for other Chinese";
        return;
    }
    ASSERT_NE(label.hwnd, nullptr);
    EXPECT_STREQ(label.text.get(), c.text);
    LOGFONTW font{};
    ::GetObjectW(label.font.get(), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, c.face);
    // Height 12 is the label font at the default 96 DPI.
    EXPECT_EQ(font.lfHeight, 12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_TRUE(font.lfUnderline);

    // At the placeholder's corner, 20 high, width by language.
    RECT place{}, rect{};
    ::GetWindowRect(::GetDlgItem(popup.GetSafeHwnd(), IDC_STATIC_LINK), &place);
    ::GetWindowRect(label.hwnd, &rect);
    // The label sits at the top-left corner of the IDC_STATIC_LINK placeholder.
    EXPECT_EQ(rect.left, place.left);
    EXPECT_EQ(rect.top, place.top);
    EXPECT_EQ(rect.right - rect.left, c.width);
    EXPECT_EQ(rect.bottom - rect.top, 20);
    // The label is made with control ID 0.
    EXPECT_EQ(::GetDlgCtrlID(label.hwnd), 0);

    // Normal and hover colours are the same blue, so hovering changes only the cursor.
    EXPECT_EQ(label.normalColour, RGB(0, 0, 255));
    EXPECT_EQ(label.hoverColour, RGB(0, 0, 255));
    EXPECT_FALSE(label.hasBackground);
    EXPECT_TRUE(label.useCursor);
    // At 96 DPI the label's cursor is the plain link cursor resource of this module.
    EXPECT_EQ(label.cursor, ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_CURSOR_LINK)));
    // A click on the label runs OpenCurrentLink.
    EXPECT_EQ(label.clickAction, &OpenCurrentLink);
}

TEST_P(EnterLinkLanguage, ARepeatedSetupLeavesOnlyTheNewLabel) {
    const LanguageCase c = GetParam();
    SetupEnterLink(popup.GetSafeHwnd(), label, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    HWND earlier = label.hwnd;
    HFONT earlierFont = label.font.get();
    ASSERT_TRUE(::IsWindow(earlier));
    SetupEnterLink(popup.GetSafeHwnd(), label, c.language);
    // A second setup on the same LinkLabel destroys the earlier window and deletes its font;
    // GetObjectType returns 0 for a handle no longer valid.
    EXPECT_FALSE(::IsWindow(earlier));
    EXPECT_EQ(::GetObjectType(earlierFont), 0u);
    // The popup has 10 children of its own, plus 1 when a label was made.
    EXPECT_EQ(gui_test::CountChildren(popup.GetSafeHwnd()), c.face ? 11 : 10);
}

// The name generator uses each row's name, so failures show the language.
INSTANTIATE_TEST_SUITE_P(Table, EnterLinkLanguage, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

// A label that should be there and cannot be made says so in the log.
TEST(EnterLinkFailure, ALabelThatCannotBeMadeLeavesALogLine) {
    korvanel::testing::TempLog log;
    HWND gone = nullptr;
    {
        CDialog popup(IDD_INFORMATION_DLG);
        ASSERT_TRUE(popup.Create());
        gone = popup.GetSafeHwnd();
    }
    LinkLabel label;
    // Creating a child of the dead window fails; exactly one log line must report it.
    SetupEnterLink(gone, label, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 96);
    EXPECT_EQ(label.hwnd, nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Find("link label could not be made"), -1);
}

// ---- DPI ----

// The label at a DPI: its size (the hit rectangle), its font height and its
// cursor follow the DPI, the cursor from the nearest drawn scale.
TEST(EnterLinkDpi, SizeFontAndCursorFollowTheDpi) {
    // Sizes scale by dpi/96. At 120, for example, 80 by 20 becomes 100 by 25, the font becomes 15
    // and the cursor 40.
    struct row {
        UINT dpi;
        int width, height, fontHeight, cursorSize;
        UINT cursorId;
    };
    const row rows[] = {
        {96, 80, 20, 12, 32, IDC_CURSOR_LINK},
        {120, 100, 25, 15, 40, IDC_CURSOR_LINK_125},
        {144, 120, 30, 18, 48, IDC_CURSOR_LINK_150},
        {192, 160, 40, 24, 64, IDC_CURSOR_LINK_200},
    };
    CDialog popup(IDD_INFORMATION_DLG);
    ASSERT_TRUE(popup.Create());
    LinkLabel label;
    for (const row& r : rows) {
        SCOPED_TRACE(r.dpi);
        // Every row reuses the same label, so each setup also replaces the previous row's label.
        SetupEnterLink(popup.GetSafeHwnd(), label, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), r.dpi);
        ASSERT_NE(label.hwnd, nullptr);
        RECT place{}, rect{};
        ::GetWindowRect(::GetDlgItem(popup.GetSafeHwnd(), IDC_STATIC_LINK), &place);
        ::GetWindowRect(label.hwnd, &rect);
        EXPECT_EQ(rect.left, place.left);
        EXPECT_EQ(rect.top, place.top);
        EXPECT_EQ(rect.right - rect.left, r.width);
        EXPECT_EQ(rect.bottom - rect.top, r.height);
        LOGFONTW font{};
        ::GetObjectW(label.font.get(), sizeof font, &font);
        EXPECT_EQ(font.lfHeight, r.fontHeight);

        EXPECT_EQ(ImageWidth(label.cursor), r.cursorSize);
        // Shared: the same handle every time, never destroyed by the label.
        const HCURSOR again = static_cast<HCURSOR>(::LoadImageW(
            ::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(r.cursorId), IMAGE_CURSOR, 0, 0, LR_SHARED));
        // The 96 row is not compared here, because the language test checks it against
        // LoadCursorW. Other DPIs must use the shared handle of their scaled cursor.
        if (r.dpi != 96) {
            EXPECT_EQ(label.cursor, again);
        }
    }
    // Simplified Chinese keeps its narrower label at any DPI.
    SetupEnterLink(popup.GetSafeHwnd(), label, 0x0804, 144);
    RECT rect{};
    ::GetWindowRect(label.hwnd, &rect);
    // The 50-pixel simplified-Chinese width scaled by 144/96 gives 75.
    EXPECT_EQ(rect.right - rect.left, 75);
}

// ---- OpenCurrentLink ----

class OpenLink : public ::testing::Test {
protected:
    // Each test starts with no recorded calls and a successful first answer.
    void SetUp() override {
        g_calls.clear();
        g_firstResult = 33;
    }
    // The link is global, so it is cleared to keep it from leaking into other tests.
    void TearDown() override { g_strCurrentLink.clear(); }
    static void Open(const std::wstring& link) {
        // OpenCurrentLink reads the global link and trims it in place.
        g_strCurrentLink = link;
        OpenCurrentLink(0);
    }
    std::size_t LogLines() const { return log.Lines().size(); }

    korvanel::testing::TempLog log;
};

TEST_F(OpenLink, TrimsInPlaceAndOpensTheTrimmedLink) {
    // Whitespace before and after the link is trimmed, the inner space is kept, and the shell gets
    // no parameters.
    Open(L" \t\r\nhttp://example.com/a b\x3000 \n");
    EXPECT_EQ(g_strCurrentLink, L"http://example.com/a b");
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], (ShellCall{L"http://example.com/a b", L"(null)"}));
    EXPECT_EQ(LogLines(), 0u);
}

TEST_F(OpenLink, BlankLinkDoesNothing) {
    // Each blank link trims to empty and is neither opened nor logged.
    for (const wchar_t* blank : {L"", L"   ", L"\t\r\n "}) {
        Open(blank);
        EXPECT_EQ(g_strCurrentLink, L"");
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(LogLines(), 0u);
}

TEST_F(OpenLink, WebAddressesOfEitherSchemeInAnyCaseAreOpened) {
    // The scheme is matched without regard to case, and the link goes to the shell unchanged.
    for (const wchar_t* link : {L"http://a.example", L"HTTPS://a.example/x?y=1", L"hTtP://10.0.0.1:8080/"}) {
        g_calls.clear();
        Open(link);
        ASSERT_EQ(g_calls.size(), 1u) << link;
        EXPECT_EQ(g_calls[0].file, link);
    }
    EXPECT_EQ(LogLines(), 0u);
}

TEST_F(OpenLink, AnythingElseIsNotOpenedAndLeavesOneLogLine) {
    // Other schemes, bare paths and shares, malformed or hostless web addresses, backslashes, text
    // before the scheme, a quote and control characters are all refused.
    const wchar_t* refused[] = {
        L"C:\\Windows\\System32\\calc.exe", L"calc.exe", L"\\\\server\\share\\x.exe",
        L"file:///C:/Windows/notepad.exe", L"ftp://example.com/", L"mailto:a@example.com",
        L"javascript:alert(1)", L"http:example.com", L"http:/example.com", L"http://",
        L"http:///etc/passwd", L"https:\\\\server\\share", L"xhttp://example.com",
        L"http://example.com/\"--new-window", L"http://example.com/\x0001", L"http://a\x007F.example",
    };
    for (const wchar_t* link : refused) {
        const std::size_t before = LogLines();
        Open(link);
        // Each refusal adds exactly one log line.
        EXPECT_EQ(LogLines(), before + 1) << "refusal of " << testing::PrintToString(std::wstring(link));
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(OpenLink, NoAssociationFallsBackToIexploreWithOneQuotedArgument) {
    // A first answer of SE_ERR_NOASSOC makes a second call to iexplore.exe with the trimmed link
    // as one quoted argument.
    g_firstResult = SE_ERR_NOASSOC;
    Open(L"  https://example.com/a b  ");
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], (ShellCall{L"https://example.com/a b", L"(null)"}));
    EXPECT_EQ(g_calls[1], (ShellCall{L"iexplore.exe", L"\"https://example.com/a b\""}));
}

TEST_F(OpenLink, OtherShellResultsEndTheAction) {
    // Failures, including ones just at or below 32, and a success all end after one call with
    // nothing logged.
    for (INT_PTR result : {INT_PTR{0}, INT_PTR{2}, INT_PTR{5}, INT_PTR{30}, INT_PTR{32}, INT_PTR{33}}) {
        g_calls.clear();
        g_firstResult = result;
        Open(L"http://example.com");
        EXPECT_EQ(g_calls.size(), 1u) << "result " << result;
    }
    EXPECT_EQ(LogLines(), 0u);
}

TEST_F(OpenLink, ClickingThePopupsLabelOpensTheCurrentLink) {
    CDialog popup(IDD_INFORMATION_DLG);
    ASSERT_TRUE(popup.Create());
    LinkLabel label;
    SetupEnterLink(popup.GetSafeHwnd(), label, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    g_strCurrentLink = L" http://example.com/page ";
    ::SendMessageW(label.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].file, L"http://example.com/page");
}

}  // namespace
