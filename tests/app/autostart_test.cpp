// RegisterAutoStart against a Run key of the test's own under HKCU.
#include "app/autostart.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_log.hpp"

namespace {

// Each test gets its own Run key under HKCU, named by process id so that concurrent runs never
// share it. SetUp creates the key, and TearDown deletes the whole root, including any key a test
// made under it.
class AutoStart : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_run.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_root.c_str()); }

    // The value's type and text, or type 0 when it is absent.
    std::pair<DWORD, std::wstring> Value() const {
        DWORD type = 0;
        wchar_t data[MAX_PATH * 2] = {};
        // The size is given in bytes, hence sizeof the whole array. RRF_NOEXPAND returns a
        // REG_EXPAND_SZ value as it is stored, so the raw path can be compared.
        DWORD size = sizeof data;
        if (::RegGetValueW(HKEY_CURRENT_USER, m_run.c_str(), L"Korvanel", RRF_RT_ANY | RRF_NOEXPAND,
                           &type, data, &size) != ERROR_SUCCESS)
            return {0, L""};
        return {type, data};
    }
    static std::wstring ThisExe() {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        return path;
    }

    // Captures the log during the test. A key that opens must leave no line at all, and one that
    // doesn't must leave exactly one.
    korvanel::testing::TempLog m_log;
    const std::wstring m_root =
        L"Software\\KorvanelTests\\AutoStart" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring m_run = m_root + L"\\Run";
};

TEST_F(AutoStart, AnAbsentValueIsWrittenAsThisProgramsPath) {
    korvanel::RegisterAutoStart(HKEY_CURRENT_USER, m_run.c_str());
    const auto [type, data] = Value();
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(data, ThisExe());
    EXPECT_EQ(m_log.Lines(), std::vector<std::string>{});
}

TEST_F(AutoStart, APresentValueIsLeftAsItIs) {
    // A value already present is kept, even one of another type and with another path.
    const wchar_t other[] = L"C:\\elsewhere\\korvanel.exe";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, m_run.c_str(), L"Korvanel", REG_SZ, other,
                                sizeof other),
              ERROR_SUCCESS);
    korvanel::RegisterAutoStart(HKEY_CURRENT_USER, m_run.c_str());
    const auto [type, data] = Value();
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(data, other);
    EXPECT_EQ(m_log.Lines(), std::vector<std::string>{});
}

// What an unelevated user meets at HKLM: no key to write to. Not silent.
TEST_F(AutoStart, AKeyThatCannotBeOpenedLeavesALogLineAndNothingElse) {
    // A key under the test's root that SetUp never created, so opening it fails with error 2 (file
    // not found), the code the log line must name.
    const std::wstring absent = m_root + L"\\NoSuchKey";
    korvanel::RegisterAutoStart(HKEY_CURRENT_USER, absent.c_str());
    HKEY key = nullptr;
    // RegisterAutoStart must not have created the missing key on its way.
    EXPECT_NE(::RegOpenKeyExW(HKEY_CURRENT_USER, absent.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    ASSERT_EQ(m_log.Lines().size(), 1u);
    EXPECT_NE(m_log.Find("Run key cannot be opened (error 2), not registered"), -1)
        << m_log.Contents();
}

}  // namespace
