// The floor under the dispatcher's latency: the bare receiver, its queued
// hook setting an event, and a thread that wakes on it, pops and sends
// WM_NEW_ALERT with a fixed record (no JSON, no log, no debugger line).
// What is left over in the service's figure is the dispatch pass itself.
// Usage: korvanel_bench_handoff [SAMPLES]   (default 200)
#include <atomic>
#include <cstdlib>
#include <thread>

#include "bench/post_latency.hpp"
#include "http/server.hpp"

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 200;
    bench::AlertSink sink;

    const HANDLE queued = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    korvanel::http::ph_http_server receiver("0");
    receiver.on_queued([queued] { SetEvent(queued); });
    std::thread loop([&] { receiver.run(); });

    std::atomic<bool> stop{false};
    std::thread handoff([&] {
        korvanel::AlertRecord record;
        record.Title = L"bench";
        while (WaitForSingleObject(queued, INFINITE) == WAIT_OBJECT_0 && !stop) {
            while (!receiver.pop_message().empty()) {
                SendMessageW(sink.Handle(), korvanel::WM_NEW_ALERT, 0,
                             reinterpret_cast<LPARAM>(&record));
            }
        }
    });

    const bool ok = bench::measure("handoff", receiver.port(), samples);
    stop = true;
    SetEvent(queued);
    handoff.join();
    receiver.stop();
    loop.join();
    CloseHandle(queued);
    return ok ? 0 : 1;
}
