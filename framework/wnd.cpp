/*
 * Binds a CWnd object to an existing window by storing its pointer in a window property, and
 * subclasses the window by swapping in SubclassProc, which finds the object again through that
 * property and passes each message to the virtual WindowProc. Default then hands on to the
 * replaced procedure. A parent's WindowProc reflects WM_CTLCOLOR* and WM_DRAWITEM to the child's
 * bound object before default processing. On WM_NCDESTROY the old procedure is restored, the
 * binding removed and PostNcDestroy called.
 */
#include "framework/wnd.hpp"

#include "framework/messages.hpp"

namespace {
// The property name that holds the object pointer; Attach, Detach and FromHandlePermanent all use
// it.
const wchar_t kObjectProperty[] = L"Korvanel.CWnd";
}

WNDPROC SwapWindowProc(HWND window, WNDPROC procedure) {
    return reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

CWnd::~CWnd() {
    // A control outliving its object must not call into freed memory.
    if (m_hWnd && m_pfnSuper) UnsubclassWindow();
    Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    return window ? static_cast<CWnd*>(::GetPropW(window, kObjectProperty)) : nullptr;
}

void CWnd::Attach(HWND window) {
    m_hWnd = window;
    ::SetPropW(window, kObjectProperty, this);
}

void CWnd::Detach() {
    // Removes the property only when it still points at this object, so another object's binding
    // is left alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) ::RemovePropW(m_hWnd, kObjectProperty);
    m_hWnd = nullptr;
}

bool CWnd::SubclassWindow(HWND window) {
    // Refuses when this object is already bound, the window is gone, or some object already owns
    // the window.
    if (m_hWnd || !::IsWindow(window) || FromHandlePermanent(window)) return false;
    // Attach comes before the swap, so the first message through SubclassProc already finds the
    // object.
    Attach(window);
    m_pfnSuper = SwapWindowProc(window, &SubclassProc);
    if (!m_pfnSuper) {
        Detach();
        return false;
    }
    return true;
}

bool CWnd::SubclassDlgItem(int id, const CWnd& parent) {
    return SubclassWindow(::GetDlgItem(parent.m_hWnd, id));
}

HWND CWnd::UnsubclassWindow() {
    HWND window = m_hWnd;
    if (window && m_pfnSuper) {
        SwapWindowProc(window, m_pfnSuper);
        m_pfnSuper = nullptr;
    }
    Detach();
    return window;
}

std::wstring CWnd::GetWindowText() const {
    // One extra character for the terminator: for "abc" the buffer is 4, GetWindowTextW returns 3,
    // and the resize keeps 3.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

HBRUSH CWnd::OnCtlColor(HDC dc, HWND control, UINT ctlType) {
    // A child answering 0 means "not mine", and the parent falls through to default processing.
    if (CWnd* child = FromHandlePermanent(control); child && child != this) {
        if (LRESULT brush = child->WindowProc(WM_REFLECT_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                                              static_cast<LPARAM>(ctlType)))
            return reinterpret_cast<HBRUSH>(brush);
    }
    // Rebuilds the original message from the type: CTLCOLOR_STATIC, 6, gives WM_CTLCOLORMSGBOX +
    // 6, WM_CTLCOLORSTATIC.
    return reinterpret_cast<HBRUSH>(Default(WM_CTLCOLORMSGBOX + ctlType,
                                            reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(control)));
}

// The end of every message map: reflection for the parent's side, our
// reflected messages stop here unanswered, the rest goes to the window.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsCtlColorMessage(message))
        return BrushResult(OnCtlColor(HdcOf(wParam), HwndOf(lParam), CtlColorType(message)));
    switch (message) {
    case WM_DRAWITEM:
        if (CWnd* child = FromHandlePermanent(DrawItemOf(lParam).hwndItem);
            child && child != this) {
            child->WindowProc(WM_REFLECT_DRAWITEM, 0, lParam);
            return TRUE;
        }
        break;
    case WM_REFLECT_CTLCOLOR:
    case WM_REFLECT_DRAWITEM:
        // A reflected message that no derived class handled answers 0, the "not mine" its sender
        // checks for.
        return 0;
    }
    return Default(message, wParam, lParam);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* self = FromHandlePermanent(window);
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = self->WindowProc(message, wParam, lParam);
    // The object's own handler sees WM_NCDESTROY first. PostNcDestroy comes last, and nothing
    // touches self after it.
    if (message == WM_NCDESTROY) {
        self->UnsubclassWindow();
        self->PostNcDestroy();
    }
    return result;
}
