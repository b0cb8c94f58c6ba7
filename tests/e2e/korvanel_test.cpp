// korvanel.exe end to end: one instance, hidden main window, autostart
// value, alerts from the network into the popup, the log, and its end.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/http/loopback_client.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/temp_log.hpp"

namespace {

using namespace std::chrono_literals;

// The machine-wide Run key where the program registers itself, and its policy key. SetUp clears
// both, so each test starts from the program's defaults.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Korvanel";

// The build gives Unix paths; Wine sees the Unix root as drive Z:.
std::wstring WindowsPath(const char* unixPath) {
    // For example, "/build/korvanel.exe" becomes "Z:\build\korvanel.exe". Each byte becomes one
    // wide character, so the mapping holds only for ASCII paths.
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}
std::wstring ExePath() { return WindowsPath(KORVANEL_EXE); }

// The program under Wine may take a while for anything.
template <class Condition>
bool WaitFor(Condition condition) {
    return test_support::eventually(condition, 15s, 20ms);
}

// Collects every top-level window whose thread belongs to pid. The callback is a lambda without
// captures, so the search state reaches it through LPARAM.
std::vector<HWND> WindowsOf(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == s->pid) s->found.push_back(window);
            // TRUE keeps the enumeration going over every window, not just up to the first match.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// WM_GETTEXT itself: GetWindowText does not ask another process's edits.
std::wstring TextOf(HWND window) {
    // Text longer than 511 characters is cut off. A hung window aborts the call, and a slow one
    // gives up after 5 seconds, leaving the zeroed buffer empty instead of blocking the test.
    wchar_t text[512] = {};
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          5000, &ignored);
    return text;
}

// The main window is recognised by its title alone: the first window of pid whose text is
// "Korvanel".
HWND MainWindowOf(DWORD pid) {
    for (HWND w : WindowsOf(pid)) {
        if (TextOf(w) == L"Korvanel") return w;
    }
    return nullptr;
}

// The "Click to enter" label: the popup's one child that is no dialog item.
bool VisibleLinkLabel(HWND popup) {
    // Walks the popup's direct children. A control with ID 0 counts as the link label only while
    // it is visible, so a hidden label reads as no link.
    for (HWND child = ::GetWindow(popup, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == 0 && ::IsWindowVisible(child)) return true;
    }
    return false;
}

// The popup is the window that owns dialog item 228, the counter the tests read as "1/1".
HWND PopupOf(DWORD pid) {
    for (HWND w : WindowsOf(pid)) {
        if (::GetDlgItem(w, 228)) return w;
    }
    return nullptr;
}

// One POST on a fresh connection; the whole reply.
std::string Post(const std::string& body) {
    // Port 8086 is the receiver's. The request carries no headers, only the body after the blank
    // line.
    return korvanel::http::testing::exchange(8086, "POST / HTTP/1.0\r\n\r\n" + body);
}

// Listening means a loopback connection to 8086 succeeds. A throwing constructor means nothing
// accepts there.
bool Listening() {
    try {
        korvanel::http::testing::loopback_client probe(8086);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A running korvanel.exe; ended through its main window at the end.
class Korvanel {
public:
    Korvanel() {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // The path is quoted so that spaces in it cannot split the command line. CreateProcessW
        // needs a writable buffer, hence command.data(). m_started records whether the process was
        // created.
        std::wstring command = L"\"" + ExePath() + L"\"";
        m_started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &si, &m_process) != 0;
    }
    // Ends the program the way a user would, by sending WM_CLOSE to its main window. The process
    // is terminated with code 99 only if it is still running after 10 seconds, so a hung program
    // never outlives its test.
    ~Korvanel() {
        if (!m_started) return;
        if (Running()) {
            if (HWND main = MainWindowOf(Pid())) ::PostMessageW(main, WM_CLOSE, 0, 0);
            if (::WaitForSingleObject(m_process.hProcess, 10000) != WAIT_OBJECT_0) {
                ::TerminateProcess(m_process.hProcess, 99);
            }
        }
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }
    Korvanel(const Korvanel&) = delete;
    Korvanel& operator=(const Korvanel&) = delete;

    bool Started() const { return m_started; }
    DWORD Pid() const { return m_process.dwProcessId; }
    bool Running() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD WaitExit(DWORD ms) const {
        // A timeout also answers STILL_ACTIVE, so a test that expects 0 fails both on a hang and
        // on an error exit.
        if (::WaitForSingleObject(m_process.hProcess, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

class KorvanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Refuses to start when port 8086 is already taken, since every check would then talk to
        // the wrong listener.
        ASSERT_FALSE(Listening()) << "something already listens on 8086";
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Korvanel");
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPolicyKey);  // the program as designed
    }
    // The policy key is removed again, so a policy test leaves no refusals behind for later tests.
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPolicyKey); }
};

