// The receiver under attack: how a normal sender fares while others flood
// it. Starts a receiver process (korvanel_attack_receiver, built from any
// commit) for each scenario with a 1,024-descriptor limit, attacks it over
// loopback from several source addresses (127.0.0.2, 127.0.0.3, ... play
// other machines), measures, kills it, and prints one RESULT line per
// scenario for bench/run-bench to tabulate:
//
//   baseline    the normal sender alone
//   arrays-N    N senders loop never-closing 1 MiB JSON arrays
//   trickle     1,100 connections trickle one byte every 5 s
//   flood       one address floods valid POSTs; the quiet sender's dispatch delay
//   parked      800 connections park a body just under 1 MiB; receiver memory
//   onemeg      one valid 1 MiB document sent in 1 KiB writes
//
// Usage: korvanel_bench_attack RECEIVER LABEL [SCENARIO...]
//   ATTACK_SECONDS  length of each measured run (default 10)
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double ms_since(long long start_ns) { return (now_ns() - start_ns) / 1e6; }

int seconds_setting() {
    const char* s = std::getenv("ATTACK_SECONDS");
    const int v = s ? std::atoi(s) : 10;
    return v > 0 ? v : 10;
}

std::string source(int n) { return "127.0.0." + std::to_string(n); }

// --- the receiver process --------------------------------------------------

class receiver_process {
public:
    receiver_process(const std::string& exe, const std::string& dir) : dir_(dir) {
        const std::string port_file = dir + "/port";
        popped_file_ = dir + "/popped";
        std::remove(port_file.c_str());
        pid_ = fork();
        if (pid_ == 0) {
            const rlimit descriptors{1024, 1024};
            setrlimit(RLIMIT_NOFILE, &descriptors);
            execl(exe.c_str(), exe.c_str(), port_file.c_str(), "20", popped_file_.c_str(), nullptr);
            std::perror("exec receiver");
            _exit(127);
        }
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::this_thread::sleep_for(50ms);
            std::ifstream in(port_file);
            in >> port_;
        }
        if (port_ == 0) {
            std::fprintf(stderr, "attack: the receiver did not start\n");
            std::exit(1);
        }
    }
    ~receiver_process() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    receiver_process(const receiver_process&) = delete;
    receiver_process& operator=(const receiver_process&) = delete;

    unsigned short port() const { return port_; }
    bool alive() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    long rss_kib() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }

    // Quiet message number -> when the receiver's dispatcher popped it.
    std::map<long, long long> popped() const {
        std::map<long, long long> out;
        std::ifstream in(popped_file_);
        long n = 0;
        long long at = 0;
        while (in >> n >> at) out[n] = at;
        return out;
    }

private:
    std::string dir_;
    std::string popped_file_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

// --- sockets ----------------------------------------------------------------

int open_from(const std::string& from, unsigned short port, bool blocking) {
    const int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A blocking connection whose connect, sends and reads give up after `limit`.
int connect_within(const std::string& from, unsigned short port, std::chrono::milliseconds limit) {
    const int fd = open_from(from, port, false);
    if (fd < 0) return -1;
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1 ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const timeval t{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    return fd;
}

bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the receiver closes (or the socket's read limit passes).
std::string read_reply(int fd) {
    std::string reply;
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<std::size_t>(n));
    return reply;
}

std::string request_for(const std::string& body) {
    return "POST / HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string notification(const std::string& info) {
    return R"({"MsgType":"Notification","Title":"Build 4711 finished","Info":")" + info +
           R"(","Link":"aHR0cDovL2NpLmV4YW1wbGUuY29tL2J1aWxkLzQ3MTE="})";
}

struct exchange_result {
    bool ok = false;  // answered 200
    double ms = 0;    // connect to the end of the reply
};

exchange_result post_once(const std::string& from, unsigned short port, const std::string& request,
                          std::chrono::milliseconds limit) {
    const long long start = now_ns();
    exchange_result r;
    const int fd = connect_within(from, port, limit);
    if (fd >= 0) {
        if (send_all(fd, request.data(), request.size())) r.ok = read_reply(fd).rfind("HTTP/1.0 200 ", 0) == 0;
        close(fd);
    }
    r.ms = ms_since(start);
    return r;
}

// --- the normal sender and its figures -----------------------------------------

struct wait_figures {
    std::size_t tries = 0;
    std::size_t served = 0;
    double p50 = NAN, p99 = NAN, max = NAN;  // over every try, served or not
};

