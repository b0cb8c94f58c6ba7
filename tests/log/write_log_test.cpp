/*
 * Drives the real log writer against a log directory of each test's own and reads the file back as
 * raw bytes. WriteLog formats its arguments, while WriteLogText writes its text as it stands. The
 * tests cover creating the directory, the line shape, lines from concurrent threads, the per-day
 * size cap set by ScopedLogCapForTesting, an unwritable directory and the default directory. The
 * cap holds only while its scope object lives, and later writes see the product's cap again.
 */
#include "log/write_log.hpp"

#include <windows.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "log/write_log_testing.hpp"
#include "tests/support/temp_log.hpp"

namespace korvanel {
namespace {

// A fresh log directory of this test's own; the file is read back raw.
class WriteLogTest : public ::testing::Test {
protected:
    std::string Contents() const { return m_log.Contents(); }
    testing::TempLog m_log;
};

TEST_F(WriteLogTest, CreatesTheDirectoryAndWritesOneLinePerCall) {
    // The directory must not exist before the first write, so the test proves WriteLog creates it.
    ASSERT_EQ(GetFileAttributesW(m_log.Directory().c_str()), INVALID_FILE_ATTRIBUTES);
    WriteLog(L"CHttpServerObject");
    WriteLog(L"OnBnClickedButtonPre====%d/%d========", 2, 3);
    const std::string all = Contents();
    const std::string tid = std::to_string(GetCurrentThreadId());
    // Timestamps are matched by shape only; the thread id must be the calling thread's.
    const std::regex expected(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} \\[" + tid + "\\] DEBUG <>-CHttpServerObject\r\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} \\[" + tid +
        "\\] DEBUG <>-OnBnClickedButtonPre====2/3========\r\n");
    EXPECT_TRUE(std::regex_match(all, expected)) << all;
}

TEST_F(WriteLogTest, TextIsWrittenAsItStands) {
    WriteLogText(L"Http Msg is {\"t\":\"%d %s %n\"} \u4f60\u597d caf\u00e9\nnext");
    const std::string all = Contents();
    // Everything up to and including "<>-" is skipped, so only the message bytes are compared.
    const auto body = all.substr(all.find("<>-") + 3);
    EXPECT_EQ(body, "Http Msg is {\"t\":\"%d %s %n\"} ?? caf\xe9\r\nnext\r\n");
}

TEST_F(WriteLogTest, ConcurrentLinesNeverInterleave) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            // Each writer has its own letter and filler length (100, 150, 200, 250). A line split
            // or mixed with another writer's therefore fails the regex or the filler comparison.
            const std::wstring filler(100 + t * 50, static_cast<wchar_t>(L'a' + t));
            for (int i = 0; i < kLines; ++i) WriteLog(L"writer %d line %d %ls", t, i, filler.c_str());
        });
    }
    for (auto& w : writers) w.join();

    const std::string all = Contents();
    const std::regex line(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} \\[\\d+\\] DEBUG <>-writer (\\d) line (\\d+) "
        "([a-d]+)");
    std::vector<int> next(kThreads, 0);
    std::size_t from = 0;
    int total = 0;
    while (from < all.size()) {
        // A missing terminator means the last line was cut short.
        const std::size_t end = all.find("\r\n", from);
        ASSERT_NE(end, std::string::npos);
        const std::string text = all.substr(from, end - from);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        const int t = std::stoi(m[1]);
        // next[t] is the index each writer's next line must carry, so a lost, doubled or reordered
        // line fails here.
        EXPECT_EQ(std::stoi(m[2]), next[t]++);  // each writer's lines in its order
        EXPECT_EQ(m[3].str(), std::string(100 + t * 50, static_cast<char>('a' + t)));
        ++total;
        from = end + 2;
    }
    // 4 writers of 200 lines each give 800 lines, with nothing lost.
    EXPECT_EQ(total, kThreads * kLines);
}

// Mend: a flood of remote messages used to grow the day's log without end.
TEST_F(WriteLogTest, StopsAtTheDaysCapWithOneLineSayingSo) {
    const std::string capLine = "The log reached its limit of 1000 bytes; nothing more is written to it today";
    {
        // The 1000-byte cap holds only inside this block. 40 lines of roughly 48 bytes each run
        // well past it.
        ScopedLogCapForTesting cap(1000);
        for (int i = 0; i < 40; ++i) WriteLog(L"line %d", i);
    }
    const std::string full = Contents();
    const auto lines = m_log.Lines();
    ASSERT_GE(lines.size(), 3u);
    // Lines() is compared here as message text without the prefix, so the last entry must be the
    // cap notice alone.
    ASSERT_EQ(lines.back(), capLine);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "line " + std::to_string(i));
    // Whole lines up to the cap, stopping only when the next would pass it;
    // then the one line that says so.
    const std::size_t capStart = full.rfind("\r\n", full.size() - 3) + 2;
    const std::size_t lastStart = full.rfind("\r\n", capStart - 3) + 2;
    EXPECT_LE(capStart, 1000u);
    // capStart - lastStart is the last normal line's length. A next line one byte longer, as when
    // its number gains a digit, must have run past byte 1000, or writing stopped early.
    EXPECT_GT(capStart + (capStart - lastStart) + 1, 1000u) << "stopped before it had to";

    // Restarted on the same day with the same cap: not a byte more.
    {
        ScopedLogCapForTesting again(1000);
        WriteLog(L"after a restart");
        WriteLogText(L"and another");
    }
    // The file already at its cap on the same day takes no more lines and no second cap notice.
    EXPECT_EQ(Contents(), full);

    // Under the product's cap again, the file grows again.
    WriteLog(L"below the product's cap again");
    EXPECT_EQ(m_log.Lines().back(), "below the product's cap again");
}

TEST_F(WriteLogTest, UnwritableDirectoryIsSilent) {
    // The parent of this directory does not exist. The write must return quietly and leave the
    // parent uncreated.
    SetLogDirectoryForTesting(L"C:\\korvanel-missing-parent\\child\\");
    WriteLog(L"lost %d", 1);
    EXPECT_EQ(GetFileAttributesW(L"C:\\korvanel-missing-parent"), INVALID_FILE_ATTRIBUTES);
}

TEST(WriteLog, FixedDirectoryByDefault) {
    // A plain TEST without the fixture's TempLog sees the default directory, which ends with a
    // backslash.
    EXPECT_EQ(LogDirectory(), L"C:\\Client_log\\");
}

}  // namespace
}  // namespace korvanel
