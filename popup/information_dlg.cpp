#include "popup/information_dlg.hpp"

#include "app/write_log.hpp"
#include "framework/app.hpp"
#include "framework/messages.hpp"
#include "popup/alert_popup.hpp"
#include "popup/enter_link.hpp"
#include "res/resource.h"

using korvanel::AlertPage;
using korvanel::PageCounterText;
using korvanel::ScaleToDpi;

namespace {

constexpr COLORREF kFace = RGB(216, 237, 248);
constexpr COLORREF kTitleText = RGB(255, 0, 0);
constexpr COLORREF kInfoText = RGB(0, 0, 255);

// The popup's texts and faces by system language: not Chinese, Simplified,
// Traditional, or another Chinese (which gets neither text nor faces).
struct PopupLook {
    const wchar_t* heading;
    const wchar_t* headingFace;
    int headingHeight;
    const wchar_t* textFace;
};

PopupLook LookFor(LANGID language) {
    if (PRIMARYLANGID(language) != LANG_CHINESE) return {L"Message Alerts", L"Arial", 18, L"Arial"};
    switch (SUBLANGID(language)) {
    case SUBLANG_CHINESE_SIMPLIFIED:
        return {L"\u6d88\u606f\u63d0\u9192", L"\u9ed1\u4f53", 20, L"\u5b8b\u4f53"};
    case SUBLANG_CHINESE_TRADITIONAL:
        return {nullptr, nullptr, 0, L"\u5b8b\u9ad4"};
    default:
        return {nullptr, nullptr, 0, nullptr};
    }
}

// Bold, everything else left to the font mapper; no face, no font.
CFont MakeFont(int height, const wchar_t* face) {
    if (!face) return CFont();
    return CFont(CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, face));
}

void SendFont(HWND control, const CFont& font) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

void LogLine(const std::wstring& line) { korvanel::WriteLogText(line); }

// The alert icon's size at 100 %: the dialog's icon size at 96 DPI.
constexpr int kIconSize = 32;
// The icon's static is the template's one item without an id.
constexpr int kIconItem = -1;

int IconSize(HICON icon) {
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info)) return 0;
    BITMAP bits{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bits, &bits);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return bits.bmWidth;
}

}  // namespace

CInformationDlg::CInformationDlg() : CDialog(IDD_INFORMATION_DLG) {}

CInformationDlg::~CInformationDlg() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

LRESULT CInformationDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsCtlColorMessage(message)) {
        return BrushResult(OnCtlColor(HdcOf(wParam), HwndOf(lParam), CtlColorType(message)));
    }
    switch (message) {
    case WM_TIMER:
        OnTimer(wParam);
        break;  // and on to the default handling
    case WM_CLOSE:
        OnClose();  // this object is gone now
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(wParam, lParam);
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        if (IsClicked(wParam, IDC_BUTTON_CLOSE)) {
            OnClose();
            return 0;
        }
        if (IsClicked(wParam, IDC_BUTTON_PRE)) {
            OnBnClickedButtonPre();
            return 0;
        }
        if (IsClicked(wParam, IDC_BUTTON_NE)) {
            OnBnClickedButtonNe();
            return 0;
        }
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CInformationDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_BUTTON_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_BUTTON_PRE, m_btnPre);
    DDX_Control(dx, IDC_BUTTON_NE, m_btnNe);
}

BOOL CInformationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpi = DpiForWindow(m_hWnd);
    TakeOverDialogDpiChange(m_hWnd);
    FitDialogToDpi(m_hWnd, m_dpi);

    RECT window{};
    GetWindowRect(m_hWnd, &window);
    m_motion.emplace(window.right - window.left, window.bottom - window.top,
                     ScaleToDpi(korvanel::kSlideStepPixels, static_cast<int>(m_dpi)));

    m_staticHeading.SubclassDlgItem(IDC_STATIC_HEADING, *this);
    m_editTitle.SubclassDlgItem(IDC_EDIT_TITLE, *this);
    m_editInfo.SubclassDlgItem(IDC_EDIT_INFO, *this);
    SetupFonts();
    const PopupLook look = LookFor(GetSystemDefaultLangID());
    if (look.heading) m_staticHeading.SetWindowText(look.heading);

    // The list holds at least the alert that made the popup.
    const std::optional<AlertPage> page = m_alerts.Latest();
    const AlertPage shown = page.value_or(AlertPage{});

    m_editTitle.SetTextColor(kTitleText);
    m_editInfo.SetTextColor(kInfoText);
    m_editInfo.SetBkColor(kFace);

    ShowAlert(shown);
    SetupIcon();
    SetupButtons();

    ::SetTimer(m_hWnd, korvanel::IDT_SLIDE_IN, korvanel::kSlideStepMs, nullptr);
    return TRUE;
}

