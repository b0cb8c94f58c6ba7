/*
 * Paints an owner-drawn button from up to four bitmap faces taken from the resource module.
 * WindowProc passes the reflected draw-item message to DrawItem. DrawItem asks FaceFor which face
 * fits the item state and copies that face through a memory DC onto the item rectangle.
 * LoadBitmaps has to run before anything is drawn, and SizeToContent sizes the window to the
 * normal face.
 */
#include "framework/bitmap_button.hpp"

#include "framework/app.hpp"
#include "framework/messages.hpp"

LRESULT CBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_REFLECT_DRAWITEM:
        DrawItem(DrawItemOf(lParam));
        return TRUE;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// An id of 0 clears that face instead of loading one. The result tells whether the normal face is
// present, since FaceFor falls back to it.
bool CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
    HINSTANCE module = AfxGetResourceHandle();
    const auto load = [module](CBitmap& face, UINT id) {
        if (id) face.LoadBitmap(module, id);
        else face.DeleteObject();
    };
    load(m_bitmap, normal);
    load(m_bitmapSel, selected);
    load(m_bitmapFocus, focus);
    load(m_bitmapDisabled, disabled);
    return static_cast<bool>(m_bitmap);
}

void CBitmapButton::SizeToContent() const {
    const SIZE size = m_bitmap.GetSize();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Selected wins over focus and focus wins over disabled. A state whose bitmap is missing falls
// through to the next check, and finally to the normal face.
const CBitmap& CBitmapButton::FaceFor(UINT itemState) const {
    if ((itemState & ODS_SELECTED) && m_bitmapSel) return m_bitmapSel;
    if ((itemState & ODS_FOCUS) && m_bitmapFocus) return m_bitmapFocus;
    if ((itemState & ODS_DISABLED) && m_bitmapDisabled) return m_bitmapDisabled;
    return m_bitmap;
}

void CBitmapButton::DrawItem(const DRAWITEMSTRUCT& item) const {
    const CBitmap& face = FaceFor(item.itemState);
    // Nothing is painted when even the normal face is missing.
    if (!face) return;
    CMemDC memory(item.hDC);
    auto selected = memory.SelectObject(face.get());
    const RECT& r = item.rcItem;
    ::BitBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.get(), 0, 0,
             SRCCOPY);
}
