/*
 * Runs the hidden main dialog. At start it adds an About item to the system menu, sets its icon,
 * and arms a one-shot timer that hides the window. It then registers the program to start at
 * logon, reads the sender policy, and starts the HTTP service with this window's handle as the
 * target for alerts. WindowProc sends a few messages to small handlers; the rest go to CDialog.
 * Alerts arrive as WM_NEW_ALERT, with a record pointer in lParam, and are handed to the popup.
 */
#include "app/korvanel_dlg.hpp"

#include "app/about_dlg.hpp"
#include "app/autostart.hpp"
#include "app/sender_policy_win.hpp"
#include "framework/app.hpp"
#include "framework/gdi.hpp"
#include "framework/messages.hpp"
#include "popup/alert_popup.hpp"
#include "res/resource.h"
#include "service/new_alert_message.hpp"

namespace {
// WM_NEW_ALERT's lParam.
const korvanel::AlertRecord* AlertOf(LPARAM lParam) {
    // No check is made here: a null lParam reaches OnNewAlert, which skips it.
    return reinterpret_cast<const korvanel::AlertRecord*>(lParam);
}
}  // namespace

CKorvanelDlg::CKorvanelDlg()
    : CDialog(IDD_KORVANEL_DIALOG),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

// The window is gone by now, so the dispatcher's sends fail at once and the
// service's threads can be stopped without waiting on this thread.
CKorvanelDlg::~CKorvanelDlg() = default;

// The message map. Everything not named here (WM_CLOSE, OK and Cancel end
// the dialog), and what a handler leaves (false), goes to CDialog.
LRESULT CKorvanelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler's true ends the message with 0. Its false lets CDialog do its default work.
    switch (message) {
    case WM_SYSCOMMAND:
        if (OnSysCommand(SysCommandOf(wParam))) return 0;
        break;
    case WM_PAINT:
        if (OnPaint()) return 0;
        break;
    case WM_QUERYDRAGICON:
        return CursorResult(OnQueryDragIcon());
    case WM_TIMER:
        // After the timer handler, the message still goes on to CDialog.
        OnTimer(TimerIdOf(wParam));
        break;
    case korvanel::WM_NEW_ALERT:
        // OnNewAlert's 0 is the reply, and CDialog never sees this message.
        return OnNewAlert(AlertOf(lParam));
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CKorvanelDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // FALSE takes the window's own changeable copy of the menu. A null menu skips the About item.
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        wchar_t about[128] = {};
        // The item is added only when the resource string loads and is not empty. The buffer holds
        // at most 127 characters plus the zero.
        if (::LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX, about, 128) > 0 && about[0]) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    ::SetTimer(m_hWnd, IDT_HIDE, 1, nullptr);
    // Both steps run before the service is built, so the service starts with the policy already in
    // its options.
    korvanel::RegisterAutoStart();
    korvanel::ServiceOptions options;
    options.policy = korvanel::ReadSenderPolicy();
    // The service gets this window's handle as the target of its WM_NEW_ALERT sends.
    m_pHttpServerObject = std::make_unique<korvanel::CHttpServerObject>(m_hWnd, std::move(options));
    return TRUE;
}

bool CKorvanelDlg::OnSysCommand(UINT command) {
    if (command != IDM_ABOUTBOX) return false;
    CAboutDlg about;
    about.DoModal();
    return true;
}

POINT MinimisedIconPosition(const RECT& client, int iconWidth, int iconHeight) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // For example, a 100 by 75 client and a 32-pixel icon give x = (100 - 32 + 1) / 2 = 34 and y =
    // (75 - 32 + 1) / 2 = 22.
    return {(width - iconWidth + 1) / 2, (height - iconHeight + 1) / 2};
}

bool CKorvanelDlg::OnPaint() {
    // Only a minimised window draws the icon. Otherwise false leaves the painting to CDialog.
    if (!::IsIconic(m_hWnd)) return false;
    CPaintDC dc(m_hWnd);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const POINT at =
        MinimisedIconPosition(client, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    ::DrawIcon(dc.get(), at.x, at.y, m_hIcon);
    return true;
}

void CKorvanelDlg::OnTimer(UINT_PTR id) {
    // The timer is killed at its first tick, so the window is hidden only once.
    if (id == IDT_HIDE) {
        ::KillTimer(m_hWnd, IDT_HIDE);
        ShowWindow(SW_HIDE);
    }
}

LRESULT CKorvanelDlg::OnNewAlert(const korvanel::AlertRecord* alert) {
    if (alert) ShowNewAlert(*alert);  // a copy: the sender's record dies with its send
    return 0;
}
