#include "popup/information_dlg.hpp"

#include "log/write_log.hpp"
#include "framework/app.hpp"
#include "framework/gdi.hpp"
#include "framework/messages.hpp"
#include "popup/enter_link.hpp"
#include "popup/popup_look.hpp"
#include "res/resource.h"

using korvanel::AlertPage;
using korvanel::PageCounterText;
using korvanel::ScaleToDpi;

// The message map. Everything not named here (WM_MOUSEMOVE, WM_KILLFOCUS,
// the keyboard's OK and Cancel, ...) goes to CDialog.
LRESULT CInformationDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsCtlColorMessage(message)) {
        return BrushResult(OnCtlColor(HdcOf(wParam), HwndOf(lParam), CtlColorType(message)));
    }
    switch (message) {
    case WM_TIMER:
        OnTimer(TimerIdOf(wParam));
        break;  // and on to the default handling
    case WM_CLOSE:
        OnClose();  // the object may be gone now
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(PointOf(lParam));
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(DpiOf(wParam), SuggestedRectOf(lParam));
        return 0;
    case WM_COMMAND:
        switch (ClickedId(wParam)) {
        case IDC_BUTTON_CLOSE:
            OnClose();  // the object may be gone now
            return 0;
        case IDC_BUTTON_PRE:
            OnBnClickedButtonPre();
            return 0;
        case IDC_BUTTON_NE:
            OnBnClickedButtonNe();
            return 0;
        }
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

namespace {

constexpr COLORREF kFace = RGB(216, 237, 248);
constexpr COLORREF kTitleText = RGB(255, 0, 0);
constexpr COLORREF kInfoText = RGB(0, 0, 255);
constexpr int kTitleHeight = 17;  // at 96 DPI
constexpr int kInfoHeight = 15;

const korvanel::PopupLook& SystemLook() {
    return korvanel::PopupLookFor(::GetSystemDefaultLangID());
}

// Bold, everything else left to the font mapper; no face, no font. A face
// the system cannot make a font of leaves a log line and the system font.
CFont MakeFont(int height, const wchar_t* face) {
    if (!face) return CFont();
    CFont font(::CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, face));
    if (!font) {
        korvanel::WriteLogText(L"CInformationDlg: no font " + std::wstring(face) + L" of height " +
                               std::to_wstring(height));
    }
    return font;
}

void SendFont(HWND control, const CFont& font) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

void LogLine(const std::wstring& line) { korvanel::WriteLogText(line); }

// The alert icon's size at 100 %: the dialog's icon size at 96 DPI.
constexpr int kIconSize = 32;
// The icon's static is the template's one item without an id.
constexpr int kIconItem = -1;

}  // namespace

// ---- life: open, take alerts, rise, hold, sink, end ----

CInformationDlg::CInformationDlg(ReleaseRequest release)
    : CDialog(IDD_INFORMATION_DLG), m_release(std::move(release)) {}

CInformationDlg::~CInformationDlg() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

bool CInformationDlg::Open(korvanel::AlertRecord first) {
    // In the list before the window exists: OnInitDialog shows the newest.
    Append(std::move(first));
    if (!Create()) return false;
    ShowWindow(SW_SHOW);
    MakeTopmost();
    return true;
}

void CInformationDlg::TakeAlert(korvanel::AlertRecord alert) {
    Append(std::move(alert));
    if (!ShowLatest()) return;
    ::KillTimer(m_hWnd, korvanel::IDT_SLIDE_OUT);
    StartRise();
    // Escape hides a modeless dialog; an alert must never arrive into a
    // window nobody can see.
    if (!::IsWindowVisible(m_hWnd)) ShowWindow(SW_SHOW);
    MakeTopmost();
}

void CInformationDlg::Append(korvanel::AlertRecord alert) {
    // Said once each time the list fills up, not once per alert of a flood.
    if (m_alerts.Append(std::move(alert)) && m_alerts.Dropped() == 1) {
        korvanel::WriteLog(L"The alert list holds the newest %lu alerts; older ones are dropped",
                           static_cast<unsigned long>(korvanel::AlertList::kCapacity));
    }
}

void CInformationDlg::Clear() {
    m_alerts.Clear();
}

bool CInformationDlg::ShowLatest() {
    Invalidate(TRUE);
    const std::optional<AlertPage> page = m_alerts.Latest();
    if (!page) {
        OnClose();
        return false;
    }
    ShowAlert(*page);
    return true;
}

// A rise that is under way goes on; a finished one ends at its next tick
// and starts the hold over.
void CInformationDlg::StartRise() {
    ::SetTimer(m_hWnd, korvanel::IDT_SLIDE_IN, korvanel::kSlideStepMs, nullptr);
}

