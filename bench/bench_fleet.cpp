// korvanel-send against a simulated fleet: HOSTS receivers on distinct
// loopback addresses, 1 % refusing connections and 1 % never answering.
// Prints the wall time of the whole send, what exceeds one time-out, the
// sender's peak resident memory and CPU time, and checks every host's
// outcome against its role.
//
// Usage: korvanel_bench_fleet SEND_EXE [HOSTS [PORT [TIMEOUT_SECONDS]]]
//   defaults 10000 hosts, port 8086 (0: any free port), 2 s. Port 8086 is
//   meant for a private network namespace: unshare -n (bench/run-bench).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/fleet_simulator.hpp"

// Passed to posix_spawn so the sender inherits this process's environment.
extern char** environ;

namespace {

using korvanel::bench::fleet_simulator;
using korvanel::bench::simulated_host;

// The simulator holds one listening socket for each host that does not refuse, 9,900 for 10,000
// hosts, plus open connections, so the soft limit on descriptors is lifted to the hard one; a
// failure is ignored.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A file that cannot be read yields an empty string, after which every host counts as having no
// outcome.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "outcome" of a --results line, read without a JSON library: the tool
// writes it as "outcome":"word".
std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const auto at = line.find(key);
    if (at == std::string::npos) return {};
    auto start = at + key.size();
    if (line[start] == '"') ++start;
    const auto end = line.find_first_of("\",}", start);
    return line.substr(start, end - start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: korvanel_bench_fleet SEND_EXE [HOSTS [PORT [TIMEOUT_SECONDS]]]\n";
        return 2;
    }
    const std::string send = argv[1];
    const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 10'000;
    // Port 0 leaves the choice to the simulator, which then draws a port free on every address.
    const auto port = static_cast<unsigned short>(argc > 3 ? std::stoul(argv[3]) : 8086);
    // Kept as text because it is handed to the sender as is, and parsed with stod only for the
    // printed excess.
    const std::string timeout = argc > 4 ? argv[4] : "2";
    raise_descriptor_limit();

    fleet_simulator fleet(korvanel::bench::standard_fleet(count), port);
    // The simulator has bound its listeners in its constructor; run serves them on this thread
    // until stop.
    std::thread loop([&] { fleet.run(); });

    namespace fs = std::filesystem;
    // One directory per process id, so two runs do not share files; it is removed at the end.
    const fs::path work = fs::temp_directory_path() / ("korvanel-fleet-" + std::to_string(getpid()));
    fs::create_directories(work);
    {
        // Closed at the end of the block, so the list is complete on disk before the sender
        // starts.
        std::ofstream list(work / "hosts.txt");
        list << "# simulated fleet\n";
        for (const auto& host : fleet.hosts()) list << host.address.to_string() << '\n';
    }

    std::vector<std::string> args = {send,
                                     "--hosts", (work / "hosts.txt").string(),
                                     "--port", std::to_string(fleet.port()),
                                     "--timeout", timeout,
                                     "--results", (work / "results.jsonl").string(),
                                     "--title", "File server",
                                     "--info", "The file server restarts at 22:00."};
    // These pointers point into args, which must outlive posix_spawn.
    std::vector<char*> argv_child;
    for (auto& arg : args) argv_child.push_back(arg.data());
    argv_child.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The sender's stdout and stderr go to files; stderr carries the summary printed at the end.
    posix_spawn_file_actions_addopen(&actions, 1, (work / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (work / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, send.c_str(), &actions, nullptr, argv_child.data(), environ) != 0) {
        std::cerr << "cannot start " << send << '\n';
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // Blocks until the sender exits and collects its rusage: CPU time and peak RSS, which Linux
    // gives in KiB, hence the division by 1024.
    wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Stopped only after the sender exits, so silent hosts keep their connections until the sender
    // closes them.
    fleet.stop();
    loop.join();

    std::map<std::string, std::string> outcome_of;  // address -> outcome
    std::istringstream results(slurp(work / "results.jsonl"));
    // Keyed by address; a host missing from the results gets an empty outcome from operator[]
    // below and is printed as "(none)".
    for (std::string line; std::getline(results, line);) outcome_of[field(line, "host")] = field(line, "outcome");
    std::size_t mismatches = 0;
    std::map<std::string, std::size_t> counts;
    for (const auto& host : fleet.hosts()) {
        // Refusing hosts have no listener, silent ones never reply, and every other host answers
        // 200.
        const std::string expected = host.answer == simulated_host::refuses ? "refused"
                                     : host.answer == simulated_host::silent ? "timed_out"
                                                                             : "delivered";
        const std::string got = outcome_of[host.address.to_string()];
        ++counts[got];
        if (got != expected) ++mismatches;
    }

    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    std::printf("hosts %zu, port %u, timeout %s s, exit code %d\n", count, fleet.port(), timeout.c_str(),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("outcomes:");
    for (const auto& [name, n] : counts) std::printf(" %s %zu", name.empty() ? "(none)" : name.c_str(), n);
    std::printf("; %zu not as the simulator played them\n", mismatches);
    std::printf("requests the fleet took whole: %zu\n", fleet.requests());
    std::printf("wall time %.2f s (%.2f s beyond one time-out), sender CPU %.2f s, sender peak RSS %.1f MiB\n",
                seconds, seconds - std::stod(timeout), cpu, usage.ru_maxrss / 1024.0);
    std::printf("sender's summary: %s", slurp(work / "err.txt").c_str());
    fs::remove_all(work);
    // Only mismatched outcomes fail the run; the sender's own exit code is printed but not
    // checked.
    return mismatches == 0 ? 0 : 1;
}
