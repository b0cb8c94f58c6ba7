// The popup window driven the way the main window and the user drive it.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "popup/alert_popup.hpp"
#include "popup/enter_link.hpp"
#include "res/resource.h"
#include "tests/framework/gui_util.hpp"
#include "tests/popup/popup_view.hpp"
#include "tests/support/temp_log.hpp"

namespace {

using korvanel::AlertRecord;
using popup_view::LinkLabelWindow;
using popup_view::SlideToTheEnd;

// The Has flags follow whether title and link are empty, the way the popup reads them.
AlertRecord Alert(const std::wstring& title, const std::wstring& link = L"") {
    AlertRecord a;
    a.Title = title;
    a.HasTitle = title.empty() ? 0 : 1;
    a.Info = L"text of " + title;
    a.Link = link;
    a.HasLink = link.empty() ? 0 : 1;
    a.FunctionGuid = "guid";
    return a;
}

// The buffer starts zeroed, so a failed read gives an empty string; longer text is cut at 511
// characters.
std::wstring Text(HWND window) {
    wchar_t buffer[512] = {};
    ::GetWindowTextW(window, buffer, 512);
    return buffer;
}

// One popup per test, its log in a directory of its own.
class PopupTest : public ::testing::Test {
protected:
    // The popup is global, so each test destroys it to leave none behind for the next.
    void TearDown() override { DestroyPopup(); }

    // Returns null when no popup exists, so helpers can be called after it ends.
    HWND Popup() const { return g_pInformationDlg ? g_pInformationDlg->GetSafeHwnd() : nullptr; }
    HWND Item(int id) const { return ::GetDlgItem(Popup(), id); }
    std::wstring Counter() const { return Text(Item(IDC_STATIC_PAGE)); }
    std::wstring Title() const { return Text(Item(IDC_EDIT_TITLE)); }
    // Sends the BN_CLICKED notification a real button click produces, with the button's own
    // handle.
    void Click(int id) const {
        ::SendMessageW(Popup(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Item(id)));
    }
    // Stops the real timers so a test can tick them itself.
    void StopTimers() const {
        // The tests use timer 10 for rising, 12 for ending the hold and 11 for sliding out.
        for (UINT id : {10u, 11u, 12u}) ::KillTimer(Popup(), id);
    }
    // Sending WM_TIMER directly runs the handler at once, with no waiting for the clock.
    void Tick(UINT id) const { ::SendMessageW(Popup(), WM_TIMER, id, 0); }
    int Rise() const { return popup_view::RiseOf(Popup()); }
    HWND Link() const { return LinkLabelWindow(Popup()); }

    korvanel::testing::TempLog m_log;
};

TEST_F(PopupTest, FirstAlertCreatesThePopupShowingIt) {
    ShowNewAlert(Alert(L"one", L"http://example.com/a"));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Popup()));
    EXPECT_EQ(Counter(), L"1/1");
    EXPECT_EQ(Title(), L"one");
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_EDIT_TITLE)));
    EXPECT_EQ(Text(Item(IDC_EDIT_INFO)), L"text of one");
    EXPECT_EQ(Text(Item(IDC_STATIC_HEADING)), L"Message Alerts");
    EXPECT_EQ(g_strCurrentLink, L"http://example.com/a");
    ASSERT_NE(Link(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(Link()));
    // The popup stays above other windows.
    EXPECT_TRUE(::GetWindowLongW(Popup(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// An alert with no title hides the title edit, and one with no link hides the label.
TEST_F(PopupTest, EmptyTitleAndLinkAreHiddenUntilAnAlertHasThem) {
    ShowNewAlert(Alert(L"", L""));
    EXPECT_FALSE(::IsWindowVisible(Item(IDC_EDIT_TITLE)));
    EXPECT_FALSE(::IsWindowVisible(Link()));
    ShowNewAlert(Alert(L"titled", L"https://example.com/"));
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_EDIT_TITLE)));
    EXPECT_TRUE(::IsWindowVisible(Link()));
    ShowNewAlert(Alert(L"no link"));
    EXPECT_FALSE(::IsWindowVisible(Link()));
    // An alert without a link also empties the current link.
    EXPECT_EQ(g_strCurrentLink, L"");
}

TEST_F(PopupTest, ButtonsPageAndLogAndANewAlertJumpsToTheEnd) {
    for (const wchar_t* t : {L"one", L"two", L"three"}) ShowNewAlert(Alert(t, L"http://x/" + std::wstring(t)));
    EXPECT_EQ(Counter(), L"3/3");
    Click(IDC_BUTTON_PRE);
    Click(IDC_BUTTON_PRE);
    EXPECT_EQ(Counter(), L"1/3");
    EXPECT_EQ(Title(), L"one");
    EXPECT_EQ(g_strCurrentLink, L"http://x/one");
    Click(IDC_BUTTON_PRE);
    EXPECT_EQ(Counter(), L"1/3");
    Click(IDC_BUTTON_NE);
    Click(IDC_BUTTON_NE);
    Click(IDC_BUTTON_NE);  // at the end: nothing but its Begin line
    EXPECT_EQ(Counter(), L"3/3");
    // The popup's buttons log the same lines as the list's paging: at the first alert Previous
    // logs its counter again, and at the last Next logs only its Begin line.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{
                              "OnBnClickedButtonPre=======Begin=====",
                              "OnBnClickedButtonPre====2/3========",
                              "OnBnClickedButtonPre=======Begin=====",
                              "OnBnClickedButtonPre====1/3========",
                              "OnBnClickedButtonPre=======Begin=====",
                              "OnBnClickedButtonPre====1/3========",
                              "OnBnClickedButtonNe=======Begin=====",
                              "OnBnClickedButtonNe====2/3========",
                              "OnBnClickedButtonNe=======Begin=====",
                              "OnBnClickedButtonNe====3/3========",
                              "OnBnClickedButtonNe=======Begin=====",
                          }));
    Click(IDC_BUTTON_PRE);
    Click(IDC_BUTTON_PRE);
    // A new alert jumps to the newest page from wherever the user was paging.
    ShowNewAlert(Alert(L"four"));
    EXPECT_EQ(Counter(), L"4/4");
    EXPECT_EQ(Title(), L"four");
}

