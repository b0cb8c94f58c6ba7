#pragma once
// The "Message Alerts" popup: rises out of the work area's bottom-right
// corner, shows one alert at a time with its page counter, holds five
// minutes after the last alert, then sinks away and forgets.
#include <optional>

#include "framework/bitmap_button.hpp"
#include "framework/dialog.hpp"
#include "framework/dpi.hpp"
#include "framework/gdi.hpp"
#include "popup/alert_list.hpp"
#include "popup/color_controls.hpp"
#include "popup/link_label.hpp"
#include "popup/slide_motion.hpp"

class CInformationDlg : public CDialog {
public:
    CInformationDlg();
    // Destroys the window while the controls bound to it still exist.
    ~CInformationDlg() override;

    // Message map:
    //   WM_TIMER                    -> OnTimer
    //   WM_CLOSE, BN_CLICKED 225    -> OnClose
    //   WM_NCHITTEST                -> OnNcHitTest
    //   WM_PAINT                    -> OnPaint
    //   WM_CTLCOLOR*                -> OnCtlColor
    //   BN_CLICKED 226              -> OnBnClickedButtonPre
    //   BN_CLICKED 227              -> OnBnClickedButtonNe
    //   WM_DPICHANGED               -> OnDpiChanged
    //   WM_MOUSEMOVE, WM_KILLFOCUS, everything else -> CDialog
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    korvanel::AlertList& Alerts() { return m_alerts; }
    // The alert display: counter, title, text, current link and its label.
    void ShowAlert(const korvanel::AlertPage& page);

    void OnBnClickedButtonPre();
    void OnBnClickedButtonNe();
    // Empties the list and destroys the popup, this object included: the
    // caller must not touch the object afterwards.
    void OnClose();
    void OnTimer(UINT_PTR id);

    // Everything takes the new DPI: controls and their fonts, the icon,
    // the button faces, the link label, the slide step; then the window
    // takes the suggested rectangle.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    // The DPI the popup is laid out for.
    UINT Dpi() const { return m_dpi; }

    const LinkLabel& Link() const { return m_linkLabel; }
    const std::optional<korvanel::SlideMotion>& Motion() const { return m_motion; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnPaint();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT type);
    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
    void SetupFonts();
    void SetupIcon();
    void SetupButtons();

    CFont m_fontHeading;
    CFont m_fontTitle;
    CFont m_fontInfo;
    CColorStaticST m_staticHeading;
    CColorEditST m_editTitle;
    CColorEditST m_editInfo;
    LinkLabel m_linkLabel;
    UINT m_dpi = korvanel::kBaseDpi;
    CIcon m_icon;             // the alert icon, when the template's is not the size for m_dpi
    CDpiLayout m_layout;      // taken at the first DPI change
    int m_nBaseWidth = 0;     // the window's size at the layout's DPI
    int m_nBaseHeight = 0;
    std::optional<korvanel::SlideMotion> m_motion;  // sized in OnInitDialog
    korvanel::AlertList m_alerts;
    CBitmapButton m_btnClose;
    CBitmapButton m_btnPre;
    CBitmapButton m_btnNe;
};
