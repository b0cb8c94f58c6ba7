/*
 * Checks the installer's input rules. parse_sender_list turns a comma-separated sender list into
 * its entries, or refuses the whole list with an error that names the first fault. token_error
 * returns an empty string for a token that can travel in a header, and otherwise the reason it
 * cannot. Parameterized suites cover good and bad lists, and PrintTo names each case by its text.
 */
#include "installer/policy/policy_input.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace korvanel::setup {
namespace {

struct good_list {
    const char* text;
    std::vector<std::string> entries;
};

// Test names show the list.
void PrintTo(const good_list& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GoodSenderList : public ::testing::TestWithParam<good_list> {};

// Entries keep their input order, duplicates included. Only the blanks around each entry are
// dropped.
TEST_P(GoodSenderList, GivesTheEntriesInOrder) {
    sender_list list = parse_sender_list(GetParam().text);
    EXPECT_TRUE(list.ok()) << list.error;
    EXPECT_EQ(list.entries, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, GoodSenderList,
    ::testing::Values(good_list{"192.0.2.5", {"192.0.2.5"}},
                      good_list{"10.1.0.0/16,192.0.2.5", {"10.1.0.0/16", "192.0.2.5"}},
                      // Blanks an administrator types after a comma are dropped.
                      good_list{" 10.1.0.0/16 ,\t192.0.2.5 ", {"10.1.0.0/16", "192.0.2.5"}},
                      good_list{"0.0.0.0/0", {"0.0.0.0/0"}},
                      good_list{"255.255.255.255/32", {"255.255.255.255/32"}},
                      good_list{"10.0.0.0/8,10.0.0.0/8", {"10.0.0.0/8", "10.0.0.0/8"}},
                      good_list{"192.0.2.128/25", {"192.0.2.128/25"}},
                      good_list{"0.0.0.0", {"0.0.0.0"}}));

TEST(SenderList, JoinedIsTheFormNetshTakes) {
    // joined puts the entries back together with bare commas.
    EXPECT_EQ(parse_sender_list(" 10.1.0.0/16 , 192.0.2.5").joined(), "10.1.0.0/16,192.0.2.5");
}

struct bad_list {
    const char* text;
    const char* error_part;  // the error must name the fault
};

void PrintTo(const bad_list& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class BadSenderList : public ::testing::TestWithParam<bad_list> {};

// A refused list carries no entries, not even those that parsed before the fault.
TEST_P(BadSenderList, IsRefusedWithTheReason) {
    sender_list list = parse_sender_list(GetParam().text);
    EXPECT_FALSE(list.ok());
    EXPECT_TRUE(list.entries.empty());
    EXPECT_NE(list.error.find(GetParam().error_part), std::string::npos) << list.error;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BadSenderList,
    ::testing::Values(bad_list{"", "empty"}, bad_list{"  ", "empty"},
                      bad_list{"10.1.0.0/16,", "empty entry"}, bad_list{",192.0.2.5", "empty entry"},
                      bad_list{"192.0.2.5,,10.0.0.1", "empty entry"},
                      bad_list{"192.0.2.256", "\"192.0.2.256\" is not an IPv4"},
                      bad_list{"192.0.2", "\"192.0.2\" is not"}, bad_list{"192.0.2.5.1", "is not"},
                      bad_list{"192.0..5", "is not"}, bad_list{"192.0.2.", "is not"},
                      bad_list{".192.0.2", "is not"},
                      // Octal to inet_aton: 010 would be 8.
                      bad_list{"010.1.0.0/16", "\"010.1.0.0/16\" is not"},
                      bad_list{"1000.0.0.1", "is not"}, bad_list{"192.0.2.+5", "is not"},
                      bad_list{"host.example", "is not"}, bad_list{"2001:db8::1", "is not"},
                      bad_list{"192.0.2.5 10.0.0.1", "\"192.0.2.5 10.0.0.1\" is not"},
                      bad_list{"192.0.2.5;10.0.0.1", "is not"},
                      // The first bad entry is named, the good one before it is not.
                      bad_list{"192.0.2.5,300.0.0.1", "\"300.0.0.1\""},
                      bad_list{"10.0.0.0/33", "prefix length"}, bad_list{"10.0.0.0/", "prefix length"},
                      bad_list{"10.0.0.0/08", "prefix length"}, bad_list{"10.0.0.0/-8", "prefix length"},
                      bad_list{"10.0.0.0/8/8", "prefix length"},
                      bad_list{"10.1.2.3/16", "host bits set; the block is 10.1.0.0/16"},
                      bad_list{"192.0.2.5/0", "the block is 0.0.0.0/0"},
                      bad_list{"192.0.2.129/25", "the block is 192.0.2.128/25"}));

TEST(SenderToken, TakesTheCharactersOfABearerToken) {
    // Letters, digits and - . _ ~ + / are accepted anywhere, and = only at the end.
    for (const char* token : {"abc", "Zx9-._~+/", "dG9rZW4=", "dG9rZQ==", "a"}) {
        EXPECT_EQ(token_error(token), "") << token;
    }
}

// Positions count from 1, so the blank in "two words" is character 4; a token made only of = is
// refused.
TEST(SenderToken, RefusesWhatCannotTravelInTheHeader) {
    struct {
        const char* token;
        const char* error_part;
    } cases[] = {
        {"", "empty"},
        {"==", "only"},
        {"two words", "character 4"},
        {"tab\there", "character 4"},
        {"a=b", "character 2"},
        {"quote\"d", "character 6"},
        {"semi;colon", "character 5"},
        {"caf\xc3\xa9", "character 4"},
        {"line\nfeed", "character 5"},
    };
    for (const auto& c : cases) {
        std::string error = token_error(c.token);
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.token << ": " << error;
    }
}

}  // namespace
}  // namespace korvanel::setup