TEST_F(KorvanelTest, RunsHiddenAndTurnsPostsIntoAlerts) {
    Korvanel app;
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(WaitFor(Listening));
    // The main window can be found before it hides itself, hence the separate wait for it to
    // become invisible.
    ASSERT_TRUE(WaitFor([&] { return MainWindowOf(app.Pid()) != nullptr; }));
    const HWND main = MainWindowOf(app.Pid());
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(main); })) << "main window stays hidden";
    EXPECT_EQ(PopupOf(app.Pid()), nullptr);

    // A tick count in the title makes it unique to this run, so the log search below cannot match
    // a line left by an earlier run.
    const std::string title = "E2E " + std::to_string(::GetTickCount());
    const std::string reply =
        Post(R"({"MsgType":"Notification","Title":")" + title + R"(","Info":"first"})");
    // Only the status line of the reply is checked.
    EXPECT_EQ(reply.substr(0, 15), "HTTP/1.0 200 OK");
    ASSERT_TRUE(WaitFor([&] { return PopupOf(app.Pid()) != nullptr; }));
    const HWND popup = PopupOf(app.Pid());
    // Found while it is being created; shown once initialised.
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(popup) != FALSE; }));
    // Item 228 holds position and count, 222 the title, 221 the info and 220 the caption, as the
    // checks below read them.
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 228)), L"1/1");
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 222)), std::wstring(title.begin(), title.end()));

    Post(R"({"MsgType":"Notification","Title":"second","Info":"\u4f60\u597d"})");
    // The second alert lands in the same popup and moves the counter to the newest, 2/2.
    EXPECT_TRUE(WaitFor([&] { return TextOf(::GetDlgItem(popup, 228)) == L"2/2"; }));
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 221)), L"\u4f60\u597d");

    EXPECT_EQ(TextOf(::GetDlgItem(popup, 220)), L"Message Alerts");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(popup, 222)));
    EXPECT_FALSE(VisibleLinkLabel(popup)) << "no link, no label";

    // Risen into the work area's bottom-right corner, topmost.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area's height is used as the bottom line, so the check assumes that the work area
    // starts at the screen's top. The popup must come to rest 5 to 10 pixels above that line.
    const int baseLine = work.bottom - work.top;
    RECT r{};
    EXPECT_TRUE(WaitFor([&] {  // from its template place, through the rise, to the hold
        ::GetWindowRect(popup, &r);
        return r.bottom <= baseLine - 5 && r.bottom >= baseLine - 10;
    }));
    // The popup's right edge sits 5 pixels in from the work area's width.
    EXPECT_EQ(r.left, work.right - work.left - (r.right - r.left) - 5);
    EXPECT_TRUE(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Previous, as the user's click would send it.
    ::SendMessageW(popup, WM_COMMAND, MAKEWPARAM(226, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(popup, 226)));
    // No wait is needed here: SendMessageW returns only after the popup has handled the click.
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 228)), L"1/2");

    // A link shows the label; the close button forgets everything and the
    // next alert makes a new popup.
    Post(R"({"MsgType":"Notification","Title":"linked","Link":"aHR0cDovL2V4YW1wbGUuY29tLw=="})");
    // The third alert makes the count 3/3. Its Link field is sent encoded, and the label must show
    // once the alert is displayed.
    EXPECT_TRUE(WaitFor([&] { return TextOf(::GetDlgItem(popup, 228)) == L"3/3"; }));
    EXPECT_TRUE(WaitFor([&] { return VisibleLinkLabel(popup); }));
    ::SendMessageW(popup, WM_COMMAND, MAKEWPARAM(225, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(popup, 225)));
    // Button 225 destroys the popup. The next alert must build a new popup counting from 1/1, so
    // none of the three earlier alerts survives.
    EXPECT_TRUE(WaitFor([&] { return !::IsWindow(popup); }));
    Post(R"({"MsgType":"Notification","Title":"after close"})");
    ASSERT_TRUE(WaitFor([&] { return PopupOf(app.Pid()) != nullptr; }));
    const HWND second = PopupOf(app.Pid());
    EXPECT_TRUE(WaitFor([&] { return TextOf(::GetDlgItem(second, 228)) == L"1/1"; }));

    // The day's log has the service's start and the message.
    const std::string all = korvanel::testing::ReadTodaysLog(L"C:\\Client_log\\");
    // The log is read from C:\Client_log\, and its lines end in CR LF.
    EXPECT_NE(all.find("DEBUG <>-CHttpServerObject\r\n"), std::string::npos);
    EXPECT_NE(all.find("Http Msg is {\"MsgType\":\"Notification\",\"Title\":\"" + title), std::string::npos);
    // The click on Previous is logged together with the counter it moved to.
    EXPECT_NE(all.find("OnBnClickedButtonPre====1/2========"), std::string::npos);
    EXPECT_NE(all.find("Http Msg is {\"MsgType\":\"Notification\",\"Title\":\"after close\"}"),
              std::string::npos);

    // Closing the main window ends the program.
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    // Exit code 0 within 15 seconds: closing the hidden main window ends the whole program.
    EXPECT_EQ(app.WaitExit(15000), 0u);
}