wait_figures summarize(std::vector<exchange_result> results) {
    wait_figures f;
    f.tries = results.size();
    std::vector<double> ms;
    for (const auto& r : results) {
        f.served += r.ok ? 1 : 0;
        ms.push_back(r.ms);
    }
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    f.p50 = at(0.50);
    f.p99 = at(0.99);
    f.max = ms.back();
    return f;
}

// Posts a typical notification from 127.0.0.1 every `pause` for `span`,
// each on its own thread, whether or not the earlier ones were answered: a
// slow receiver must not thin out the samples that show it is slow.
wait_figures normal_sender(unsigned short port, std::chrono::seconds span, std::chrono::milliseconds pause,
                           std::chrono::milliseconds limit) {
    const std::string request = request_for(notification("All 312 tests passed on the nightly run."));
    std::mutex lock;
    std::vector<exchange_result> results;
    std::vector<std::thread> senders;
    const long long end = now_ns() + std::chrono::nanoseconds(span).count();
    for (long long next = now_ns(); next < end; next += std::chrono::nanoseconds(pause).count()) {
        senders.emplace_back([&] {
            const exchange_result r = post_once("127.0.0.1", port, request, limit);
            const std::lock_guard<std::mutex> hold(lock);
            results.push_back(r);
        });
        const long long wait = next + std::chrono::nanoseconds(pause).count() - now_ns();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
    for (auto& t : senders) t.join();
    return summarize(results);
}

void print_wait(const std::string& label, const std::string& scenario, const wait_figures& f) {
    std::printf("RESULT label=%s scenario=%s tries=%zu served=%zu served_pct=%.1f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
                label.c_str(), scenario.c_str(), f.tries, f.served,
                f.tries ? 100.0 * static_cast<double>(f.served) / static_cast<double>(f.tries) : 0.0, f.p50, f.p99,
                f.max);
    std::fflush(stdout);
}

// --- scenarios --------------------------------------------------------------

void baseline(const receiver_process& r, const std::string& label, int seconds) {
    print_wait(label, "baseline", normal_sender(r.port(), std::chrono::seconds(seconds), 20ms, 10s));
}

// Senders that each send a JSON array that never closes, up to the body
// limit, then start over on a new connection.
void arrays(const receiver_process& r, const std::string& label, int seconds, int senders) {
    std::atomic<bool> stop{false};
    std::atomic<long> arrays_sent{0};
    std::vector<std::thread> attackers;
    std::string zeros;
    for (int i = 0; i < 32 * 1024; ++i) zeros += "0,";
    const std::string head = "POST / HTTP/1.0\r\nContent-Type: application/json\r\n\r\n[";
    for (int i = 0; i < senders; ++i) {
        attackers.emplace_back([&, i] {
            while (!stop) {
                const int fd = connect_within(source(2 + i % 4), r.port(), 1000ms);
                if (fd < 0) {
                    std::this_thread::sleep_for(10ms);
                    continue;
                }
                std::size_t sent = 0;
                bool open = send_all(fd, head.data(), head.size());
                while (open && !stop && sent < 1024 * 1024) {
                    const ssize_t n = send(fd, zeros.data(), zeros.size(), MSG_NOSIGNAL);
                    if (n > 0) sent += static_cast<std::size_t>(n);
                    open = n > 0 || errno == EAGAIN || errno == EWOULDBLOCK;
                }
                if (open && !stop) read_reply(fd);
                close(fd);
                ++arrays_sent;
            }
        });
    }
    std::this_thread::sleep_for(1s);
    const wait_figures f = normal_sender(r.port(), std::chrono::seconds(seconds), 100ms, 10s);
    stop = true;
    for (auto& t : attackers) t.join();
    print_wait(label, "arrays-" + std::to_string(senders), f);
}

// 1,100 connections from four addresses, each sending one more byte of a
// head that never ends every 5 s; one that is closed is opened again at the
// next round.
void trickle(const receiver_process& r, const std::string& label, int seconds) {
    constexpr int count = 1100;
    const std::string head = "POST / HTTP/1.0\r\nX-Trickle: ";
    struct conn {
        int fd = -1;
        std::size_t sent = 0;
    };
    std::vector<conn> conns(count);
    std::atomic<bool> stop{false};
    std::atomic<long> reopened{0};
    std::thread attacker([&] {
        while (!stop) {
            for (int i = 0; i < count; ++i) {
                conn& c = conns[static_cast<std::size_t>(i)];
                if (c.fd >= 0) {
                    const auto later = [] { return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN; };
                    char probe;
                    const ssize_t n = recv(c.fd, &probe, 1, MSG_DONTWAIT);
                    bool closed = n >= 0 || !later();  // a reply (a refusal), the end, or an error
                    if (!closed) {
                        const char byte = c.sent < head.size() ? head[c.sent] : 'a';
                        if (send(c.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                            ++c.sent;
                            continue;
                        }
                        closed = !later();
                        if (!closed) continue;
                    }
                    close(c.fd);
                    ++reopened;
                }
                c.fd = open_from(source(2 + i % 4), r.port(), false);
                c.sent = 0;
            }
            for (int t = 0; t < 50 && !stop; ++t) std::this_thread::sleep_for(100ms);
        }
        for (auto& c : conns) {
            if (c.fd >= 0) close(c.fd);
        }
    });
    std::this_thread::sleep_for(6s);  // every connection made, the first bytes sent
    const wait_figures f = normal_sender(r.port(), std::chrono::seconds(2 * seconds), 250ms, 3s);
    stop = true;
    attacker.join();
    print_wait(label, "trickle", f);
    std::printf("# trickle: %ld connections were closed by the receiver and opened again\n", reopened.load());
}

// Four connections at a time from one address post valid notifications as
// fast as the receiver answers; a quiet sender elsewhere posts one every
// half second. How long until the receiver's dispatcher pops the quiet ones?
void flood(const receiver_process& r, const std::string& label, int seconds) {
    std::atomic<bool> stop{false};
    std::atomic<long> flood_ok{0}, flood_refused{0};
    std::vector<std::thread> flooders;
    const std::string request = request_for(notification("flood"));
    for (int i = 0; i < 4; ++i) {
        flooders.emplace_back([&] {
            while (!stop) (post_once("127.0.0.2", r.port(), request, 5s).ok ? flood_ok : flood_refused)++;
        });
    }
    std::this_thread::sleep_for(2s);  // long enough for the flood to fill a plain queue
    std::map<long, long long> sent_at;
    std::size_t answered = 0;
    const long long end = now_ns() + std::chrono::nanoseconds(std::chrono::seconds(seconds)).count();
    for (long n = 0; now_ns() < end; ++n) {
        sent_at[n] = now_ns();
        answered += post_once("127.0.0.1", r.port(), request_for(notification("quiet-" + std::to_string(n))), 5s).ok;
        std::this_thread::sleep_for(500ms);
    }
    std::this_thread::sleep_for(1s);  // the last one's turn
    stop = true;
    for (auto& t : flooders) t.join();
    const auto popped = r.popped();
    std::vector<double> delays;
    for (const auto& [n, at] : popped) {
        if (sent_at.count(n)) delays.push_back((at - sent_at[n]) / 1e6);
    }
    std::sort(delays.begin(), delays.end());
    const auto pct = [&](double q) -> double {
        if (delays.empty()) return NAN;
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(delays.size()))) - 1;
        return delays[std::min(i, delays.size() - 1)];
    };
    std::printf("RESULT label=%s scenario=flood tries=%zu served=%zu dispatched=%zu p50_ms=%.1f p99_ms=%.1f "
                "max_ms=%.1f flood_ok=%ld flood_refused=%ld\n",
                label.c_str(), sent_at.size(), answered, delays.size(), pct(0.5), pct(0.99),
                delays.empty() ? NAN : delays.back(), flood_ok.load(), flood_refused.load());
    std::fflush(stdout);
}

