/*
 * Tests the two input readers. parse_hosts turns a host list into names, and read_text reads a
 * file or standard input into bytes, strips a UTF-8 byte order mark and refuses UTF-16. Each
 * read_text case is run through both sources, and the two results must agree.
 */
#include "tools/input.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvanel::send {
namespace {

TEST(ParseHosts, OneHostALineWithCommentsAndBlankLines) {
    // Leading and trailing spaces, tabs and a CR are trimmed, a '#' starts a comment that runs to
    // the end of the line, and blank lines are skipped. IPv6 forms are kept exactly as written.
    const hosts_list list = parse_hosts(
        "# the second floor\n"
        "desk-17\n"
        "\n"
        "  10.0.0.18\t\r\n"
        "desk-19.corp.example   # Anna\n"
        "   # indented comment\n"
        "::1\n"
        "[fe80::1]");  // no line end at the end
    EXPECT_EQ(list.error, "");
    EXPECT_EQ(list.hosts, (std::vector<std::string>{"desk-17", "10.0.0.18", "desk-19.corp.example", "::1",
                                                    "[fe80::1]"}));
}

TEST(ParseHosts, RefusesListsItCannotTrust) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "holds no host"},
        {"# only a comment\n\n   \n", "holds no host"},
        {"desk-17\ndesk-18 desk-19\n", "line 2 holds more than one host: \"desk-18 desk-19\""},
        {"desk-17\t8086\n", "line 1 holds more than one host: \"desk-17\t8086\""},
    };
    // A space or a tab between two words both count as two hosts. The quoted line in the error
    // keeps the tab as it was.
    for (const auto& [text, error] : cases) EXPECT_EQ(parse_hosts(text).error, error) << text;
}

// Gives each case its own temporary file, named with a running counter, and deletes them all after
// the test.
class ReadText : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& bytes) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("korvanel-send-input-" + std::to_string(counter_++) + ".txt");
        // Binary mode writes the bytes unchanged, with no line-end translation.
        std::ofstream(path, std::ios::binary) << bytes;
        files_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const auto& path : files_) std::filesystem::remove(path);
    }

private:
    int counter_ = 0;
    std::vector<std::filesystem::path> files_;
};

TEST_F(ReadText, SkipsAUtf8ByteOrderMarkAndRefusesUtf16) {
    std::istringstream none;
    struct read_case {
        std::string bytes;
        std::string text;
        bool skipped;
        exit_code code;
    };
    const read_case cases[] = {
        {"{}", "{}", false, exit_ok},
        {"\xEF\xBB\xBF{}", "{}", true, exit_ok},
        {"\xEF\xBB\xBF", "", true, exit_ok},
        {"{\xEF\xBB\xBF}", "{\xEF\xBB\xBF}", false, exit_ok},  // only at the start
        {"\xFF\xFE{\0}\0", "", false, exit_bad_utf8},
        {"\xFE\xFF\0{\0}", "", false, exit_bad_utf8},
    };
    for (const auto& c : cases) {
        const auto path = file(c.bytes);
        const text_input from_file = read_text(path.string(), none);
        std::istringstream in(c.bytes);
        const text_input from_stdin = read_text("-", in);
        // File and standard input must agree on the exit code and on whether a mark was skipped.
        // The text itself is compared only on success.
        for (const text_input& t : {from_file, from_stdin}) {
            EXPECT_EQ(t.code, c.code) << t.error;
            EXPECT_EQ(t.bom_skipped, c.skipped);
            if (c.code == exit_ok) {
                EXPECT_EQ(t.bytes, c.text);
            }
        }
        EXPECT_EQ(from_file.name, path.string());
        EXPECT_EQ(from_stdin.name, "standard input");
        if (c.code == exit_bad_utf8) {
            EXPECT_EQ(from_stdin.error, "is UTF-16 (it starts with a UTF-16 byte order mark): save it as UTF-8");
        }
    }
}

TEST_F(ReadText, FileErrorsCarryTheSystemsReason) {
    std::istringstream none;
    const text_input missing = read_text("no/such/file.json", none);
    EXPECT_EQ(missing.code, exit_input);
    EXPECT_TRUE(missing.error.starts_with("cannot be read: ")) << missing.error;
    // The system's own words, not ours: more than the bare prefix.
    EXPECT_GT(missing.error.size(), std::string("cannot be read: ").size() + 5) << missing.error;

    // A directory is refused with the same prefix as a missing file.
    const text_input folder = read_text(std::filesystem::temp_directory_path().string(), none);
    EXPECT_EQ(folder.code, exit_input);
    EXPECT_TRUE(folder.error.starts_with("cannot be read: ")) << folder.error;
}

}  // namespace
}  // namespace korvanel::send
