// The version information Explorer and inventory tools read from the two
// programs, read back the way they read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Build paths are Linux paths; the way from this test's folder to a program
// is the same inside Wine.
std::filesystem::path built(const char* program) {
    // Passing nullptr asks for the path of the running test executable; only its folder is used.
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program's build path is made relative to KORVANEL_TESTS_DIR, and that relative path is
    // appended to the test executable's folder.
    return std::filesystem::path(self).parent_path() /
           std::filesystem::path(program).lexically_relative(KORVANEL_TESTS_DIR);
}

// Holds the raw version block exactly as GetFileVersionInfoW filled it; an empty block means no
// version resource could be read.
struct version_info {
    std::vector<char> block;

    std::wstring text(const wchar_t* name) const {
        void* value = nullptr;
        UINT length = 0;
        // Strings are looked up under language 0409 and code page 04B0, which is 1200 in hex. That
        // is the same pair the Translation check below expects.
        std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        // A failed lookup or a zero-length value yields "<missing>". A failing EXPECT then prints
        // that text instead of reading through a null pointer.
        if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"<missing>";
        // The value points into block; constructing the returned wstring copies it, so the result
        // does not depend on info staying alive.
        return static_cast<const wchar_t*>(value);
    }
};

version_info read_version(const std::filesystem::path& file) {
    version_info info;
    DWORD handle = 0;
    // A size of 0 covers both a file without a resource and a file that cannot be read. Either way
    // the empty block makes the test's first ASSERT fail with the path.
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0) return info;
    info.block.resize(size);
    // A failed read clears the block, so callers see the same "no resource" state as when the size
    // is 0.
    if (!GetFileVersionInfoW(file.c_str(), 0, size, info.block.data())) info.block.clear();
    return info;
}

// One row per built program: its build path and the file name and description its strings must
// carry.
struct program {
    const char* path;
    const wchar_t* file_name;
    const wchar_t* description;
};

// Test names show the program.
void PrintTo(const program& p, std::ostream* os) { *os << std::filesystem::path(p.path).filename().string(); }

class VersionResource : public ::testing::TestWithParam<program> {};

TEST_P(VersionResource, CarriesTheProjectVersionAndNames) {
    version_info info = read_version(built(GetParam().path));
    ASSERT_FALSE(info.block.empty()) << "no version resource in " << GetParam().path;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" returns the fixed part. Its signature is checked before any other field
    // is trusted.
    ASSERT_TRUE(VerQueryValueW(info.block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: MS holds major in the high word and minor in the low. LS
    // holds patch high and 0 low, so version 1.2.3 gives MS 0x00010002 and LS 0x00030000.
    const DWORD ms = MAKELONG(KORVANEL_VERSION_MINOR, KORVANEL_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, KORVANEL_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The language and code page the strings are filed under.
    struct translation {
        WORD language, code_page;
    }* languages = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&languages), &length));
    // length is in bytes, so at least one language/code-page pair must be present before the first
    // is read.
    ASSERT_GE(length, sizeof(translation));
    EXPECT_EQ(languages->language, 0x0409);
    EXPECT_EQ(languages->code_page, 1200);

    EXPECT_EQ(info.text(L"ProductName"), L"Korvanel");
    // Placing L"" before the narrow KORVANEL_VERSION literal makes the concatenated literal wide.
    EXPECT_EQ(info.text(L"FileVersion"), L"" KORVANEL_VERSION);
    EXPECT_EQ(info.text(L"ProductVersion"), L"" KORVANEL_VERSION);
    EXPECT_EQ(info.text(L"FileDescription"), GetParam().description);
    EXPECT_EQ(info.text(L"OriginalFilename"), GetParam().file_name);
    EXPECT_EQ(info.text(L"CompanyName"), L"Korvanel team");
    EXPECT_NE(info.text(L"LegalCopyright").find(L"Copyright"), std::wstring::npos);
}

// Each program gets its own test instance, named through PrintTo by its file name.
INSTANTIATE_TEST_SUITE_P(
    Programs, VersionResource,
    ::testing::Values(program{KORVANEL_EXE, L"korvanel.exe", L"Korvanel desktop notifier"},
                      program{KORVANEL_SEND_EXE, L"korvanel-send.exe", L"Korvanel sender's command-line tool"}));

}  // namespace
