// The resources exist as the program expects them: dialog templates item by
// item, the string, icons, button faces, cursor and manifest.
#include "framework/dpi.hpp"
#include "res/resource.h"
#include "tests/framework/gui_util.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- a reader for extended dialog templates ----

struct Item {
    // The field order matches the aggregate initialisers in the tests below: extended style,
    // style, x, y, cx, cy (dialog units), id, class, text.
    DWORD exStyle, style;
    short x, y, cx, cy;
    // The id is stored as a DWORD; keeping it as int lets an all-ones id compare as -1.
    int id;
    // cls holds the class after ClassName has normalised it. text can be "#n" when the template
    // names a resource by ordinal, as icon statics do.
    std::wstring cls, text;
};
// The header of a DLGTEMPLATEEX. The font fields are filled only when the style asks for a font;
// otherwise they stay zero and empty from value initialisation.
struct Template {
    DWORD exStyle, style;
    short x, y, cx, cy;
    std::wstring title, face;
    WORD points, weight;
    BYTE italic, charset;
    // The items are in template order, and ExpectItems compares them in that same order.
    std::vector<Item> items;
};

// A forward-only cursor over raw resource bytes. Get copies through memcpy, so a WORD or DWORD at
// any address reads correctly. Each read advances by the size of its type.
class Reader {
public:
    explicit Reader(const BYTE* p) : m_p(p) {}
    template <class T> T Get() {
        T value;
        std::memcpy(&value, m_p, sizeof value);
        m_p += sizeof value;
        return value;
    }
    // sz_Or_Ord: 0xFFFF then an ordinal (returned as "#n"), or a string.
    std::wstring NameOrOrdinal() {
        // Peek looks at the next WORD without consuming it. A string's first character therefore
        // stays in place for String().
        if (Peek() == 0xFFFF) {
            Get<WORD>();
            // The marker 0xFFFF is consumed first. Example: FFFF 0080 yields "#128".
            return L"#" + std::to_wstring(Get<WORD>());
        }
        return String();
    }
    std::wstring String() {
        std::wstring text;
        // Reads UTF-16 units up to a zero terminator and consumes the terminator. An empty string
        // is just the zero.
        for (WORD c; (c = Get<WORD>()) != 0;) text += static_cast<wchar_t>(c);
        return text;
    }
    // Each item template starts on a DWORD boundary. This rounds the cursor address up to a
    // multiple of 4, for example 0x…1A to 0x…1C.
    void AlignDword() {
        while (reinterpret_cast<uintptr_t>(m_p) % 4) ++m_p;
    }
    void Skip(size_t bytes) { m_p += bytes; }

private:
    WORD Peek() const {
        WORD value;
        std::memcpy(&value, m_p, sizeof value);
        return value;
    }
    const BYTE* m_p;
};

// Predefined classes may be written as ordinals or as names in any case.
std::wstring ClassName(std::wstring name) {
    // The ordinals 0x0080, 0x0081 and 0x0082 are the predefined BUTTON, EDIT and STATIC classes.
    // Names are upper-cased so that "Button" and "BUTTON" compare equal.
    if (name == L"#128") return L"BUTTON";
    if (name == L"#129") return L"EDIT";
    if (name == L"#130") return L"STATIC";
    for (auto& c : name) c = static_cast<wchar_t>(::towupper(c));
    return name;
}

