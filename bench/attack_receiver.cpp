// The receiver as the attack benchmark meets it: the product's limits on a
// free port, drained by a loop that pops one body every POP_MS like the
// dispatcher. It writes "PORT PID" to PORT_FILE once it listens, and for
// every popped body whose text holds "quiet-N" a line "N NANOSECONDS" (the
// machine's monotonic clock, which the attack client reads too) to
// POPPED_FILE. Runs until it is killed.
//
// It uses only what the receiver has always offered (the constructor with
// limits, run, pop_message, port), so the same file builds against the
// receiver of an older commit for a before/after comparison.
//
// Usage: korvanel_attack_receiver PORT_FILE POP_MS POPPED_FILE
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "http/server.hpp"

namespace {

long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PORT_FILE POP_MS POPPED_FILE\n", argv[0]);
        return 2;
    }
    const int pop_ms = std::atoi(argv[2]);
    FILE* popped = std::fopen(argv[3], "w");
    if (popped == nullptr) return 1;

    korvanel::http::ph_http_server server("0");
    {
        const std::string tmp = std::string(argv[1]) + ".tmp";
        std::ofstream(tmp) << server.port() << " " << getpid() << "\n";
        std::rename(tmp.c_str(), argv[1]);
    }
    std::thread dispatcher([&] {
        const std::string marker = "quiet-";
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pop_ms > 0 ? pop_ms : 1));
            const std::string body = server.pop_message();
            const auto at = body.find(marker);
            if (at == std::string::npos) continue;
            std::fprintf(popped, "%ld %lld\n", std::strtol(body.c_str() + at + marker.size(), nullptr, 10),
                         monotonic_ns());
            std::fflush(popped);
        }
    });
    dispatcher.detach();
    server.run();
    return 0;
}