TEST_F(PopupTest, CloseForgetsEverythingAndTheNextAlertStartsOver) {
    // Each pass ends the popup one way. DestroyPopup at the end lets the second pass start clean.
    for (const UINT how : {0u, 1u}) {  // the close button, then WM_CLOSE
        ShowNewAlert(Alert(L"one"));
        ShowNewAlert(Alert(L"two"));
        const HWND old = Popup();
        if (how == 0) {
            Click(IDC_BUTTON_CLOSE);
        } else {
            ::SendMessageW(old, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(g_pInformationDlg, nullptr);
        EXPECT_FALSE(::IsWindow(old));
        // After a close, the next alert makes a fresh popup whose list starts at 1/1.
        ShowNewAlert(Alert(L"again"));
        EXPECT_EQ(Counter(), L"1/1");
        DestroyPopup();
    }
}

// However the popup ends, it asks whoever holds it to release it, once, and
// touches nothing of itself afterwards.
TEST(PopupEnd, AnEndingPopupAsksItsHolderToReleaseIt) {
    korvanel::testing::TempLog log;
    struct Way {
        const char* name;
        void (*end)(CInformationDlg& popup);
    };
    // The third way empties the list; ShowLatest then finds nothing to show, returns false and
    // ends the popup.
    const Way ways[] = {
        {"close button",
         [](CInformationDlg& popup) {
             const HWND window = popup.GetSafeHwnd();
             ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_CLOSE, BN_CLICKED),
                            reinterpret_cast<LPARAM>(::GetDlgItem(window, IDC_BUTTON_CLOSE)));
         }},
        {"WM_CLOSE", [](CInformationDlg& popup) { ::SendMessageW(popup.GetSafeHwnd(), WM_CLOSE, 0, 0); }},
        {"an empty list to show",
         [](CInformationDlg& popup) {
             popup.Clear();
             EXPECT_FALSE(popup.ShowLatest());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::unique_ptr<CInformationDlg> popup;
        int releases = 0;
        // The release callback destroys the popup from inside its own handler. The popup must
        // touch none of its own members after calling it.
        popup = std::make_unique<CInformationDlg>([&popup, &releases] {
            ++releases;
            popup.reset();
        });
        ASSERT_TRUE(popup->Open(Alert(L"one")));
        const HWND window = popup->GetSafeHwnd();
        way.end(*popup);
        // The holder is asked exactly once, however the popup ends.
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(popup, nullptr);
        EXPECT_FALSE(::IsWindow(window));
    }
}

TEST(PopupEnd, APopupNobodyHoldsDestroysOnlyItsWindow) {
    korvanel::testing::TempLog log;
    // With no holder, WM_CLOSE destroys only the window; the object remains and reports no window.
    CInformationDlg popup;
    ASSERT_TRUE(popup.Open(Alert(L"one")));
    const HWND window = popup.GetSafeHwnd();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(popup.GetSafeHwnd(), nullptr);
}

// Mend: Escape hides a modeless dialog; the next alert must be seen.
TEST_F(PopupTest, AlertAfterEscapeShowsThePopupAgain) {
    ShowNewAlert(Alert(L"one"));
    ::SendMessageW(Popup(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_FALSE(::IsWindowVisible(Popup()));
    ShowNewAlert(Alert(L"two"));
    EXPECT_TRUE(::IsWindowVisible(Popup()));
    // The counter 2/2 shows the hidden popup kept its list.
    EXPECT_EQ(Counter(), L"2/2");
}

TEST_F(PopupTest, RisesHoldsSinksAndForgets) {
    ShowNewAlert(Alert(L"one"));
    // The popup's own timers are stopped so ticks come only from the test.
    StopTimers();
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r{};
    ::GetWindowRect(Popup(), &r);
    const int width = r.right - r.left, height = r.bottom - r.top;

    // Up in steps of 5 until a tick finds the rise over: the hold starts.
    EXPECT_EQ(SlideToTheEnd(Popup(), 10), 5);
    ::GetWindowRect(Popup(), &r);
    // The right edge sits 5 pixels in from the work area's right edge.
    EXPECT_EQ(r.left, work.right - work.left - width - 5);
    EXPECT_EQ(r.bottom - r.top, height);
    // At the end of the rise, the bottom sits between 5 and 10 pixels above the work area's
    // bottom.
    EXPECT_GT(work.bottom - work.top - r.bottom, 5);
    EXPECT_LE(work.bottom - work.top - r.bottom, 10);

    Tick(12);  // five minutes later
    // Down in steps of 5 until a tick finds the slide-out over and empties the list.
    EXPECT_EQ(SlideToTheEnd(Popup(), 11), 5);
    ::GetWindowRect(Popup(), &r);
    // Sliding out shrinks the window to no visible height.
    EXPECT_LE(r.bottom - r.top, 0);  // no visible area left

    // Mend: paging the emptied window reads nothing and changes nothing:
    // the buttons log their Begin lines and no counter.
    Click(IDC_BUTTON_PRE);
    Click(IDC_BUTTON_NE);
    // The counter still shows its last text, because nothing redrew it.
    EXPECT_EQ(Counter(), L"1/1");
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"OnBnClickedButtonPre=======Begin=====",
                                                       "OnBnClickedButtonNe=======Begin====="}));

    // A new alert after the slide-out starts over at 1/1.
    ShowNewAlert(Alert(L"later"));
    EXPECT_EQ(Counter(), L"1/1");
    EXPECT_EQ(Title(), L"later");
    StopTimers();
    // After one rise tick the top is still at the bottom of the work area, so the rise restarted
    // from the bottom.
    Tick(10);
    ::GetWindowRect(Popup(), &r);
    EXPECT_EQ(r.top, work.bottom - work.top);  // rising from the bottom again
}

TEST_F(PopupTest, TextsStandOnTheFaceAndTheWindowCannotBeDragged) {
    ShowNewAlert(Alert(L"one", L"http://x/"));
    HDC dc = ::GetDC(Popup());
    // Each background is set opaque first, so the check proves the popup's handler makes it
    // transparent and returns the null brush.
    for (const int id : {IDC_STATIC_HEADING, IDC_EDIT_INFO, IDC_EDIT_TITLE, IDC_STATIC_LINK, IDC_STATIC_PAGE}) {
        const UINT message = id == IDC_EDIT_INFO || id == IDC_EDIT_TITLE ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
        ::SetBkMode(dc, OPAQUE);
        const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
            Popup(), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Item(id))));
        EXPECT_EQ(brush, ::GetStockObject(NULL_BRUSH)) << id;
        EXPECT_EQ(::GetBkMode(dc), TRANSPARENT) << id;
    }
    // The information edit's own colours still reach the device context.
    ::SendMessageW(Popup(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(Item(IDC_EDIT_INFO)));
    // The information text is drawn in blue.
    EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 255));
    ::ReleaseDC(Popup(), dc);

    RECT r{};
    ::GetWindowRect(Popup(), &r);
    // A point inside the window must not count as caption, or dragging it would move the popup.
    const LRESULT hit = ::SendMessageW(Popup(), WM_NCHITTEST, 0, MAKELPARAM(r.left + 50, r.top + 50));
    EXPECT_NE(hit, HTCAPTION);
}