// Walks a DIALOGEX resource field by field in its layout order. It throws if the id has no dialog
// or the template is not extended. The module is the running executable.
Template LoadTemplate(UINT id) {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    if (!found) throw std::runtime_error("no template " + std::to_string(id));
    Reader r(static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found))));
    Template t{};
    // dlgVer 1 followed by signature 0xFFFF marks the extended format; the old DLGTEMPLATE layout
    // differs and would misparse.
    if (r.Get<WORD>() != 1 || r.Get<WORD>() != 0xFFFF) throw std::runtime_error("not DIALOGEX");
    r.Get<DWORD>();  // help id
    t.exStyle = r.Get<DWORD>();
    t.style = r.Get<DWORD>();
    // cDlgItems comes before the coordinates in the header, so it must be read here to keep the
    // cursor in step.
    const WORD count = r.Get<WORD>();
    t.x = r.Get<short>(), t.y = r.Get<short>(), t.cx = r.Get<short>(), t.cy = r.Get<short>();
    // The menu and class are not checked, but they must be read to move past them.
    r.NameOrOrdinal();  // menu
    r.NameOrOrdinal();  // class
    t.title = r.String();
    // The font block is present only with DS_SETFONT or DS_SHELLFONT. Reading it without either
    // flag would swallow the first item.
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.points = r.Get<WORD>(), t.weight = r.Get<WORD>();
        t.italic = r.Get<BYTE>(), t.charset = r.Get<BYTE>();
        t.face = r.String();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        Item item{};
        r.Get<DWORD>();  // help id
        item.exStyle = r.Get<DWORD>();
        item.style = r.Get<DWORD>();
        item.x = r.Get<short>(), item.y = r.Get<short>();
        item.cx = r.Get<short>(), item.cy = r.Get<short>();
        item.id = static_cast<int>(r.Get<DWORD>());
        item.cls = ClassName(r.NameOrOrdinal());
        item.text = r.NameOrOrdinal();
        // Creation data is a WORD byte count followed by that many bytes; a count of 0 skips
        // nothing.
        r.Skip(r.Get<WORD>());  // creation data
        t.items.push_back(item);
    }
    return t;
}

// These are spelled as ClassName returns them, so they compare directly with Item::cls.
const std::wstring kButton = L"BUTTON", kEdit = L"EDIT", kStatic = L"STATIC";
// Every control in these templates is a visible child window.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Several items share the id -1, so the trace also gives the expected position to tell failures
// apart.
void ExpectItem(const Item& actual, const Item& expected) {
    SCOPED_TRACE(testing::Message() << "item " << expected.id << " at " << expected.x << ","
                                    << expected.y);
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.cls, expected.cls);
    EXPECT_EQ(actual.text, expected.text);
    // Styles are printed in hex so that a differing flag is readable.
    EXPECT_EQ(actual.style, expected.style) << std::hex << actual.style << " vs " << expected.style;
    EXPECT_EQ(actual.exStyle, expected.exStyle);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
}

