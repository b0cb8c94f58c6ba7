// The program's libraries, linked whole and the way korvanel.exe is: shell32
// costs nothing until the first link is opened, and then it works.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

namespace {

TEST(ShellOnDemand, LoadsWithTheFirstLinkOpened) {
    // Fails when any part of the program imports shell32 the plain way.
    ASSERT_EQ(GetModuleHandleW(L"shell32.dll"), nullptr);

    // A scheme nobody handles: the shell looks and refuses, starting nothing.
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", L"korvanel-unhandled-scheme:probe", nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_LE(result, 32);
    EXPECT_NE(GetModuleHandleW(L"shell32.dll"), nullptr);
}

}  // namespace