TEST_F(PopupTest, EnglishFonts) {
    ShowNewAlert(Alert(L"one"));
    struct row {
        int id;
        LONG height;
    };
    // At 96 DPI these are bold Arial at heights 18, 17 and 15.
    for (const row r : {row{IDC_STATIC_HEADING, 18}, row{IDC_EDIT_TITLE, 17}, row{IDC_EDIT_INFO, 15}}) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(Item(r.id), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << r.id;
        LOGFONTW info{};
        ::GetObjectW(font, sizeof info, &info);
        EXPECT_EQ(info.lfHeight, r.height) << r.id;
        EXPECT_EQ(info.lfWeight, FW_BOLD) << r.id;
        EXPECT_STREQ(info.lfFaceName, L"Arial") << r.id;
    }
}

// ---- DPI ----

LONG FontHeight(HWND control) {
    // A null WM_GETFONT result means the control uses the system font; both that and a failed
    // GetObjectW give 0.
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW info{};
    if (!font || !::GetObjectW(font, sizeof info, &info)) return 0;
    return info.lfHeight;
}

// Lets the tests compare rectangles with ==, which RECT does not provide.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Everything of the popup that depends on the DPI.
struct DpiLook {
    RECT window;
    // Client coordinates keep moves of the window out of item comparisons.
    std::map<int, RECT> items;  // in the popup's client coordinates
    std::map<int, LONG> fonts;
    RECT link;
    bool linkVisible;
    int icon;
};