// The ASSERT on the count leaves this helper before indexing past the shorter list.
void ExpectItems(const Template& t, const std::vector<Item>& expected) {
    ASSERT_EQ(t.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectItem(t.items[i], expected[i]);
}

TEST(Resources, MainDialogTemplate) {
    const Template t = LoadTemplate(IDD_KORVANEL_DIALOG);
    EXPECT_EQ(t.style, DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                             DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t.exStyle, DWORD(WS_EX_APPWINDOW));
    EXPECT_EQ(t.cx, 320);
    EXPECT_EQ(t.cy, 200);
    // A sum of 0 is expected for x and y.
    EXPECT_EQ(t.x + t.y, 0);
    EXPECT_EQ(t.title, L"Korvanel");
    EXPECT_EQ(t.points, 8);
    EXPECT_EQ(t.face, L"MS Shell Dlg");
    EXPECT_TRUE(t.items.empty());
}

TEST(Resources, AboutBoxTemplate) {
    const Template t = LoadTemplate(IDD_ABOUTBOX);
    EXPECT_EQ(t.style,
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t.cx, 170);
    EXPECT_EQ(t.cy, 62);
    EXPECT_EQ(t.title, L"About Korvanel");
    EXPECT_EQ(t.points, 8);
    EXPECT_EQ(t.face, L"MS Shell Dlg");
    ASSERT_EQ(t.items.size(), 4u);
    // The text "#128" is an ordinal naming the icon the static shows, not a string.
    ExpectItem(t.items[0], {0, kChild | SS_ICON, 14, 14, 21, 20, -1, kStatic, L"#128"});
    ExpectItem(t.items[1], {0, kChild | SS_NOPREFIX | WS_GROUP, 42, 14, 114, 8, -1, kStatic,
                            L"Korvanel, Version 1.0"});
    EXPECT_EQ(t.items[2].style, kChild | WS_GROUP);
    EXPECT_EQ(t.items[2].x, 42);
    EXPECT_EQ(t.items[2].y, 26);
    // Only the position, style and non-empty text of the third item are fixed, not its wording.
    EXPECT_FALSE(t.items[2].text.empty());
    ExpectItem(t.items[3], {0, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 113, 41, 50, 14,
                            IDOK, kButton, L"OK"});
}

// The popup has no caption. Its font is expected at weight 400 and charset 1, read straight from
// the template.
TEST(Resources, PopupTemplate) {
    const Template t = LoadTemplate(IDD_INFORMATION_DLG);
    EXPECT_EQ(t.style, DWORD(WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS));
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.x + t.y, 0);
    EXPECT_EQ(t.cx, 220);
    EXPECT_EQ(t.cy, 140);
    EXPECT_EQ(t.title, L"");
    EXPECT_EQ(t.points, 8);
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    EXPECT_EQ(t.face, L"MS Shell Dlg");
    // The info and title edits share one style: read-only, multiline and auto-scrolling.
    const DWORD edit = kChild | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
    const DWORD ownerDraw = kChild | WS_TABSTOP | BS_OWNERDRAW;
    // The list follows the template order, which is also the dialog's creation and tab order.
    ExpectItems(t, {
        {0, kChild | SS_ICON, 14, 9, 20, 20, -1, kStatic, L"#219"},
        {0, kChild | WS_GROUP | SS_LEFT | SS_CENTERIMAGE, 43, 9, 151, 20, IDC_STATIC_HEADING, kStatic, L""},
        {0, edit, 14, 51, 192, 56, IDC_EDIT_INFO, kEdit, L""},
        {0, edit, 14, 33, 192, 17, IDC_EDIT_TITLE, kEdit, L""},
        {WS_EX_STATICEDGE, kChild | SS_BLACKFRAME, 14, 114, 192, 1, IDC_STATIC_LINE, kStatic, L""},
        {0, kChild | WS_GROUP | SS_LEFT, 17, 118, 33, 8, IDC_STATIC_LINK, kStatic, L""},
        {0, ownerDraw, 197, 9, 16, 14, IDC_BUTTON_CLOSE, kButton, L""},
        {0, ownerDraw, 150, 117, 14, 14, IDC_BUTTON_PRE, kButton, L""},
        {0, ownerDraw, 166, 117, 14, 14, IDC_BUTTON_NE, kButton, L""},
        {0, kChild | WS_GROUP | SS_CENTER | SS_CENTERIMAGE, 180, 115, 21, 14, IDC_STATIC_PAGE, kStatic, L"5/5"},
    });
}

TEST(Resources, AboutString) {
    wchar_t text[64]{};
    // LoadStringW returns the number of characters copied, so 0 means the string is missing.
    ASSERT_GT(::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 64), 0);
    EXPECT_STREQ(text, L"&About Korvanel...");
}

// width and height are the sizes expected in pixels. bitsPerPixel is checked only for bitmaps.
// hotSpot defaults to the 100 % cursor's point; the scaled cursors give their own, the default ×
// percent (12,4 at 150 % is 18,6).
struct ImageCase {
    UINT id;
    UINT type;  // IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR
    int width, height, bitsPerPixel;
    POINT hotSpot = {12, 4};  // cursors: the fingertip
};

// This gives readable parameter names in gtest failure output instead of a byte dump.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << "resource " << c.id; }

class ResourceImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ResourceImages, LoadWithTheirSize) {
    const ImageCase c = GetParam();
    // Bitmaps are loaded at their own size (0, 0). Icons and cursors are asked for the expected
    // size, so the loader picks that image from the group.
    HANDLE image = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.id), c.type,
                                c.type == IMAGE_BITMAP ? 0 : c.width,
                                c.type == IMAGE_BITMAP ? 0 : c.height, LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    HBITMAP bitmap = static_cast<HBITMAP>(image);
    ICONINFO info{};
    if (c.type != IMAGE_BITMAP) {
        ASSERT_TRUE(::GetIconInfo(static_cast<HICON>(image), &info));
        // A monochrome cursor has no colour bitmap, only a mask twice the image height. That is
        // why only the width is compared for icons and cursors.
        bitmap = info.hbmColor ? info.hbmColor : info.hbmMask;
    }
    BITMAP bits{};
    ASSERT_TRUE(::GetObjectW(bitmap, sizeof bits, &bits));
    EXPECT_EQ(bits.bmWidth, c.width);
    // Height and colour depth are checked for bitmaps only, where the bitmap is the image itself.
    if (c.type == IMAGE_BITMAP) {
        EXPECT_EQ(bits.bmHeight, c.height);
        EXPECT_EQ(bits.bmBitsPixel, c.bitsPerPixel);
        ::DeleteObject(bitmap);
    } else {
        if (c.type == IMAGE_CURSOR) {
            EXPECT_EQ(info.xHotspot, static_cast<DWORD>(c.hotSpot.x));
            EXPECT_EQ(info.yHotspot, static_cast<DWORD>(c.hotSpot.y));
        }
        // GetIconInfo creates the colour and mask bitmaps for the caller, who must delete them.
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        c.type == IMAGE_ICON ? ::DestroyIcon(static_cast<HICON>(image))
                             : ::DestroyCursor(static_cast<HCURSOR>(image));
    }
}

// Each instance is named "Id" plus the resource number, which keeps test names unique and valid.
INSTANTIATE_TEST_SUITE_P(All, ResourceImages,
                         ::testing::Values(ImageCase{IDR_MAINFRAME, IMAGE_ICON, 32, 32, 32},
                                           ImageCase{IDI_ALERT, IMAGE_ICON, 48, 48, 32},
                                           ImageCase{IDB_CLOSE, IMAGE_BITMAP, 24, 24, 24},
                                           ImageCase{IDB_CLOSE_SEL, IMAGE_BITMAP, 24, 24, 24},
                                           ImageCase{IDB_PRE, IMAGE_BITMAP, 16, 16, 24},
                                           ImageCase{IDB_PRE_SEL, IMAGE_BITMAP, 16, 16, 24},
                                           ImageCase{IDB_NE, IMAGE_BITMAP, 16, 16, 24},
                                           ImageCase{IDB_NE_SEL, IMAGE_BITMAP, 16, 16, 24},
                                           ImageCase{IDC_CURSOR_LINK, IMAGE_CURSOR, 32, 32, 8}),
                         [](const auto& info) { return "Id" + std::to_string(info.param.id); });