// The sender's tool, as an administrator would use it on the workstation.
TEST_F(KorvanelTest, KorvanelSendDeliversAnAlert) {
    Korvanel app;
    ASSERT_TRUE(WaitFor(Listening));
    // The escaped quotes in the title must reach the popup as Disk "C:" full. This checks the
    // tool's command-line parsing and the JSON it writes, together with the receiver.
    std::wstring command = L"\"" + WindowsPath(KORVANEL_SEND_EXE) +
                           L"\" --title \"Disk \\\"C:\\\" full\" --info \"\u670d\u52a1\u5668 22:00\" "
                           L"--link https://example.com/t?id=42";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &si, &pi));
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    // The code starts at 99, so a failed query can never read as success.
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);

    ASSERT_TRUE(WaitFor([&] { return PopupOf(app.Pid()) != nullptr; }));
    const HWND popup = PopupOf(app.Pid());
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(popup) != FALSE; }));
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 222)), L"Disk \"C:\" full");
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 221)), L"\u670d\u52a1\u5668 22:00");
}

// The administrator's policy: other addresses get 403, requests without the
// token 401, nothing of theirs is shown; the log says who was refused.
TEST_F(KorvanelTest, SenderPolicyRefusesOthersAndAsksForTheToken) {
    // One usable address and one bad entry. sizeof counts the literal's own final zero, which
    // supplies the list's closing zero.
    const wchar_t senders[] = L"127.0.0.2\0not-an-address\0";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kPolicyKey, L"AllowedSenders", REG_MULTI_SZ, senders,
                                sizeof senders),
              ERROR_SUCCESS);
    const wchar_t token[] = L"e2e-T0ken";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kPolicyKey, L"SenderToken", REG_SZ, token, sizeof token),
              ERROR_SUCCESS);
    // Only log text written after this point is searched, so lines from earlier runs cannot
    // satisfy the checks.
    const std::size_t logBefore = korvanel::testing::ReadTodaysLog(L"C:\\Client_log\\").size();

    Korvanel app;
    ASSERT_TRUE(WaitFor(Listening));
    const std::string notification = R"({"MsgType":"Notification","Title":"policy"})";
    using korvanel::http::testing::exchange;
    EXPECT_EQ(exchange(8086, "POST / HTTP/1.0\r\n\r\n" + notification, "127.0.0.1"),
              "HTTP/1.0 403 Forbidden\r\nContent-Length: 85\r\nContent-Type: text/html\r\n\r\n"
              "<html><head><title>Forbidden</title></head><body><h1>403 Forbidden</h1></body></html>");
    EXPECT_EQ(exchange(8086, "POST / HTTP/1.0\r\n\r\n" + notification, "127.0.0.2"),
              "HTTP/1.0 401 Unauthorized\r\nContent-Length: 91\r\nContent-Type: text/html\r\n\r\n"
              "<html><head><title>Unauthorized</title></head><body><h1>401 Unauthorized</h1></body></html>");
    EXPECT_EQ(exchange(8086, "POST / HTTP/1.0\r\nAuthorization: Bearer e2e-T0kenX\r\n\r\n" + notification,
                       "127.0.0.2")
                  .substr(0, 25),
              "HTTP/1.0 401 Unauthorized");
    // A refused body, had it been queued, would have been shown within a few 20 ms dispatcher
    // passes; 300 ms covers many.
    std::this_thread::sleep_for(300ms);  // many dispatcher passes
    EXPECT_EQ(PopupOf(app.Pid()), nullptr) << "a refused request was shown";

    // The scheme word "bearer" is accepted in lower case. An accepted request gets the body "Y" in
    // quotes.
    EXPECT_EQ(exchange(8086,
                       "POST / HTTP/1.0\r\nAuthorization: bearer e2e-T0ken\r\n\r\n"
                       R"({"MsgType":"Notification","Title":"allowed"})",
                       "127.0.0.2"),
              "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Type: text/html\r\n\r\n\"Y\"");
    ASSERT_TRUE(WaitFor([&] { return PopupOf(app.Pid()) != nullptr; }));
    const HWND popup = PopupOf(app.Pid());
    EXPECT_TRUE(WaitFor([&] { return TextOf(::GetDlgItem(popup, 222)) == L"allowed"; }));
    EXPECT_EQ(TextOf(::GetDlgItem(popup, 228)), L"1/1");

    const std::string log = korvanel::testing::ReadTodaysLog(L"C:\\Client_log\\").substr(logBefore);
    const auto has = [&](const std::string& text) { return log.find(text) != std::string::npos; };
    EXPECT_TRUE(has("Sender policy: AllowedSenders entry \"not-an-address\" is not an IPv4 address or CIDR "
                    "block; ignored\r\n"))
        << log;
    EXPECT_TRUE(has("Sender policy: requests must carry the SenderToken\r\n"));
    EXPECT_TRUE(has("HTTP receiver, sender 127.0.0.1: refused (403): address not in the policy's "
                    "AllowedSenders\r\n"));
    EXPECT_TRUE(has("HTTP receiver, sender 127.0.0.2: refused (401): no valid bearer token"));
    // The token must appear nowhere in the new log text, not even in the refusal lines.
    EXPECT_FALSE(has("e2e-T0ken")) << "the token must never reach the log";
    EXPECT_FALSE(has("\"Title\":\"policy\"")) << "a refused body reached the dispatcher";
    EXPECT_TRUE(has("Http Msg is {\"MsgType\":\"Notification\",\"Title\":\"allowed\"}"));
}