class PopupDpiTest : public PopupTest {
protected:
    // The label has no ID and is measured separately, through Link().
    static constexpr int kIds[] = {IDC_STATIC_HEADING, IDC_EDIT_INFO, IDC_EDIT_TITLE, IDC_STATIC_LINE,
                                   IDC_STATIC_LINK, IDC_BUTTON_CLOSE, IDC_BUTTON_PRE, IDC_BUTTON_NE,
                                   IDC_STATIC_PAGE};
    RECT ClientRect(HWND child) const {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(HWND_DESKTOP, Popup(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    DpiLook Take() const {
        DpiLook look{};
        ::GetWindowRect(Popup(), &look.window);
        for (const int id : kIds) {
            look.items[id] = ClientRect(Item(id));
            look.fonts[id] = FontHeight(Item(id));
        }
        look.link = ClientRect(Link());
        look.linkVisible = ::IsWindowVisible(Link());
        // The icon is found as the child with ID -1.
        look.icon = popup_view::IconWidth(::GetDlgItem(Popup(), -1));
        return look;
    }
    // Sends the DPI for both axes and the suggested rectangle as lParam, as Windows does.
    void ChangeDpi(UINT dpi, const RECT& suggested) const {
        ::SendMessageW(Popup(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }
};

// As Windows sends it when the popup's monitor changes its scale: every
// control, font, face, the icon, the link label and the slide step take the
// new DPI, the window the suggested rectangle; going back restores the
// 96-DPI popup exactly, with no rounding drift.
TEST_F(PopupDpiTest, DpiChangeRescalesEverythingAndGoingBackRestoresIt) {
    ShowNewAlert(Alert(L"one", L"http://x/"));
    StopTimers();
    ASSERT_EQ(g_pInformationDlg->Dpi(), 96u);
    const DpiLook before = Take();
    EXPECT_EQ(before.icon, 32);
    EXPECT_EQ(before.fonts.at(IDC_STATIC_HEADING), 18);
    // Two steps of the rise, 5 pixels each.
    Tick(10);
    EXPECT_EQ(Rise(), 5);
    Tick(10);
    EXPECT_EQ(Rise(), 10);

    const int width = before.window.right - before.window.left;
    const int height = before.window.bottom - before.window.top;
    // The suggested rectangle is moved up and left and is 1.5 times the size, the 144/96 ratio.
    const RECT suggested{before.window.left - 100, before.window.top - 50,
                         before.window.left - 100 + width * 3 / 2, before.window.top - 50 + height * 3 / 2};
    ChangeDpi(144, suggested);
    const DpiLook after = Take();
    EXPECT_EQ(g_pInformationDlg->Dpi(), 144u);
    EXPECT_TRUE(after.window == suggested);
    // MulDiv rounds to nearest, so 5 becomes 8 and 17 becomes 26.
    const auto scaled = [](LONG v) { return static_cast<LONG>(::MulDiv(v, 3, 2)); };
    for (const int id : kIds) {
        SCOPED_TRACE(id);
        const RECT& a = after.items.at(id);
        const RECT& b = before.items.at(id);
        EXPECT_EQ(a.left, scaled(b.left));
        EXPECT_EQ(a.top, scaled(b.top));
        // Buttons take their size from their face images, so only their top-left corner follows
        // the scale.
        if (id != IDC_BUTTON_CLOSE && id != IDC_BUTTON_PRE && id != IDC_BUTTON_NE) {
            EXPECT_EQ(a.right, scaled(b.right));
            EXPECT_EQ(a.bottom, scaled(b.bottom));
        }
    }
    // Faces of the 150 % set; each button takes its face's size.
    struct face {
        int id, size;
    };
    for (const face f : {face{IDC_BUTTON_CLOSE, 36}, face{IDC_BUTTON_PRE, 24}, face{IDC_BUTTON_NE, 24}}) {
        const RECT& r = after.items.at(f.id);
        EXPECT_EQ(r.right - r.left, f.size) << f.id;
        EXPECT_EQ(r.bottom - r.top, f.size) << f.id;
    }
    // 18, 17 and 15 scaled by 3/2 with rounding give 27, 26 and 23.
    EXPECT_EQ(after.fonts.at(IDC_STATIC_HEADING), 27);
    EXPECT_EQ(after.fonts.at(IDC_EDIT_TITLE), 26);
    EXPECT_EQ(after.fonts.at(IDC_EDIT_INFO), 23);
    // The counter had the dialog's font: now that font at 144 DPI.
    EXPECT_EQ(after.fonts.at(IDC_STATIC_PAGE), scaled(before.fonts.at(IDC_STATIC_PAGE)));
    EXPECT_EQ(after.link.left, after.items.at(IDC_STATIC_LINK).left);
    EXPECT_EQ(after.link.top, after.items.at(IDC_STATIC_LINK).top);
    // 80 by 20 at 96 DPI scaled by 1.5 gives 120 by 30.
    EXPECT_EQ(after.link.right - after.link.left, 120);
    EXPECT_EQ(after.link.bottom - after.link.top, 30);
    EXPECT_TRUE(after.linkVisible);
    // The 32-pixel icon becomes 48 at 144 DPI.
    EXPECT_EQ(after.icon, 48);

    // The slide goes on where it was, two steps up, in steps of the new
    // size (8 pixels), moving the window at its new size.
    Tick(10);
    // The rise is kept as a step count: after two 5-pixel steps, the next ticks are steps 3 and 4
    // of 8 pixels, 24 and 32.
    EXPECT_EQ(Rise(), 3 * 8);
    Tick(10);
    EXPECT_EQ(Rise(), 4 * 8);
    RECT moved{};
    ::GetWindowRect(Popup(), &moved);
    EXPECT_EQ(moved.right - moved.left, width * 3 / 2);
    EXPECT_EQ(moved.bottom - moved.top, height * 3 / 2);

    // Paging keeps the label at its new size.
    ShowNewAlert(Alert(L"two", L"http://y/"));
    StopTimers();
    // Showing a new alert keeps the label at its 144-DPI width.
    RECT link = ClientRect(Link());
    EXPECT_EQ(link.right - link.left, 120);

    // Going back to 96 DPI with the original rectangle must reproduce every position, font and the
    // label exactly.
    ChangeDpi(96, before.window);
    const DpiLook back = Take();
    EXPECT_TRUE(back.window == before.window);
    for (const int id : kIds) {
        EXPECT_TRUE(back.items.at(id) == before.items.at(id)) << id;
        EXPECT_EQ(back.fonts.at(id), before.fonts.at(id)) << id;
    }
    EXPECT_TRUE(back.link == before.link);
    EXPECT_EQ(back.icon, 32);
    // Four steps up at 144 are four at 96, and the next is 5 pixels again.
    Tick(10);
    // Four steps were taken, so the next ticks are steps 5 and 6 of 5 pixels, 25 and 30.
    EXPECT_EQ(Rise(), 5 * 5);
    Tick(10);
    EXPECT_EQ(Rise(), 6 * 5);
}

TEST_F(PopupDpiTest, AHiddenLinkStaysHiddenAcrossADpiChange) {
    ShowNewAlert(Alert(L"no link"));
    StopTimers();
    RECT r{};
    ::GetWindowRect(Popup(), &r);
    ChangeDpi(120, r);
    ASSERT_NE(Link(), nullptr);
    // The label exists but must stay hidden after rescaling.
    EXPECT_FALSE(::IsWindowVisible(Link()));
    // The 32-pixel icon at 120 DPI is 40.
    EXPECT_EQ(Take().icon, 40);
}

}  // namespace