// The high-DPI variants: each 100 % image at 125, 150 and 200 %. The alert
// icon's variants are the size the popup shows (32 pixels at 100 %).
INSTANTIATE_TEST_SUITE_P(
    Scaled, ResourceImages,
    ::testing::Values(ImageCase{IDI_ALERT_125, IMAGE_ICON, 40, 40, 32},
                      ImageCase{IDI_ALERT_150, IMAGE_ICON, 48, 48, 32},
                      ImageCase{IDI_ALERT_200, IMAGE_ICON, 64, 64, 32},
                      ImageCase{IDB_CLOSE_125, IMAGE_BITMAP, 30, 30, 24},
                      ImageCase{IDB_CLOSE_SEL_125, IMAGE_BITMAP, 30, 30, 24},
                      ImageCase{IDB_CLOSE_150, IMAGE_BITMAP, 36, 36, 24},
                      ImageCase{IDB_CLOSE_SEL_150, IMAGE_BITMAP, 36, 36, 24},
                      ImageCase{IDB_CLOSE_200, IMAGE_BITMAP, 48, 48, 24},
                      ImageCase{IDB_CLOSE_SEL_200, IMAGE_BITMAP, 48, 48, 24},
                      ImageCase{IDB_PRE_125, IMAGE_BITMAP, 20, 20, 24},
                      ImageCase{IDB_PRE_SEL_125, IMAGE_BITMAP, 20, 20, 24},
                      ImageCase{IDB_NE_125, IMAGE_BITMAP, 20, 20, 24},
                      ImageCase{IDB_NE_SEL_125, IMAGE_BITMAP, 20, 20, 24},
                      ImageCase{IDB_PRE_150, IMAGE_BITMAP, 24, 24, 24},
                      ImageCase{IDB_PRE_SEL_150, IMAGE_BITMAP, 24, 24, 24},
                      ImageCase{IDB_NE_150, IMAGE_BITMAP, 24, 24, 24},
                      ImageCase{IDB_NE_SEL_150, IMAGE_BITMAP, 24, 24, 24},
                      ImageCase{IDB_PRE_200, IMAGE_BITMAP, 32, 32, 24},
                      ImageCase{IDB_PRE_SEL_200, IMAGE_BITMAP, 32, 32, 24},
                      ImageCase{IDB_NE_200, IMAGE_BITMAP, 32, 32, 24},
                      ImageCase{IDB_NE_SEL_200, IMAGE_BITMAP, 32, 32, 24},
                      ImageCase{IDC_CURSOR_LINK_125, IMAGE_CURSOR, 40, 40, 8, {15, 5}},
                      ImageCase{IDC_CURSOR_LINK_150, IMAGE_CURSOR, 48, 48, 8, {18, 6}},
                      ImageCase{IDC_CURSOR_LINK_200, IMAGE_CURSOR, 64, 64, 8, {24, 8}}),
    [](const auto& info) { return "Id" + std::to_string(info.param.id); });

// A scaled face is the 100 % face drawn larger: sampled at the centres of
// the 100 % pixels, it shows nearly the same colours in nearly every pixel
// (edges of the drawing may fall either way, the arrows' shading moves by
// less than one 100 % row).
TEST(Resources, ScaledFacesShowTheSameDrawing) {
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    // Loads a bitmap, reports its width through size (the faces are square) and returns its pixels
    // row by row.
    const auto pixels = [module](UINT id, int* size) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        BITMAP info{};
        ::GetObjectW(bitmap, sizeof info, &info);
        *size = info.bmWidth;
        std::vector<COLORREF> out = gui_test::BitmapPixels(bitmap);
        ::DeleteObject(bitmap);
        return out;
    };
    for (const UINT base : {IDB_CLOSE, IDB_CLOSE_SEL, IDB_PRE, IDB_PRE_SEL, IDB_NE, IDB_NE_SEL}) {
        int size = 0;
        const std::vector<COLORREF> original = pixels(base, &size);
        for (const int percent : {125, 150, 200}) {
            int scaledSize = 0;
            const std::vector<COLORREF> scaled = pixels(korvanel::ScaledResourceId(base, percent), &scaledSize);
            // The scaled size must be size × percent / 100 rounded half up: 16 at 125 gives (2000
            // + 50) / 100 = 20.
            ASSERT_EQ(scaledSize, (size * percent + 50) / 100);
            int same = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // The centre of 100 % pixel x is x + 0.5; scaled by percent/100 and truncated,
                    // that is (2x + 1) × percent / 200. Example: x = 15 at 125 gives 3875 / 200 =
                    // 19, the last of 20 columns.
                    const int sx = (2 * x + 1) * percent / 200, sy = (2 * y + 1) * percent / 200;
                    const COLORREF a = original[y * size + x], b = scaled[sy * scaledSize + sx];
                    // A sample counts as the same when each channel differs by at most 24.
                    same += std::abs(GetRValue(a) - GetRValue(b)) <= 24 &&
                            std::abs(GetGValue(a) - GetGValue(b)) <= 24 &&
                            std::abs(GetBValue(a) - GetBValue(b)) <= 24;
                }
            }
            // At least 85 % of the 100 % pixels must match, compared in integers: for 16 × 16 that
            // means same × 100 ≥ 21760, so 218 or more.
            EXPECT_GE(same * 100, size * size * 85) << base << " at " << percent << " %";
        }
    }
}

