#include "framework/gdi.hpp"

SIZE CBitmap::GetSize() const {
    BITMAP info{};
    if (!get() || !::GetObjectW(get(), sizeof info, &info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

int ImageWidth(HICON image) {
    ICONINFO info{};
    if (!image || !::GetIconInfo(image, &info)) return 0;
    // GetIconInfo hands over copies of both bitmaps; a monochrome image has
    // no colour bitmap and its mask is the image.
    const CBitmap colour(info.hbmColor);
    const CBitmap mask(info.hbmMask);
    return (colour ? colour : mask).GetSize().cx;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) const {
    CBrush brush;
    if (brush.CreateSolidBrush(colour)) ::FillRect(m_hDC, &rect, brush.get());
}
