/*
 * Tests ReadSenderPolicy against a registry key written the way an administrator's tools would
 * write it. Each table row writes values into a fresh key of this process under HKLM and reads the
 * policy back. It then checks which addresses the policy allows, whether it asks for a token and
 * which one it accepts, and the exact log lines. PolicyKey deletes the key both when built and
 * when destroyed, so no row sees a value left by an earlier row or an aborted run. A second test
 * pins the key path the program itself reads.
 */
#include "app/sender_policy_win.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_log.hpp"

namespace korvanel {
namespace {

using boost::asio::ip::make_address;

// A policy key of this test's own under HKLM, written with the registry
// API the way Group Policy or the installer would, removed afterwards.
class PolicyKey {
public:
    PolicyKey() : m_path(L"SOFTWARE\\KorvanelTests\\Policy-" + std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_path.c_str());
    }
    ~PolicyKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_path.c_str()); }
    PolicyKey(const PolicyKey&) = delete;
    PolicyKey& operator=(const PolicyKey&) = delete;

    const wchar_t* Path() const { return m_path.c_str(); }
    // Writes exactly size times sizeof(wchar_t) bytes, so the caller decides whether a terminating
    // zero is stored. The rows append one explicitly, except the last, which checks that a value
    // without it is still read.
    void Set(const wchar_t* name, DWORD type, const std::wstring& data) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_path.c_str(), name, type, data.data(),
                                  static_cast<DWORD>(data.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    void SetDword(const wchar_t* name, DWORD value) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_path.c_str(), name, REG_DWORD, &value, sizeof value),
                  ERROR_SUCCESS);
    }
    // An empty key, which lets a row tell a key with no values apart from no key at all.
    void Create() {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

private:
    std::wstring m_path;
};

// REG_MULTI_SZ data: each entry ended by a zero, then the closing zero.
std::wstring Multi(const std::vector<std::wstring>& entries) {
    // For example, {L"a", L"bc"} gives a, 0, b, c, 0, 0, and an empty list gives a single zero.
    std::wstring data;
    for (const auto& e : entries) data += e + L'\0';
    return data + L'\0';
}

// An empty token adds no Authorization header, so a row with an empty token sends a request
// without credentials.
http::ph_request WithToken(const std::string& token) {
    http::ph_request request;
    request.method = "POST";
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    return request;
}

struct Row {
    const char* name;
    void (*write)(PolicyKey&);  // null: no key at all
    std::vector<const char*> allowed;
    std::vector<const char*> refused;
    std::string token;  // "" when none is required
    // The expected log lines in order. They are compared as a whole, so any extra or missing line
    // fails the row.
    std::vector<std::string> log;
};

