#include "popup/alert_popup.hpp"

#include "log/write_log.hpp"

std::unique_ptr<CInformationDlg> g_pInformationDlg;

void ShowNewAlert(korvanel::AlertRecord alert) {
    if (g_pInformationDlg) {
        g_pInformationDlg->TakeAlert(std::move(alert));
        return;
    }
    g_pInformationDlg = std::make_unique<CInformationDlg>(&DestroyPopup);
    if (!g_pInformationDlg->Open(std::move(alert))) {
        // Nothing to show it in; say so rather than lose it silently.
        korvanel::WriteLog(L"The alert window could not be created (error %lu)",
                           static_cast<unsigned long>(GetLastError()));
        g_pInformationDlg.reset();
    }
}

void AppendAlert(korvanel::AlertRecord alert) {
    if (g_pInformationDlg) g_pInformationDlg->Append(std::move(alert));
}

void ClearAlerts() {
    if (g_pInformationDlg) g_pInformationDlg->Clear();
}

void ShowLatestAlert() {
    if (g_pInformationDlg) g_pInformationDlg->ShowLatest();
}

void DestroyPopup() {
    // Moved out first: the object's destructor destroys its window, whose
    // last messages must find no popup to talk to.
    std::unique_ptr<CInformationDlg> doomed = std::move(g_pInformationDlg);
}