// Topmost without moving, sizing or (deliberately not) keeping it inactive.
void CInformationDlg::MakeTopmost() const {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CInformationDlg::OnTimer(UINT_PTR id) {
    if (!m_motion) return;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const korvanel::SlideStep step = m_motion->OnTimer(
        static_cast<unsigned>(id), {work.left, work.top, work.right, work.bottom});
    if (step.killTimer) ::KillTimer(m_hWnd, *step.killTimer);
    if (step.setTimer) ::SetTimer(m_hWnd, *step.setTimer, step.setTimerMs, nullptr);
    if (step.move) {
        ::MoveWindow(m_hWnd, step.move->x, step.move->y, step.move->width, step.move->height, TRUE);
    }
    if (step.invalidate) Invalidate(FALSE);
    if (step.clearAlerts) m_alerts.Clear();  // the window lingers, with no visible area
}

void CInformationDlg::OnClose() {
    // The dialog default (a modeless dialog turns WM_CLOSE into Cancel,
    // which hides it) is superseded: the popup ends right away.
    m_alerts.Clear();
    End();
}

// The owner destroys this object (and so the window) inside the call: the
// request is copied out of the object first, and nothing follows it.
void CInformationDlg::End() {
    if (const ReleaseRequest release = m_release) {
        release();
    } else if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

// ---- the window ----

void CInformationDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_BUTTON_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_BUTTON_PRE, m_btnPre);
    DDX_Control(dx, IDC_BUTTON_NE, m_btnNe);
}

BOOL CInformationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nDpi = DpiForWindow(m_hWnd);
    TakeOverDialogDpiChange(m_hWnd);
    FitDialogToDpi(m_hWnd, m_nDpi);

    RECT window{};
    GetWindowRect(m_hWnd, &window);
    m_motion.emplace(window.right - window.left, window.bottom - window.top,
                     ScaleToDpi(korvanel::kSlideStepPixels, static_cast<int>(m_nDpi)));

    m_staticHeading.SubclassDlgItem(IDC_STATIC_HEADING, *this);
    m_editTitle.SubclassDlgItem(IDC_EDIT_TITLE, *this);
    m_editInfo.SubclassDlgItem(IDC_EDIT_INFO, *this);
    SetupFonts();
    if (const wchar_t* heading = SystemLook().heading) m_staticHeading.SetWindowText(heading);

    // Open put the alert that made the popup in the list.
    const std::optional<AlertPage> page = m_alerts.Latest();
    const AlertPage shown = page.value_or(AlertPage{});

    m_editTitle.SetTextColor(kTitleText);
    m_editInfo.SetTextColor(kInfoText);
    m_editInfo.SetBkColor(kFace);

    ShowAlert(shown);
    SetupIcon();
    SetupButtons();

    StartRise();
    return TRUE;
}

// The heading, title and text fonts at m_nDpi, sent to their controls.
void CInformationDlg::SetupFonts() {
    const korvanel::PopupLook& look = SystemLook();
    const int dpi = static_cast<int>(m_nDpi);
    m_fontHeading = MakeFont(ScaleToDpi(look.headingHeight, dpi), look.headingFace);
    SendFont(m_staticHeading.GetSafeHwnd(), m_fontHeading);
    m_fontTitle = MakeFont(ScaleToDpi(kTitleHeight, dpi), look.textFace);
    SendFont(m_editTitle.GetSafeHwnd(), m_fontTitle);
    m_fontInfo = MakeFont(ScaleToDpi(kInfoHeight, dpi), look.textFace);
    SendFont(m_editInfo.GetSafeHwnd(), m_fontInfo);
}

