// POST reply -> WM_NEW_ALERT through the real service (CHttpServerObject on a
// free port, its dispatcher handing alerts to a hidden window).
// Usage: korvanel_bench_latency [SAMPLES]   (default 200)
#include <cstdlib>
#include <string>

#include "log/write_log_testing.hpp"
#include "bench/post_latency.hpp"
#include "service/http_server_object.hpp"

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 200;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    korvanel::SetLogDirectoryForTesting(std::wstring(temp) + L"korvanel-bench-latency\\");

    bench::AlertSink sink;
    korvanel::ServiceOptions options;
    options.port = "0";
    korvanel::CHttpServerObject service(sink.Handle(), options);
    for (int i = 0; i < 500 && service.ListeningPort() == 0; ++i) Sleep(10);
    if (service.ListeningPort() == 0) {
        std::printf("latency service: the service did not listen\n");
        return 1;
    }
    const bool ok = bench::measure("service", service.ListeningPort(), samples);
    service.Shutdown();
    return ok ? 0 : 1;
}
