#pragma once
// The "Message Alerts" popup: rises out of the work area's bottom-right
// corner, shows one alert at a time with its page counter, holds five
// minutes after the last alert, then sinks away and forgets. The object owns
// that whole life, its end included; whoever holds it (alert_popup.cpp)
// only makes it, hands it alerts and releases it when it asks.
#include <functional>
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
    // Asked for when the popup ends (a close, or an empty list to show): the
    // owner destroys the object, and the window with it. A popup nobody
    // holds destroys only its window.
    using ReleaseRequest = std::function<void()>;
    explicit CInformationDlg(ReleaseRequest release = {});
    // Destroys the window while the controls bound to it still exist.
    ~CInformationDlg() override;

    // The message map, at the top of information_dlg.cpp.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Makes the window with first as its one alert, shows it topmost and
    // starts the rise. False when the window cannot be made.
    bool Open(korvanel::AlertRecord first);
    // The next alert: appended and shown at n/n, whatever page was on
    // display; the rise starts over from where the window stands (so a held
    // popup holds five minutes more), and the popup shows again, topmost.
    void TakeAlert(korvanel::AlertRecord alert);

    // The list, as the owner's AppendAlert and ClearAlerts reach it.
    void Append(korvanel::AlertRecord alert);
    void Clear();
    // Shows the newest alert; on an empty list ends the popup instead, and
    // returns false: the object may be gone then.
    bool ShowLatest();

    // The DPI the popup is laid out for.
    UINT Dpi() const { return m_nDpi; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

private:
    void OnTimer(UINT_PTR id);
    // Empties the list and ends the popup: the object may be gone on return.
    void OnClose();
    void OnBnClickedButtonPre();
    void OnBnClickedButtonNe();
    void OnPaint();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT type);
    LRESULT OnNcHitTest(POINT screen);
    // Everything takes the new DPI: controls and their fonts, the icon,
    // the button faces, the link label, the slide step; then the window
    // takes the suggested rectangle.
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    // The alert display: counter, title, text, current link and its label.
    void ShowAlert(const korvanel::AlertPage& page);
    void StartRise();
    void MakeTopmost() const;
    void End();
    void SetupFonts();
    void SetupIcon();
    void SetupButtons();

    ReleaseRequest m_release;
    CFont m_fontHeading;
    CFont m_fontTitle;
    CFont m_fontInfo;
    CColorStaticST m_staticHeading;
    CColorEditST m_editTitle;
    CColorEditST m_editInfo;
    LinkLabel m_linkLabel;
    UINT m_nDpi = korvanel::kBaseDpi;
    CIcon m_icon;             // the alert icon, when the template's is not the size for m_nDpi
    CDpiLayout m_layout;      // taken at the first DPI change
    int m_nBaseWidth = 0;     // the window's size at the layout's DPI
    int m_nBaseHeight = 0;
    std::optional<korvanel::SlideMotion> m_motion;  // sized in OnInitDialog
    korvanel::AlertList m_alerts;
    CBitmapButton m_btnClose;
    CBitmapButton m_btnPre;
    CBitmapButton m_btnNe;
};
