// Ownership of GDI objects and device contexts.
#include "framework/gdi.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

// GetObjectType returns 0 for a handle that no longer names a GDI object, so a deleted object
// reads as not alive.
bool Alive(HGDIOBJ object) { return ::GetObjectType(object) != 0; }

// Two moves pass one brush through three owners. Neither move may delete it; only the last owner's
// destructor does.
TEST(FrameworkGdi, AnOwnedObjectIsDeletedOnceByItsLastOwner) {
    HBRUSH handle = nullptr;
    {
        CBrush first;
        ASSERT_TRUE(first.CreateSolidBrush(RGB(1, 2, 3)));
        handle = first.get();
        CBrush second(std::move(first));
        // A moved-from owner holds nothing and converts to false.
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), handle);
        CBrush third;
        third = std::move(second);
        EXPECT_TRUE(Alive(handle));
    }
    // The destructor of third deleted the brush at the end of the scope; first and second had been
    // emptied by the moves.
    EXPECT_FALSE(Alive(handle));
}

// A second CreatePen on the same owner deletes the first pen. Detach hands the handle out and
// leaves the owner empty, so the test deletes the pen itself.
TEST(FrameworkGdi, RecreatingReleasesThePreviousObject) {
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    HPEN old = pen.get();
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
    EXPECT_FALSE(Alive(old));
    HPEN detached = pen.Detach();
    EXPECT_FALSE(pen);
    EXPECT_TRUE(Alive(detached));
    ::DeleteObject(detached);
}

// SelectObject returns a guard. When the guard leaves scope it selects back whatever object it
// displaced.
TEST(FrameworkGdi, ScopedSelectPutsBackThePreviousObject) {
    CMemDC dc(nullptr);
    CFont font;
    ASSERT_TRUE(font.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
    HGDIOBJ before = ::GetCurrentObject(dc.get(), OBJ_FONT);
    {
        auto selected = dc.SelectObject(font.get());
        EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_FONT), font.get());
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_FONT), before);
}

// A CDC copied from a CMemDC is only a view and does not release the DC. Only the owner left after
// the move deletes it.
TEST(FrameworkGdi, OwnedDcsAreReleasedAndBorrowedOnesAreNot) {
    HDC memory = nullptr;
    {
        CMemDC dc(nullptr);
        memory = dc.get();
        CDC borrowed = dc;  // a view
        (void)borrowed;
        CMemDC moved(std::move(dc));
        EXPECT_EQ(dc.get(), nullptr);
        // After the move the DC is still a live memory DC, so moving did not release it.
        EXPECT_EQ(::GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(::GetObjectType(memory), 0u);
}

// GetSize reads the width and height from the bitmap object; a default CBitmap holds nothing and
// reports 0.
TEST(FrameworkGdi, BitmapSizeComesFromTheBitmap) {
    CBitmap bitmap(::CreateBitmap(7, 5, 1, 1, nullptr));
    EXPECT_EQ(bitmap.GetSize().cx, 7);
    EXPECT_EQ(bitmap.GetSize().cy, 5);
    EXPECT_EQ(CBitmap().GetSize().cx, 0);
}

// A colour icon is measured by its colour bitmap; a monochrome one has only
// its mask, twice as high as the image.
TEST(FrameworkGdi, ImageWidthOfColourAndMonochromeIcons) {
    CBitmap colour(::CreateBitmap(20, 20, 1, 32, nullptr));
    CBitmap mask(::CreateBitmap(20, 20, 1, 1, nullptr));
    ICONINFO colourInfo{TRUE, 0, 0, mask.get(), colour.get()};
    const CIcon colourIcon(::CreateIconIndirect(&colourInfo));
    ASSERT_TRUE(colourIcon);
    EXPECT_EQ(ImageWidth(colourIcon.get()), 20);

    // A monochrome icon has only a mask, 12 × 24 here: the AND and XOR halves stacked. ImageWidth
    // still returns the image width of 12.
    CBitmap tall(::CreateBitmap(12, 24, 1, 1, nullptr));
    ICONINFO monoInfo{TRUE, 0, 0, tall.get(), nullptr};
    const CIcon monoIcon(::CreateIconIndirect(&monoInfo));
    ASSERT_TRUE(monoIcon);
    EXPECT_EQ(ImageWidth(monoIcon.get()), 12);

    // A null icon measures 0 rather than failing.
    EXPECT_EQ(ImageWidth(nullptr), 0);
}

}  // namespace
