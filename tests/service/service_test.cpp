/*
 * Tests of CHttpServerObject, each built on a hidden AlertWindow and, in most tests, a TempLog
 * that captures the log lines. A port of "0" lets the system pick a free port, which ListeningPort
 * reports; with no options the port is 8086. Each test checks some mix of the HTTP status line
 * from Post, the alerts that reach the window, and the exact log lines. PortHolder occupies a port
 * so the service has to retry listening on it. The last test runs service_exit_probe.exe and reads
 * exit code 3 as workers still running when static teardown began.
 */
#include <winsock2.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "log/write_log_testing.hpp"
#include "service/http_server_object.hpp"
#include "service_fixture.hpp"

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using testing::AlertWindow;
using testing::Post;
using testing::TempLog;

const std::string kNotification = R"({"MsgType":"Notification","Title":"t"})";

// Holds a TCP port on all IPv4 interfaces, the way another program would.
class PortHolder {
public:
    // The zero-filled address means INADDR_ANY and port 0, so bind takes a port the system chooses
    // and getsockname reads it back, converted from network order by ntohs.
    PortHolder() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        bind(m_socket, reinterpret_cast<sockaddr*>(&any), sizeof any);
        listen(m_socket, 1);
        int length = sizeof any;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&any), &length);
        m_port = ntohs(any.sin_port);
    }
    // Pairs the WSAStartup of the constructor; Release runs first so the socket is closed before
    // Winsock is released.
    ~PortHolder() {
        Release();
        WSACleanup();
    }
    // Safe to call twice, since the socket is set to INVALID_SOCKET after closing; m_port is kept
    // so the test can still compare against it.
    void Release() {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    unsigned short Port() const { return m_port; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    unsigned short m_port = 0;
};

TEST(Service, StartsLoggingThenListening) {
    TempLog log;
    AlertWindow window;
    ServiceOptions options;
    options.port = "0";
    CHttpServerObject service(window.Handle(), options);
    EXPECT_NE(service.ListeningPort(), 0);
    // Only the constructor's line: a successful first listen adds nothing to the log.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CHttpServerObject"});
    // The first 15 characters are the status line, so any reply body is ignored.
    ASSERT_EQ(Post(service.ListeningPort(), kNotification).substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_TRUE(window.WaitForAlerts(1));
}

TEST(Service, ListensOnTheNotifiersPortByDefault) {
    TempLog log;
    AlertWindow window;
    CHttpServerObject service(window.Handle());
    EXPECT_EQ(service.ListeningPort(), 8086);
}

// Mend: a port that can't be had used to throw out of the constructor and
// take the whole program down.
TEST(Service, KeepsTryingForABusyPortAndSaysSoOnce) {
    TempLog log;
    AlertWindow window;
    PortHolder holder;
    ServiceOptions options;
    options.port = std::to_string(holder.Port());
    // With a 100 ms retry, the 450 ms pump below covers about four failed attempts.
    options.listenRetryMs = 100;
    CHttpServerObject service(window.Handle(), options);
    EXPECT_EQ(service.ListeningPort(), 0);
    window.Pump(450ms);  // several attempts

    holder.Release();
    // Waits up to 100 × 20 ms = 2 s for a retry to pick the port up.
    for (int i = 0; i < 100 && service.ListeningPort() == 0; ++i) window.Pump(20ms);
    ASSERT_EQ(service.ListeningPort(), holder.Port());
    ASSERT_EQ(Post(service.ListeningPort(), kNotification).substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_TRUE(window.WaitForAlerts(1));

    const auto lines = log.Lines();
    // Four lines although the listen failed several times: constructor, one failure line, the
    // success line, then the received body.
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "CHttpServerObject");
    // rfind at position 0 is a prefix test, since the text after ": " is the system's error
    // message.
    EXPECT_EQ(lines[1].rfind("HTTP receiver could not listen on port " + options.port + ": ", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2], "HTTP receiver now listening on port " + options.port);
    EXPECT_EQ(lines[3], "Http Msg is " + kNotification);
}

// Mend: an exception out of the event loop used to end the receiver thread.
TEST(Service, EventLoopFailureIsLoggedAndTheLoopRunsAgain) {
    TempLog log;
    AlertWindow window;
    ServiceOptions options;
    options.port = "0";
    options.loopRestartMs = 50;
    CHttpServerObject service(window.Handle(), options);
    // The throw happens inside the receiver's event loop; the 200 ms pump leaves time for a
    // restart after the 50 ms delay.
    service.Receiver()->post([] { throw std::runtime_error("injected failure"); });
    window.Pump(200ms);

    ASSERT_EQ(Post(service.ListeningPort(), kNotification).substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_TRUE(window.WaitForAlerts(1));
    // Find returns the line's index, or -1 when no line contains the text.
    EXPECT_GE(log.Find("HTTP receiver event loop failed: injected failure"), 0);
}

// The administrator's policy reaches the receiver, and what it refuses
// reaches the log, once per address.
TEST(Service, SenderPolicyRefusalsAreLogged) {
    TempLog log;
    AlertWindow window;
    ServiceOptions options;
    options.port = "0";
    options.policy = http::make_sender_policy(std::vector<std::string>{"192.0.2.0/24"}, "").policy;
    CHttpServerObject service(window.Handle(), options);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Post(service.ListeningPort(), kNotification).substr(0, 22), "HTTP/1.0 403 Forbidden");
    }
    window.Pump(100ms);
    EXPECT_TRUE(window.Alerts().empty());
    const auto lines = log.Lines();
    // Two lines after three refused requests: the constructor's and a single refusal for the one
    // sender address.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1],
              "HTTP receiver, sender 127.0.0.1: refused (403): address not in the policy's AllowedSenders");
}

// An unwritable log must not cost a single alert.
TEST(Service, UnwritableLogLeavesAlertsFlowing) {
    // No TempLog here: the log points at a directory whose parent does not exist.
    SetLogDirectoryForTesting(L"C:\\korvanel-no-such-parent\\nested\\");
    AlertWindow window;
    ServiceOptions options;
    options.port = "0";
    CHttpServerObject service(window.Handle(), options);
    ASSERT_EQ(Post(service.ListeningPort(), kNotification).substr(0, 15), "HTTP/1.0 200 OK");
    ASSERT_TRUE(window.WaitForAlerts(1));
    EXPECT_EQ(window.Alerts()[0].record.Title, L"t");
    // The service did not create the missing parent while trying to write its log.
    EXPECT_EQ(GetFileAttributesW(L"C:\\korvanel-no-such-parent"), INVALID_FILE_ATTRIBUTES);
    // The same reset that TempLog's destructor performs, so later tests are unaffected.
    SetLogDirectoryForTesting(L"");
}

// Mend: the worker threads are stopped before the process's static objects
// are destroyed. The probe checks from an exit hook that runs after ours.
TEST(Service, ProcessEndStopsTheWorkersBeforeStaticTeardown) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring probe(self);
    // The probe is expected beside this test executable; the +1 keeps the separator.
    probe = probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"service_exit_probe.exe";
    // Three runs, because the outcome depends on where the workers are when the probe exits.
    for (int run = 0; run < 3; ++run) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring command = L"\"" + probe + L"\"";
        ASSERT_TRUE(CreateProcessW(probe.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &si, &pi));
        // A probe that hangs for 20 s fails here instead of blocking the suite.
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        // 99 is neither 0 nor 3, so an unwritten code cannot pass as either.
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(code, 0u) << "run " << run << " (3: workers still running at teardown)";
    }
}

}  // namespace
}  // namespace korvanel