// The template's icon comes at the system's icon size; at another DPI the
// popup puts in the drawing made for the nearest scale.
void CInformationDlg::SetupIcon() {
    HWND holder = ::GetDlgItem(m_hWnd, kIconItem);
    const int percent = korvanel::NearestImageScale(static_cast<int>(m_nDpi));
    const int size = korvanel::ImageLength(kIconSize, percent);
    const auto shown = reinterpret_cast<HICON>(::SendMessageW(holder, STM_GETICON, 0, 0));
    if (ImageWidth(shown) == size) return;  // the template's fits: nothing to do at 96 DPI
    CIcon icon(static_cast<HICON>(::LoadImageW(
        AfxGetResourceHandle(), MAKEINTRESOURCEW(korvanel::ScaledResourceId(IDI_ALERT, percent)),
        IMAGE_ICON, size, size, 0)));
    if (!icon) {
        korvanel::WriteLogText(L"CInformationDlg: no alert icon of " + std::to_wstring(size) + L" pixels");
        return;
    }
    ::SendMessageW(holder, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    m_icon = std::move(icon);  // after the control lets go of the one before
}

// Faces drawn for the scale nearest to m_nDpi; each button takes its face's
// size. A face that does not load leaves the button blank and a log line.
void CInformationDlg::SetupButtons() {
    const int percent = korvanel::NearestImageScale(static_cast<int>(m_nDpi));
    struct Faces {
        CBitmapButton& button;
        UINT normal, selected;
    };
    for (const Faces& f :
         {Faces{m_btnClose, IDB_CLOSE, IDB_CLOSE_SEL}, Faces{m_btnPre, IDB_PRE, IDB_PRE_SEL},
          Faces{m_btnNe, IDB_NE, IDB_NE_SEL}}) {
        const UINT normal = korvanel::ScaledResourceId(f.normal, percent);
        if (!f.button.LoadBitmaps(normal, korvanel::ScaledResourceId(f.selected, percent))) {
            korvanel::WriteLog(L"CInformationDlg: no button face %u (error %lu)", normal,
                               static_cast<unsigned long>(::GetLastError()));
        }
        f.button.SizeToContent();
    }
}

void CInformationDlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi && dpi != m_nDpi && m_motion) {
        if (!m_layout.Captured()) {
            m_layout.Capture(m_hWnd, m_nDpi, m_linkLabel.hwnd);
            m_nBaseWidth = m_motion->Width();
            m_nBaseHeight = m_motion->Height();
        }
        const UINT from = m_layout.CapturedDpi();
        m_nDpi = dpi;
        m_layout.Apply(dpi);
        SetupFonts();
        SetupIcon();
        SetupButtons();
        RescaleEnterLink(m_hWnd, m_linkLabel, m_nDpi);
        m_motion->Resize(::MulDiv(m_nBaseWidth, static_cast<int>(dpi), static_cast<int>(from)),
                         ::MulDiv(m_nBaseHeight, static_cast<int>(dpi), static_cast<int>(from)),
                         ScaleToDpi(korvanel::kSlideStepPixels, static_cast<int>(dpi)));
    }
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(TRUE);
}

void CInformationDlg::ShowAlert(const AlertPage& page) {
    ::SetDlgItemTextW(m_hWnd, IDC_STATIC_PAGE, PageCounterText(page.current, page.total).c_str());
    m_editTitle.SetWindowText(page.alert.Title);
    m_editTitle.ShowWindow(page.alert.HasTitle ? SW_SHOW : SW_HIDE);
    m_editInfo.SetWindowText(page.alert.Info);
    ShowEnterLink(m_hWnd, m_linkLabel, page.alert, m_nDpi);
}

void CInformationDlg::OnBnClickedButtonPre() {
    Invalidate(TRUE);
    if (const auto page = m_alerts.Previous(LogLine)) ShowAlert(*page);
}

void CInformationDlg::OnBnClickedButtonNe() {
    Invalidate(TRUE);
    if (const auto page = m_alerts.Next(LogLine)) ShowAlert(*page);
}

void CInformationDlg::OnPaint() {
    CPaintDC dc(m_hWnd);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    CPen black;
    black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    {
        CScopedSelect pen(dc.get(), black.get());
        CScopedSelect hollow(dc.get(), GetStockObject(NULL_BRUSH));
        Rectangle(dc.get(), client.left, client.top, client.right, client.bottom);
    }
    InflateRect(&client, -1, -1);
    CBrush face;
    face.CreateSolidBrush(kFace);
    FillRect(dc.get(), &client, face.get());
}

HBRUSH CInformationDlg::OnCtlColor(HDC dc, HWND control, UINT type) {
    // The colour controls set their text colours first (reflection); then
    // these texts are made to stand on the window's own face.
    const HBRUSH answer = CDialog::OnCtlColor(dc, control, type);
    switch (GetDlgCtrlID(control)) {
    case IDC_STATIC_HEADING:
    case IDC_EDIT_INFO:
    case IDC_EDIT_TITLE:
    case IDC_STATIC_LINK:
    case IDC_STATIC_PAGE:
        SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return answer;
}

// The window has no caption, so nothing can drag it.
LRESULT CInformationDlg::OnNcHitTest(POINT screen) {
    const LRESULT hit = Default(WM_NCHITTEST, 0, PointParam(screen));
    return hit == HTCAPTION ? HTNOWHERE : hit;
}