TEST(Resources, AlertIconHasAnAlphaChannel) {
    // Type 14 is RT_GROUP_ICON, the directory; the images themselves are RT_ICON, type 3.
    HRSRC group = ::FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_ALERT), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    auto* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, group)));
    // TRUE asks for an icon entry, and flags 0 take the default colour choice. The result is the
    // RT_ICON id of the entry that best fits 48 × 48.
    const int iconId = ::LookupIconIdFromDirectoryEx(const_cast<BYTE*>(dir), TRUE, 48, 48, 0);
    HRSRC icon = ::FindResourceW(nullptr, MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(3));
    ASSERT_NE(icon, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(nullptr, icon)));
    // A DIB icon image starts with a BITMAPINFOHEADER whose height covers both halves, so only the
    // width and the 32-bit depth are checked.
    EXPECT_EQ(header->biWidth, 48);
    EXPECT_EQ(header->biBitCount, 32);
}

// Reads manifest id 1 of type 24 (RT_MANIFEST). The length comes from SizeofResource because the
// data has no terminator. A missing manifest gives an empty string.
std::string ManifestOf(HMODULE module) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) return "";
    return std::string(static_cast<const char*>(::LockResource(::LoadResource(module, found))),
                       ::SizeofResource(module, found));
}

TEST(Resources, ManifestAsksForInvokerAndCommonControls6) {
    const std::string manifest = ManifestOf(nullptr);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    // The loader honours it: version 6 comes from the side-by-side store.
    HMODULE comctl = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    // Version 6 of comctl32 lives in the side-by-side store. The path of the module actually
    // loaded therefore shows whether the manifest dependency took effect.
    wchar_t path[MAX_PATH]{};
    ::GetModuleFileNameW(comctl, path, MAX_PATH);
    EXPECT_NE(std::wstring(path).find(L"winsxs"), std::wstring::npos) << path;
}

// What both programs declare: the Windows versions they were made for and
// per-monitor DPI awareness, each element in the namespace that Windows
// reads it from.
void ExpectCompatibilityAndDpi(const std::string& manifest) {
    // Each supportedOS element is matched as exact text, so a change in spacing or quoting fails
    // the check as surely as a missing GUID.
    for (const char* os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",   // Windows 7
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   // 8
                           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   // 8.1
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})  // 10 and 11
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
    // The compatibility section must carry its own namespace, or Windows ignores the supportedOS
    // entries in it.
    EXPECT_NE(manifest.find("<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">"),
              std::string::npos);
    EXPECT_NE(manifest.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"), std::string::npos);
    // Both DPI elements are checked as exact strings, including the namespace each one must carry.
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                            "true/pm</dpiAware>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos);
}

TEST(Resources, ManifestDeclaresWindowsVersionsAndPerMonitorDpi) {
    ExpectCompatibilityAndDpi(ManifestOf(nullptr));
    // And the loader honours it: this process is per-monitor aware.
    EXPECT_EQ(ThreadDpiAwareness(), 2);
}

// The built programs, read from disk as data: korvanel.exe and the
// sender's tool, which has a manifest of its own.
TEST(Resources, BothProgramsCarryTheirManifests) {
    // LOAD_LIBRARY_AS_DATAFILE maps the file only to read its resources; none of its code runs.
    for (const wchar_t* program : {KORVANEL_EXE, KORVANEL_SEND_EXE}) {
        SCOPED_TRACE(testing::Message() << program);
        HMODULE module = ::LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        // The manifest is copied into a std::string before FreeLibrary unmaps the bytes the
        // resource pointer points into.
        const std::string manifest = ManifestOf(module);
        ::FreeLibrary(module);
        ASSERT_FALSE(manifest.empty());
        ExpectCompatibilityAndDpi(manifest);
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    }
}

}  // namespace
