// The dispatcher end to end (Windows, run under Wine by bench/run-bench): the
// real service on a free port hands alerts to a hidden window.
//  - latency: one POST at a time; time from its 200 reply to the window
//    receiving WM_NEW_ALERT (the dispatcher polls every 20 ms);
//  - drain: 500 bodies queued at once; time until the 500th alert;
//  - idle: CPU time and working set of the process over IDLE_SECONDS
//    (argument, default 60) with the service waiting and nothing arriving.
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "log/write_log_testing.hpp"
#include "post_latency.hpp"
#include "service/http_server_object.hpp"

namespace {

using bench::AlertSink;
using bench::clock_type;
using bench::notification;
using bench::post;

double ms(clock_type::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double cpu_seconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto value = [](FILETIME f) {
        return (static_cast<unsigned long long>(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e7;
    };
    return value(kernel) + value(user);
}

double working_set_mib() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    korvanel::SetLogDirectoryForTesting(std::wstring(temp) + L"korvanel-bench-dispatch\\");

    const AlertSink sink;
    const std::vector<clock_type::time_point>& alerts = AlertSink::Alerts();

    korvanel::ServiceOptions options;
    options.port = "0";
    korvanel::CHttpServerObject service(sink.Handle(), options);
    for (int i = 0; i < 500 && service.ListeningPort() == 0; ++i) Sleep(10);
    const unsigned short port = service.ListeningPort();
    if (port == 0) {
        std::printf("dispatch: the service did not listen\n");
        return 1;
    }

    constexpr int samples = 100;
    std::vector<double> latency;
    for (int i = 0; i < samples; ++i) {
        const std::size_t before = alerts.size();
        const std::string reply = post(port, notification(i));
        const auto replied = clock_type::now();
        if (reply.rfind("HTTP/1.0 200", 0) != 0) {
            std::printf("dispatch: POST %d got: %s\n", i, reply.substr(0, 30).c_str());
            return 1;
        }
        AlertSink::PumpUntil(before + 1, std::chrono::seconds(5));
        if (alerts.size() <= before) {
            std::printf("dispatch: no alert for POST %d\n", i);
            return 1;
        }
        latency.push_back(ms(std::max(alerts.back() - replied, clock_type::duration::zero())));
        Sleep(7 * (i % 3));  // spread the POSTs over the 20 ms polling period
    }
    std::sort(latency.begin(), latency.end());
    std::printf(
        "dispatch: POST reply -> WM_NEW_ALERT over %d POSTs: p50 %.1f ms, p99 %.1f ms, "
        "max %.1f ms\n",
        samples, latency[samples / 2], latency[samples * 99 / 100], latency.back());

    constexpr int burst = 500;
    const std::size_t before = alerts.size();
    const auto start = clock_type::now();
    for (int i = 0; i < burst; ++i) service.Receiver()->push_message(notification(i) + '\0');
    AlertSink::PumpUntil(before + burst, std::chrono::seconds(60));
    const std::size_t drained = alerts.size() - before;
    const double total = ms(alerts.back() - start);
    std::printf(
        "dispatch: %zu of %d queued notifications drained in %.0f ms (%.1f ms each; "
        "500 x 20 ms = 10000 ms)\n",
        drained, burst, total, total / double(drained));

    const double cpu_before = cpu_seconds();
    const auto idle_start = clock_type::now();
    AlertSink::PumpUntil(alerts.size() + 1, std::chrono::seconds(idle_seconds));  // nothing arrives
    const double idle_wall = ms(clock_type::now() - idle_start) / 1000;
    std::printf("dispatch: idle %.0f s: CPU %.2f s (%.2f %% of one core), working set %.1f MiB\n",
                idle_wall, cpu_seconds() - cpu_before,
                100 * (cpu_seconds() - cpu_before) / idle_wall, working_set_mib());
    service.Shutdown();
    return drained == burst ? 0 : 1;
}