TEST(SenderPolicyRegistry, ReadsTheAdministratorsValues) {
    const std::vector<Row> rows = {
        {"no key: anyone, no token", nullptr, {"127.0.0.1", "10.1.2.3"}, {}, "", {}},
        {"an empty key: the same", [](PolicyKey& k) { k.Create(); }, {"127.0.0.1"}, {}, "", {}},
        {"addresses and blocks, with a bad entry",
         [](PolicyKey& k) {
             k.Set(L"AllowedSenders", REG_MULTI_SZ, Multi({L"10.1.0.0/16", L"junk", L"192.0.2.5", L"你"}));
         },
         {"10.1.200.3", "192.0.2.5"},
         {"127.0.0.1", "192.0.2.6", "10.2.0.1"},
         "",
         {"Sender policy: AllowedSenders entry \"junk\" is not an IPv4 address or CIDR block; ignored",
          "Sender policy: AllowedSenders entry \"?\" is not an IPv4 address or CIDR block; ignored",
          "Sender policy: 2 usable AllowedSenders entries; other addresses are refused"}},
        {"nothing usable refuses everyone",
         [](PolicyKey& k) { k.Set(L"AllowedSenders", REG_MULTI_SZ, Multi({L"10.1.0.0/33", L"localhost"})); },
         {},
         {"127.0.0.1", "10.1.0.1"},
         "",
         {"Sender policy: AllowedSenders entry \"10.1.0.0/33\" is not an IPv4 address or CIDR block; ignored",
          "Sender policy: AllowedSenders entry \"localhost\" is not an IPv4 address or CIDR block; ignored",
          "Sender policy: AllowedSenders holds no usable entry; every sender is refused"}},
        {"an empty list refuses everyone",
         [](PolicyKey& k) { k.Set(L"AllowedSenders", REG_MULTI_SZ, Multi({})); },
         {},
         {"127.0.0.1"},
         "",
         {"Sender policy: AllowedSenders holds no usable entry; every sender is refused"}},
        {"a typed-in REG_SZ list",
         [](PolicyKey& k) { k.Set(L"AllowedSenders", REG_SZ, std::wstring(L"127.0.0.2, 10.0.0.0/8;192.0.2.1") + L'\0'); },
         {"127.0.0.2", "10.9.9.9", "192.0.2.1"},
         {"127.0.0.1"},
         "",
         {"Sender policy: 3 usable AllowedSenders entries; other addresses are refused"}},
        {"a value of another type refuses everyone",
         [](PolicyKey& k) { k.SetDword(L"AllowedSenders", 1); },
         {},
         {"127.0.0.1"},
         "",
         {"Sender policy: AllowedSenders is of type 4, not REG_MULTI_SZ; every sender is refused"}},
        {"a token",
         [](PolicyKey& k) { k.Set(L"SenderToken", REG_SZ, std::wstring(L"s3cr3t é") + L'\0'); },
         {"127.0.0.1"},
         {},
         "s3cr3t \xc3\xa9",
         {"Sender policy: requests must carry the SenderToken"}},
        {"an empty token is none",
         [](PolicyKey& k) { k.Set(L"SenderToken", REG_SZ, std::wstring(1, L'\0')); },
         {"127.0.0.1"},
         {},
         "",
         {}},
        {"a token of another type refuses everyone",
         [](PolicyKey& k) { k.SetDword(L"SenderToken", 42); },
         {},
         {"127.0.0.1"},
         "",
         {"Sender policy: SenderToken is of type 4, not REG_SZ; every sender is refused"}},
        {"both",
         [](PolicyKey& k) {
             k.Set(L"AllowedSenders", REG_MULTI_SZ, Multi({L"127.0.0.0/8"}));
             k.Set(L"SenderToken", REG_SZ, L"tok");  // stored without its zero
         },
         {"127.0.0.1"},
         {"10.0.0.1"},
         "tok",
         {"Sender policy: 1 usable AllowedSenders entries; other addresses are refused",
          "Sender policy: requests must carry the SenderToken"}},
    };
    // Each row builds its own log capture and key inside the loop, and both end with the
    // iteration, so the log lines and values of one row never reach the next.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        testing::TempLog log;
        PolicyKey key;
        // A null writer leaves the key absent, the case of no policy at all.
        if (r.write) r.write(key);
        const http::ph_sender_policy policy = ReadSenderPolicy(HKEY_LOCAL_MACHINE, key.Path());
        for (const char* a : r.allowed) EXPECT_TRUE(policy.allows(make_address(a))) << a;
        for (const char* a : r.refused) EXPECT_FALSE(policy.allows(make_address(a))) << a;
        EXPECT_EQ(policy.requires_token(), !r.token.empty());
        // Appending one character must fail, so the token is matched as a whole and not as a
        // prefix.
        if (!r.token.empty()) {
            EXPECT_TRUE(policy.authorizes(WithToken(r.token)));
            EXPECT_FALSE(policy.authorizes(WithToken(r.token + "x")));
        }
        EXPECT_EQ(log.Lines(), r.log);
    }
}

// Pins the path the program reads, since the test above passes a path of its own.
TEST(SenderPolicyRegistry, TheKeyAdministratorsUse) {
    EXPECT_STREQ(kPolicyKey, L"SOFTWARE\\Policies\\Korvanel");
}

}  // namespace
}  // namespace korvanel
