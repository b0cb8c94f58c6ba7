/*
 * Gives edit and static controls their own text and background colours. CControlColors keeps the
 * two colours and one solid brush. CColorControlST answers the colour request that the parent
 * reflects to it by putting those colours into the device context and returning that brush. It
 * deletes the brush once the window has handled WM_DESTROY. CColorEditST also keeps focus from
 * reaching the edit box's own handling.
 */
#include "popup/color_controls.hpp"

#include "framework/messages.hpp"

CControlColors::CControlColors()
    : m_crText(::GetSysColor(COLOR_BTNTEXT)), m_crBackground(::GetSysColor(COLOR_BTNFACE)) {
    m_brBackground.CreateSolidBrush(m_crBackground);
}

void CControlColors::SetBkColor(COLORREF colour) {
    m_crBackground = colour;
    // The old brush is deleted before the new one is made, so each control holds at most one
    // background brush.
    m_brBackground.DeleteObject();
    m_brBackground.CreateSolidBrush(colour);
}

HBRUSH CControlColors::Apply(HDC dc) const {
    ::SetTextColor(dc, m_crText);
    ::SetBkColor(dc, m_crBackground);
    return m_brBackground.get();
}

// ---- CColorControlST ----

template <class CControl>
LRESULT CColorControlST<CControl>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_REFLECT_CTLCOLOR:
        return BrushResult(OnCtlColorReflect(HdcOf(wParam)));
    case WM_DESTROY:
        return OnDestroy();
    }
    return CControl::WindowProc(message, wParam, lParam);
}

template <class CControl>
void CColorControlST<CControl>::SetTextColor(COLORREF colour) {
    m_colors.SetTextColor(colour);
    // Erasing the whole control makes the next paint ask for the colours again, so the new colour
    // shows at once.
    this->Invalidate(TRUE);
}

template <class CControl>
void CColorControlST<CControl>::SetBkColor(COLORREF colour) {
    m_colors.SetBkColor(colour);
    this->Invalidate(TRUE);
}

template <class CControl>
LRESULT CColorControlST<CControl>::OnDestroy() {
    // The control's default WM_DESTROY handling runs first; only after it returns is the brush
    // deleted.
    const LRESULT result = this->Default(WM_DESTROY, 0, 0);
    m_colors.DeleteBrush();
    return result;
}

template class CColorControlST<CEdit>;
template class CColorControlST<CStatic>;

// ---- CColorEditST ----

LRESULT CColorEditST::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        // Not passed on: the edit box would show its caret and tell the parent.
        OnSetFocus();
        return 0;
    }
    return CColorControlST<CEdit>::WindowProc(message, wParam, lParam);
}
