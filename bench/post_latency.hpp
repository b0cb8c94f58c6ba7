// Time from a POST's 200 reply to WM_NEW_ALERT at a window, shared by the
// latency benchmarks (Windows, run under Wine by bench/run-bench).
//
// Each sample is one notification after a quiet spell: the next POST goes
// out 25-45 ms after the previous alert arrived, more than the dispatcher's
// 20 ms gap between dispatches, so the figure is the wake-up and hand-off
// cost and never the pacing of a burst.
#pragma once

#include <windows.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "service/alert_record.hpp"
#include "service/new_alert_message.hpp"

namespace bench {

using clock_type = std::chrono::steady_clock;

// A message-only window that stamps every WM_NEW_ALERT it receives.
class AlertSink {
public:
    AlertSink() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &AlertSink::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KorvanelBenchAlertSink";
        RegisterClassW(&wc);
        m_window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
    }
    ~AlertSink() { DestroyWindow(m_window); }
    AlertSink(const AlertSink&) = delete;
    AlertSink& operator=(const AlertSink&) = delete;

    HWND Handle() const { return m_window; }
    static std::vector<clock_type::time_point>& Alerts() {
        static std::vector<clock_type::time_point> alerts;
        return alerts;
    }

    // Delivers messages until `count` alerts have arrived or `limit` passed.
    static void PumpUntil(std::size_t count, std::chrono::milliseconds limit) {
        const auto end = clock_type::now() + limit;
        MSG msg;
        while (Alerts().size() < count && clock_type::now() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == korvanel::WM_NEW_ALERT) {
            Alerts().push_back(clock_type::now());
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }

    HWND m_window = nullptr;
};

inline std::string notification(int n) {
    return "{\"MsgType\":\"Notification\",\"Title\":\"bench\",\"Info\":\"alert " +
           std::to_string(n) + "\",\"Link\":\"aHR0cDovL2V4YW1wbGUuY29tLw==\"}";
}

// One POST; returns the whole reply.
inline std::string post(unsigned short port, const std::string& json) {
    using boost::asio::ip::tcp;
    boost::asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    boost::asio::write(s, boost::asio::buffer("POST / HTTP/1.0\r\n\r\n" + json));
    std::string reply;
    boost::system::error_code ec;
    boost::asio::read(s, boost::asio::dynamic_buffer(reply), ec);
    return reply;
}

// `samples` POSTs, one at a time, to a receiver on `port` whose alerts reach
// AlertSink; prints "latency NAME: ..." and returns false on a failure.
inline bool measure(const char* name, unsigned short port, int samples) {
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        Sleep(25 + (i * 7) % 21);  // quiet spell
        const std::size_t before = AlertSink::Alerts().size();
        const std::string reply = post(port, notification(i));
        const auto replied = clock_type::now();
        if (reply.rfind("HTTP/1.0 200", 0) != 0) {
            std::printf("latency %s: POST %d got: %s\n", name, i, reply.substr(0, 30).c_str());
            return false;
        }
        AlertSink::PumpUntil(before + 1, std::chrono::seconds(5));
        if (AlertSink::Alerts().size() <= before) {
            std::printf("latency %s: no alert for POST %d\n", name, i);
            return false;
        }
        // The alert may beat the reply's last byte to us: count that as 0.
        const auto took = std::max(AlertSink::Alerts().back() - replied, clock_type::duration::zero());
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](int percent) { return ms[std::min<std::size_t>(ms.size() - 1, ms.size() * percent / 100)]; };
    std::printf("latency %s: POST reply -> WM_NEW_ALERT over %d quiet POSTs: p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms\n",
                name, samples, at(50), at(99), ms.back());
    return true;
}

}  // namespace bench