// 800 connections from 16 addresses each send a head and a body just under
// the 1 MiB limit that is not yet JSON, then wait. Receiver memory before
// and after.
void parked(const receiver_process& r, const std::string& label, int seconds) {
    constexpr int count = 800;
    const std::string head = "POST / HTTP/1.0\r\nContent-Type: application/json\r\n\r\n";
    const std::string request = head + "[\"" + std::string(1024 * 1024 - 64, 'a');
    const long before = r.rss_kib();
    struct conn {
        int fd = -1;
        std::size_t sent = 0;
        bool refused = false;
    };
    std::vector<conn> conns(count);
    for (int i = 0; i < count; ++i) conns[static_cast<std::size_t>(i)].fd = open_from(source(2 + i % 16), r.port(), false);

    bool all_taken = true;  // by the receiver's kernel, before the time limit
    const long long start = now_ns();
    const long long limit = start + std::chrono::nanoseconds(std::chrono::seconds(std::max(60, 6 * seconds))).count();
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<conn*> owners;
        std::size_t unread = 0;
        for (auto& c : conns) {
            if (c.fd < 0 || c.refused) continue;
            int queued = 0;
            ioctl(c.fd, SIOCOUTQ, &queued);  // sent but not yet taken by the receiver's kernel
            if (c.sent < request.size() || queued > 0) {
                unread += 1;
                waiting.push_back({c.fd, static_cast<short>(c.sent < request.size() ? POLLOUT | POLLIN : POLLIN), 0});
                owners.push_back(&c);
            }
        }
        if (unread == 0) break;
        if (now_ns() > limit) {
            all_taken = false;
            break;
        }
        poll(waiting.data(), waiting.size(), 200);
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            conn& c = *owners[i];
            if (waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                c.refused = true;  // answered (503 or 400) or closed
                continue;
            }
            if (waiting[i].revents & POLLOUT) {
                const std::size_t n = std::min<std::size_t>(64 * 1024, request.size() - c.sent);
                const ssize_t w = send(c.fd, request.data() + c.sent, n, MSG_NOSIGNAL);
                if (w > 0) c.sent += static_cast<std::size_t>(w);
                else if (errno != EAGAIN && errno != EWOULDBLOCK) c.refused = true;
            }
        }
    }
    const double sending_s = ms_since(start) / 1000;
    std::this_thread::sleep_for(2s);  // the receiver reads what its kernel holds
    const long after = r.rss_kib();
    std::size_t parked_count = 0, refused_count = 0, unfinished = 0;
    for (auto& c : conns) {
        if (c.fd < 0 || c.refused) {
            ++refused_count;
        } else if (c.sent == request.size()) {
            ++parked_count;
        } else {
            ++unfinished;
        }
    }
    std::printf("RESULT label=%s scenario=parked rss_before_mib=%.1f rss_after_mib=%.1f growth_mib=%.1f parked=%zu "
                "refused=%zu unfinished=%zu sending_s=%.1f all_taken=%d\n",
                label.c_str(), before / 1024.0, after / 1024.0, (after - before) / 1024.0, parked_count,
                refused_count, unfinished, sending_s, all_taken ? 1 : 0);
    std::fflush(stdout);
    for (auto& c : conns) {
        if (c.fd >= 0) close(c.fd);
    }
}