// The heading, title and text fonts at m_dpi, sent to their controls.
void CInformationDlg::SetupFonts() {
    const PopupLook look = LookFor(GetSystemDefaultLangID());
    const int dpi = static_cast<int>(m_dpi);
    m_fontHeading = MakeFont(ScaleToDpi(look.headingHeight, dpi), look.headingFace);
    SendFont(m_staticHeading.GetSafeHwnd(), m_fontHeading);
    m_fontTitle = MakeFont(ScaleToDpi(17, dpi), look.textFace);
    SendFont(m_editTitle.GetSafeHwnd(), m_fontTitle);
    m_fontInfo = MakeFont(ScaleToDpi(15, dpi), look.textFace);
    SendFont(m_editInfo.GetSafeHwnd(), m_fontInfo);
}

// The template's icon comes at the system's icon size; at another DPI the
// popup puts in the drawing made for the nearest scale.
void CInformationDlg::SetupIcon() {
    HWND holder = ::GetDlgItem(m_hWnd, kIconItem);
    const int percent = korvanel::NearestImageScale(static_cast<int>(m_dpi));
    const int size = korvanel::ImageLength(kIconSize, percent);
    const auto shown = reinterpret_cast<HICON>(::SendMessageW(holder, STM_GETICON, 0, 0));
    if (IconSize(shown) == size) return;  // the template's fits: nothing to do at 96 DPI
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

// Faces drawn for the scale nearest to m_dpi; each button takes its face's size.
void CInformationDlg::SetupButtons() {
    const int percent = korvanel::NearestImageScale(static_cast<int>(m_dpi));
    const auto id = [percent](UINT base) { return korvanel::ScaledResourceId(base, percent); };
    m_btnClose.LoadBitmaps(id(IDB_CLOSE), id(IDB_CLOSE_SEL));
    m_btnClose.SizeToContent();
    m_btnPre.LoadBitmaps(id(IDB_PRE), id(IDB_PRE_SEL));
    m_btnPre.SizeToContent();
    m_btnNe.LoadBitmaps(id(IDB_NE), id(IDB_NE_SEL));
    m_btnNe.SizeToContent();
}

void CInformationDlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
    if (dpi && dpi != m_dpi && m_motion) {
        if (!m_layout.Captured()) {
            m_layout.Capture(m_hWnd, m_dpi, m_linkLabel.hwnd);
            m_nBaseWidth = m_motion->Width();
            m_nBaseHeight = m_motion->Height();
        }
        const UINT from = m_layout.CapturedDpi();
        m_dpi = dpi;
        m_layout.Apply(dpi);
        SetupFonts();
        SetupIcon();
        SetupButtons();
        const bool linkShown = m_linkLabel.hwnd && (::GetWindowLongW(m_linkLabel.hwnd, GWL_STYLE) & WS_VISIBLE);
        SetupEnterLink(m_hWnd, m_linkLabel, GetSystemDefaultLangID(), m_dpi);
        if (m_linkLabel.hwnd) ::ShowWindow(m_linkLabel.hwnd, linkShown ? SW_SHOW : SW_HIDE);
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
    g_strCurrentLink = page.alert.Link;
    SetupEnterLink(m_hWnd, m_linkLabel, GetSystemDefaultLangID(), m_dpi);
    if (m_linkLabel.hwnd) ::ShowWindow(m_linkLabel.hwnd, page.alert.HasLink ? SW_SHOW : SW_HIDE);
}

void CInformationDlg::OnBnClickedButtonPre() {
    Invalidate(TRUE);
    if (const auto page = m_alerts.Previous(LogLine)) ShowAlert(*page);
}

void CInformationDlg::OnBnClickedButtonNe() {
    Invalidate(TRUE);
    if (const auto page = m_alerts.Next(LogLine)) ShowAlert(*page);
}

void CInformationDlg::OnClose() {
    // The dialog default (a modeless dialog turns WM_CLOSE into Cancel,
    // which hides it) is superseded: the popup is destroyed right away.
    m_alerts.Clear();
    if (g_pInformationDlg.get() == this) {
        DestroyPopup();
    } else if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

void CInformationDlg::OnTimer(UINT_PTR id) {
    if (!m_motion) return;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const korvanel::SlideStep step =
        m_motion->OnTimer(static_cast<unsigned>(id), {work.left, work.top, work.right, work.bottom});
    if (step.killTimer) ::KillTimer(m_hWnd, *step.killTimer);
    if (step.setTimer) ::SetTimer(m_hWnd, *step.setTimer, step.setTimerMs, nullptr);
    if (step.move) {
        ::MoveWindow(m_hWnd, step.move->x, step.move->y, step.move->width, step.move->height, TRUE);
    }
    if (step.invalidate) Invalidate(FALSE);
    if (step.clearAlerts) m_alerts.Clear();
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

LRESULT CInformationDlg::OnNcHitTest(WPARAM wParam, LPARAM lParam) {
    const LRESULT hit = Default(WM_NCHITTEST, wParam, lParam);
    return hit == HTCAPTION ? HTNOWHERE : hit;
}
