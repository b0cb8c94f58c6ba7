#pragma once
// The one popup: who holds it. CInformationDlg lives its own life (rise,
// hold, sink, end); these functions only make it, hand it alerts and
// release it when it asks.
#include <memory>

#include "popup/information_dlg.hpp"
#include "service/alert_record.hpp"

// The one popup, or empty. Made by the first alert, released when it ends.
extern std::unique_ptr<CInformationDlg> g_pInformationDlg;

// The main window's hand-off: a new popup opens with the alert; an existing
// one takes it (shown at n/n, rising again, topmost).
void ShowNewAlert(korvanel::AlertRecord alert);
void AppendAlert(korvanel::AlertRecord alert);
void ClearAlerts();
// Shows the newest alert; on an empty list the popup ends instead.
void ShowLatestAlert();
// Destroys the popup and its window: what the popup asks for when it ends,
// and what the application does before its main window goes.
void DestroyPopup();