// One valid 1 MiB document in 1 KiB writes: time to the reply.
void onemeg(const receiver_process& r, const std::string& label) {
    std::string body = notification("");
    const std::string tail = body.substr(body.find("\",\"Link\""));
    body = body.substr(0, body.find("\",\"Link\""));
    body.append(1024 * 1024 - body.size() - tail.size(), 'x');
    body += tail;
    const std::string request = "POST / HTTP/1.0\r\nContent-Type: application/json\r\n\r\n" + body;
    const long long start = now_ns();
    const int fd = connect_within("127.0.0.1", r.port(), 120s);
    bool ok = false;
    if (fd >= 0) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        bool sent = true;
        for (std::size_t at = 0; sent && at < request.size(); at += 1024) {
            sent = send_all(fd, request.data() + at, std::min<std::size_t>(1024, request.size() - at));
        }
        ok = sent && read_reply(fd).rfind("HTTP/1.0 200 ", 0) == 0;
        close(fd);
    }
    std::printf("RESULT label=%s scenario=onemeg served=%d ms=%.1f body_bytes=%zu\n", label.c_str(), ok ? 1 : 0,
                ms_since(start), body.size());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RECEIVER LABEL [SCENARIO...]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    // The attackers need more descriptors than the receiver gets.
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);

    const std::string exe = argv[1];
    const std::string label = argv[2];
    std::vector<std::string> scenarios(argv + 3, argv + argc);
    if (scenarios.empty()) {
        scenarios = {"baseline", "arrays-1", "arrays-8", "arrays-16", "trickle", "flood", "parked", "onemeg"};
    }
    const int seconds = seconds_setting();
    char dir_template[] = "/tmp/korvanel-attack-XXXXXX";
    const std::string dir = mkdtemp(dir_template);

    for (const auto& s : scenarios) {
        std::printf("# %s: %s\n", label.c_str(), s.c_str());
        std::fflush(stdout);
        receiver_process receiver(exe, dir);
        if (s == "baseline") baseline(receiver, label, seconds);
        else if (s.rfind("arrays-", 0) == 0) arrays(receiver, label, seconds, std::atoi(s.c_str() + 7));
        else if (s == "trickle") trickle(receiver, label, seconds);
        else if (s == "flood") flood(receiver, label, seconds);
        else if (s == "parked") parked(receiver, label, seconds);
        else if (s == "onemeg") onemeg(receiver, label);
        else std::fprintf(stderr, "attack: unknown scenario %s\n", s.c_str());
        if (!receiver.alive()) std::printf("# %s: the receiver died during %s\n", label.c_str(), s.c_str());
    }
    std::remove((dir + "/port").c_str());
    std::remove((dir + "/popped").c_str());
    rmdir(dir.c_str());
    return 0;
}
