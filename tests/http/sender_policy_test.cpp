/*
 * Checks the sender policy with table-driven cases. The cases cover parsing one IPv4 address or
 * CIDR block into an address and a mask, and building a policy from an optional allow-list and a
 * token. They also test peer addresses against that policy, match a bearer token among the
 * Authorization headers, and compare strings in constant time. Each row runs under SCOPED_TRACE,
 * so a failure names its row.
 */
#include "http/sender_policy.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

using boost::asio::ip::make_address;

std::uint32_t ip(const char* dotted) { return boost::asio::ip::make_address_v4(dotted).to_uint(); }

TEST(SenderPolicy, ParsesAddressesAndBlocks) {
    struct row {
        const char* text;
        std::optional<ph_address_block> expected;
    };
    // Anything but four decimal octets from 0 to 255 with an optional prefix of 0 to 32 is
    // refused. This includes leading zeros in an octet or in the prefix, signs, names and IPv6.
    const std::vector<row> rows = {
        {"192.0.2.5", ph_address_block{ip("192.0.2.5"), 0xFFFFFFFFu}},
        {"10.1.0.0/16", ph_address_block{ip("10.1.0.0"), 0xFFFF0000u}},
        {"  10.1.0.0/16\t", ph_address_block{ip("10.1.0.0"), 0xFFFF0000u}},
        {"10.1.2.3/16", ph_address_block{ip("10.1.0.0"), 0xFFFF0000u}},  // host bits dropped
        {"0.0.0.0/0", ph_address_block{0, 0}},
        {"255.255.255.255/32", ph_address_block{0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"172.16.0.0/12", ph_address_block{ip("172.16.0.0"), 0xFFF00000u}},
        {"127.0.0.1/31", ph_address_block{ip("127.0.0.0"), 0xFFFFFFFEu}},
        {"", std::nullopt},
        {"localhost", std::nullopt},
        {"10.1.0", std::nullopt},
        {"10.1.0.0.0", std::nullopt},
        {"10.1.0.256", std::nullopt},
        {"10.01.0.0", std::nullopt},  // octal to some readers, decimal to others
        {"10.1..0", std::nullopt},
        {"10.1.0.0/", std::nullopt},
        {"10.1.0.0/33", std::nullopt},
        {"10.1.0.0/016", std::nullopt},
        {"10.1.0.0/-1", std::nullopt},
        {"10.1.0.0 /16", std::nullopt},
        {"+10.1.0.0", std::nullopt},
        {"10.1.0.0/16/8", std::nullopt},
        {"1000.1.0.0", std::nullopt},
        {"::1", std::nullopt},
        {"10.1.0.x", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The whole optional is compared, so a nullopt row fails if any block comes back, and a
        // block row checks both address and mask.
        EXPECT_EQ(parse_address_block(r.text), r.expected);
    }
}

// A missing list lets everyone in, IPv6 peers too. A given list lets in only peers inside one of
// its usable blocks. In the one-address row, ::1 and the IPv4-mapped form of the listed address
// are both kept out.
TEST(SenderPolicy, AllowsOnlyTheListedSenders) {
    struct row {
        const char* name;
        // The test reads nullopt as no list at all; that is a different case from an empty vector.
        std::optional<std::vector<std::string>> allowed;  // nullopt: no such value
        std::vector<std::string> unusable;
        std::vector<const char*> let_in;
        std::vector<const char*> kept_out;
    };
    const std::vector<row> rows = {
        {"no value: everyone", std::nullopt, {}, {"127.0.0.1", "10.9.9.9", "::1"}, {}},
        {"one address and one block",
         std::vector<std::string>{"192.0.2.5", "10.1.0.0/16"},
         {},
         {"192.0.2.5", "10.1.0.0", "10.1.255.255"},
         {"192.0.2.4", "192.0.2.6", "10.2.0.0", "10.0.255.255", "127.0.0.1", "::1",
          "::ffff:192.0.2.5"}},
        {"bad entries are skipped, the good ones hold",
         std::vector<std::string>{"junk", "127.0.0.2", "10.1.0.0/40"},
         {"junk", "10.1.0.0/40"},
         {"127.0.0.2"},
         {"127.0.0.1", "10.1.0.1"}},
        {"no entry parses: nobody", std::vector<std::string>{"junk", "10.0.0.0/99"},
         {"junk", "10.0.0.0/99"}, {}, {"127.0.0.1", "10.0.0.1", "0.0.0.0"}},
        {"an empty list: nobody", std::vector<std::string>{}, {}, {}, {"127.0.0.1"}},
        {"everyone on purpose", std::vector<std::string>{"0.0.0.0/0"}, {}, {"1.2.3.4", "127.0.0.1"}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The reading reports every entry it could not parse, in input order. The good entries
        // still form the policy.
        const ph_policy_reading reading = make_sender_policy(r.allowed, "");
        EXPECT_EQ(reading.unusable_entries, r.unusable);
        // restricts_addresses follows whether a list was given, not whether any entry parsed. That
        // is why the all-junk and empty-list rows restrict yet let nobody in.
        EXPECT_EQ(reading.policy.restricts_addresses(), r.allowed.has_value());
        for (const char* a : r.let_in) EXPECT_TRUE(reading.policy.allows(make_address(a))) << a;
        for (const char* a : r.kept_out) EXPECT_FALSE(reading.policy.allows(make_address(a))) << a;
    }
}

ph_request with_headers(std::vector<ph_header> headers) {
    ph_request request;
    request.method = "POST";
    request.headers = std::move(headers);
    return request;
}

// Header name and Bearer scheme compare without regard to case, and blanks after the scheme and
// after the token are skipped. The token must match byte for byte in length and case. Any one
// Authorization header among several may carry it.
TEST(SenderPolicy, BearerToken) {
    const std::string token = "s3cr3t-T0ken";
    struct row {
        const char* name;
        std::vector<ph_header> headers;
        bool authorized;
    };
    const std::vector<row> rows = {
        {"exact", {{"Authorization", "Bearer s3cr3t-T0ken"}}, true},
        {"scheme in any case", {{"Authorization", "bEARER s3cr3t-T0ken"}}, true},
        {"header name in any case", {{"authorization", "bearer s3cr3t-T0ken"}}, true},
        {"blanks around", {{"Authorization", "Bearer   s3cr3t-T0ken  "}}, true},
        {"among other headers",
         {{"Host", "pc"}, {"Authorization", "Basic dXNlcjpwYXNz"}, {"Authorization", "Bearer s3cr3t-T0ken"}},
         true},
        {"none", {{"Host", "pc"}}, false},
        {"token in another case", {{"Authorization", "Bearer S3CR3T-t0KEN"}}, false},
        {"token cut short", {{"Authorization", "Bearer s3cr3t-T0ke"}}, false},
        {"token too long", {{"Authorization", "Bearer s3cr3t-T0kenX"}}, false},
        {"token only", {{"Authorization", "s3cr3t-T0ken"}}, false},
        {"other scheme", {{"Authorization", "Basic s3cr3t-T0ken"}}, false},
        {"scheme glued on", {{"Authorization", "Bearers3cr3t-T0ken"}}, false},
        {"empty token", {{"Authorization", "Bearer "}}, false},
        {"elsewhere", {{"X-Authorization", "Bearer s3cr3t-T0ken"}}, false},
    };
    // require_token is called before the loop, so every row is checked against this token.
    ph_sender_policy policy;
    policy.require_token(token);
    // A default-constructed policy needs no token, so it authorizes every row, even one with no
    // Authorization header.
    ph_sender_policy open;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(policy.authorizes(with_headers(r.headers)), r.authorized);
        EXPECT_TRUE(open.authorizes(with_headers(r.headers)));
    }
    // With no list and an empty token, a request with no headers passes; a non-empty token passed
    // to make_sender_policy makes the policy require it.
    EXPECT_TRUE(make_sender_policy(std::nullopt, "").policy.authorizes(with_headers({})));
    EXPECT_TRUE(make_sender_policy(std::nullopt, token).policy.requires_token());
}

// Strings of different length are unequal, including a prefix or an empty side. Case matters.
TEST(SenderPolicy, ConstantTimeComparison) {
    struct row {
        const char* given;
        const char* expected;
        bool equal;
    };
    const std::vector<row> rows = {
        {"abc", "abc", true},   {"", "", true},         {"abd", "abc", false}, {"ab", "abc", false},
        {"abcd", "abc", false}, {"", "abc", false},     {"abc", "", false},    {"Abc", "abc", false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(equal_in_constant_time(r.given, r.expected), r.equal) << r.given << " / " << r.expected;
    }
    // A zero byte inside is just a byte.
    EXPECT_FALSE(equal_in_constant_time(std::string("ab\0", 3), "ab"));
    // Both argument orders are checked, so the result must not depend on which string is the
    // longer.
    EXPECT_FALSE(equal_in_constant_time("ab", std::string("ab\0", 3)));
}

}  // namespace
}  // namespace korvanel::http