// A second start while the first instance runs exits with 0, opens no window and leaves the first
// instance running.
TEST_F(KorvanelTest, OneInstancePerMachine) {
    Korvanel first;
    ASSERT_TRUE(WaitFor(Listening));
    Korvanel second;
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitExit(10000), 0u);
    EXPECT_TRUE(WindowsOf(second.Pid()).empty());
    EXPECT_TRUE(first.Running());
}

TEST_F(KorvanelTest, RegistersAutostartOnlyWhenAbsent) {
    {
        Korvanel app;
        ASSERT_TRUE(WaitFor(Listening));
        DWORD type = 0;
        wchar_t data[MAX_PATH * 2] = {};
        DWORD size = sizeof data;
        ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Korvanel",
                                 RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
        // The stored path is compared ignoring letter case.
        EXPECT_EQ(_wcsicmp(data, ExePath().c_str()), 0) << data;
    }
    // Waits for the first instance, ended by its destructor, to stop listening. Otherwise the
    // second start would exit as a duplicate.
    ASSERT_TRUE(WaitFor([] { return !Listening(); }));

    const wchar_t other[] = L"C:\\elsewhere\\korvanel.exe";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Korvanel", REG_SZ, other, sizeof other),
              ERROR_SUCCESS);
    {
        Korvanel app;
        ASSERT_TRUE(WaitFor(Listening));
        DWORD type = 0;
        wchar_t data[MAX_PATH * 2] = {};
        DWORD size = sizeof data;
        ::RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Korvanel", RRF_RT_ANY, &type, data, &size);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // The second run leaves the present REG_SZ value untouched, both its type and its path.
        EXPECT_STREQ(data, other);
    }
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Korvanel");
}

}  // namespace
