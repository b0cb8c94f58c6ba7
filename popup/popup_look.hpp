#pragma once
// The popup's texts and font faces by system language: one table for the
// whole popup, heading, edits and "Click to enter" label alike. Free of
// Windows headers: the language is the LANGID GetSystemDefaultLangID gives.

namespace korvanel {

// One row. A null text or face means none: the heading keeps its template
// text, a control without a face gets a null font (the system font), and
// without a link face and text the popup has no link label.
struct PopupLook {
    const wchar_t* heading;  // control 220
    const wchar_t* headingFace;
    int headingHeight;        // at 96 DPI
    const wchar_t* textFace;  // the title and information edits
    const wchar_t* linkFace;  // the "Click to enter" label
    const wchar_t* linkText;
    int linkWidth;  // at 96 DPI
};

// The primary language is the low 10 bits, the sublanguage the high 6.
// Chinese (4) with sublanguage 2 is Simplified, with 1 Traditional; any
// other Chinese gets no texts and no faces; every other language English.
const PopupLook& PopupLookFor(unsigned short language);

}  // namespace korvanel
