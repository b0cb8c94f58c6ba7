// CRegKey: the key it opened is closed exactly once, by whoever holds it last.
#include "framework/registry.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// A key of the test's own under HKCU, gone again afterwards.
class FrameworkRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }

    // A handle still open answers a query; a closed one does not.
    static bool IsOpen(HKEY key) {
        return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    const std::wstring m_path =
        L"Software\\KorvanelTests\\Registry" + std::to_wstring(::GetCurrentProcessId());
};

TEST_F(FrameworkRegistry, AnOpenedKeyIsClosedWithItsHolder) {
    HKEY raw = nullptr;
    {
        CRegKey key;
        ASSERT_EQ(key.Open(HKEY_CURRENT_USER, m_path.c_str(), KEY_READ), ERROR_SUCCESS);
        ASSERT_TRUE(key);
        raw = key.get();
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST_F(FrameworkRegistry, AFailedOpenHoldsNothingAndSaysWhy) {
    CRegKey key;
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, (m_path + L"\\absent").c_str(), KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key);
    EXPECT_EQ(key.get(), nullptr);
}

TEST_F(FrameworkRegistry, OpeningAgainClosesTheKeyHeldBefore) {
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, m_path.c_str(), KEY_READ), ERROR_SUCCESS);
    const HKEY first = key.get();
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, L"Software", KEY_READ), ERROR_SUCCESS);
    // Closed: gone, or its handle value already given to the new key. A
    // first key left open could be neither.
    EXPECT_TRUE(key.get() == first || !IsOpen(first));
    EXPECT_TRUE(IsOpen(key.get()));
}

TEST_F(FrameworkRegistry, MovingHandsTheKeyOverWithoutClosingIt) {
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, m_path.c_str(), KEY_READ), ERROR_SUCCESS);
    const HKEY raw = key.get();
    CRegKey moved(std::move(key));
    EXPECT_FALSE(key);
    EXPECT_EQ(moved.get(), raw);
    EXPECT_TRUE(IsOpen(raw));

    CRegKey assigned;
    ASSERT_EQ(assigned.Open(HKEY_CURRENT_USER, L"Software", KEY_READ), ERROR_SUCCESS);
    const HKEY replaced = assigned.get();
    assigned = std::move(moved);
    EXPECT_FALSE(IsOpen(replaced)) << "the key it held before is closed";
    EXPECT_EQ(assigned.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
    assigned.Close();
    EXPECT_FALSE(IsOpen(raw));
}

}  // namespace
