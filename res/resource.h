// Resource identifiers shared by korvanel.rc and the code. Plain #defines:
// windres reads this file too.
#pragma once

#define IDM_ABOUTBOX 0x0010
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KORVANEL_DIALOG 102
#define IDR_MAINFRAME 128
#define IDI_ALERT 219
#define IDC_STATIC_HEADING 220
#define IDC_EDIT_INFO 221
#define IDC_EDIT_TITLE 222
#define IDC_STATIC_LINE 223
#define IDC_STATIC_LINK 224
#define IDC_BUTTON_CLOSE 225
#define IDC_BUTTON_PRE 226
#define IDC_BUTTON_NE 227
#define IDC_STATIC_PAGE 228
#define IDD_INFORMATION_DLG 310
#define IDB_CLOSE 311
#define IDB_CLOSE_SEL 313
#define IDB_PRE 314
#define IDB_PRE_SEL 315
#define IDB_NE 316
#define IDB_NE_SEL 317
// Not IDC_HAND: winuser.h already uses that name for the system cursor.
#define IDC_CURSOR_LINK 318

// The popup's images for high DPI. Each 100 % image above has scaled
// variants at 125, 150 and 200 %, at its id plus 1000, 2000 and 3000
// (korvanel::ScaledResourceId in framework/dpi_scale.hpp follows the same
// rule). The alert icon's variants hold the size the popup shows at that
// scale (40, 48 and 64 pixels; 32 at 100 %, from the 48-pixel IDI_ALERT).
#define IDI_ALERT_125 1219
#define IDI_ALERT_150 2219
#define IDI_ALERT_200 3219
#define IDB_CLOSE_125 1311
#define IDB_CLOSE_150 2311
#define IDB_CLOSE_200 3311
#define IDB_CLOSE_SEL_125 1313
#define IDB_CLOSE_SEL_150 2313
#define IDB_CLOSE_SEL_200 3313
#define IDB_PRE_125 1314
#define IDB_PRE_150 2314
#define IDB_PRE_200 3314
#define IDB_PRE_SEL_125 1315
#define IDB_PRE_SEL_150 2315
#define IDB_PRE_SEL_200 3315
#define IDB_NE_125 1316
#define IDB_NE_150 2316
#define IDB_NE_200 3316
#define IDB_NE_SEL_125 1317
#define IDB_NE_SEL_150 2317
#define IDB_NE_SEL_200 3317
#define IDC_CURSOR_LINK_125 1318
#define IDC_CURSOR_LINK_150 2318
#define IDC_CURSOR_LINK_200 3318
