#pragma once
// The hidden main window: holds the notification service, receives its
// alerts and owns the popup. Visible for an instant at start-up only.
#include <memory>

#include "framework/dialog.hpp"
#include "service/alert_record.hpp"
#include "service/http_server_object.hpp"

class CKorvanelDlg : public CDialog {
public:
    CKorvanelDlg();
    ~CKorvanelDlg() override;

    // The message map, at the top of korvanel_dlg.cpp.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    korvanel::CHttpServerObject* Service() const { return m_pHttpServerObject.get(); }

    // Hides the window once the start-up messages are handled.
    static constexpr UINT_PTR IDT_HIDE = 1;

protected:
    BOOL OnInitDialog() override;

private:
    // The About item; the system's own commands are left to it (false).
    bool OnSysCommand(UINT command);
    // The icon while minimised; otherwise the dialog paints itself (false).
    bool OnPaint();
    HCURSOR OnQueryDragIcon() const { return m_hIcon; }
    void OnTimer(UINT_PTR id);
    // alert: the dispatcher's record, alive only during its send.
    LRESULT OnNewAlert(const korvanel::AlertRecord* alert);

    HICON m_hIcon;  // a shared resource icon: never destroyed
    std::unique_ptr<korvanel::CHttpServerObject> m_pHttpServerObject;
};

// Where the minimised icon goes: centred, rounding as the platform does.
POINT MinimisedIconPosition(const RECT& client, int iconWidth, int iconHeight);
