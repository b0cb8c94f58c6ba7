/*
 * Runs the command through run_send in-process, with in-memory streams, against a fleet_simulator
 * serving loopback hosts on its own thread. Each test sets up hosts that refuse, stay silent or
 * answer a chosen HTTP status. It then checks the exit code, the one-line summary on stderr and
 * the per-host lines on stdout or in a JSON Lines results file. It also checks the raw requests
 * the simulator kept. The hosts reach the command as text on standard input via --hosts -, or
 * through repeated --host options.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "bench/fleet_simulator.hpp"
#include "service/message_decoder.hpp"
#include "tools/command.hpp"

namespace korvanel::send {
namespace {

using bench::fleet_simulator;
using bench::simulated_host;
using args = std::vector<std::string>;

// The exit code plus everything the command wrote to stdout and stderr.
struct run_result {
    int code = -1;
    std::string out;
    std::string err;
};

// The empty braces stand for the environment argument, so environment host and token values cannot
// leak into a test. input becomes the command's standard input.
run_result run(const args& a, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = run_send(a, {}, in, out, err);
    return {code, out.str(), err.str()};
}

// A small fleet played by the benchmark's simulator on its own loopback
// addresses and a free port, its event loop on a thread.
class simulated_fleet {
public:
    // fleet_ is declared before loop_, so the simulator is fully built before the thread starts
    // running it. Swapping the two members would run the thread on an unbuilt simulator.
    // keep_requests is set so that received() can hand back each request's text.
    explicit simulated_fleet(std::vector<simulated_host> hosts)
        : fleet_(std::move(hosts), 0, /*keep_requests=*/true), loop_([this] { fleet_.run(); }) {}
    // join waits for run() to return, so stop() must come first.
    ~simulated_fleet() {
        fleet_.stop();
        loop_.join();
    }
    fleet_simulator& operator*() { return fleet_; }
    fleet_simulator* operator->() { return &fleet_; }

    // Writes one address per line under a leading comment line, the list format that parse_hosts
    // accepts.
    std::string hosts_text() const {
        std::string text = "# the simulated fleet\n";
        for (const auto& host : fleet_.hosts()) text += host.address.to_string() + "\n";
        return text;
    }

private:
    fleet_simulator fleet_;
    std::thread loop_;
};

// 50 hosts on 127.21.0.x: refusing, silent, and one each answering 400,
// 401, 403 and 503; the rest answer 200.
std::vector<simulated_host> mixed_fleet() {
    std::vector<simulated_host> hosts = bench::standard_fleet(50, 21);
    for (auto& host : hosts) host.answer = 200;
    const std::pair<std::size_t, int> roles[] = {
        {3, simulated_host::refuses}, {17, simulated_host::refuses}, {31, simulated_host::refuses},
        {8, simulated_host::silent},  {40, simulated_host::silent},  {5, 400},
        {12, 401},                    {22, 403},                    {49, 503},
    };
    // Nine hosts get special roles, so 50 − 9 = 41 still answer 200. This matches the summary
    // expected below: 41 delivered, 3 refused, 2 timed out, 4 other.
    for (const auto& [index, answer] : roles) hosts[index].answer = answer;
    return hosts;
}

// Any answer other than refusing, staying silent or 200 is a non-200 HTTP status, and the command
// reports it as "answered".
std::string expected_outcome(int answer) {
    switch (answer) {
    case simulated_host::refuses:
        return "refused";
    case simulated_host::silent:
        return "timed_out";
    case 200:
        return "delivered";
    }
    return "answered";
}

TEST(Fleet, EveryOutcomeOnItsLineInTheResultsAndInTheSummary) {
    simulated_fleet fleet(mixed_fleet());
    const auto results_file = std::filesystem::temp_directory_path() / "korvanel-send-fleet-results.jsonl";
    // The one-second timeout is what makes the two silent hosts time out, and it also appears in
    // their "within 1 s" lines.
    const run_result r = run({"--hosts", "-", "--port", std::to_string(fleet->port()), "--timeout", "1",
                              "--token", "fleet-token", "--results", results_file.string(), "--title",
                              "File server", "--info", "restarts at 22:00"},
                             fleet.hosts_text());

    // Answered (4) is the most common failure, ahead of refused (3) and
    // timed out (2).
    EXPECT_EQ(r.code, exit_http_status) << r.err;
    EXPECT_EQ(r.err,
              "korvanel-send: 50 hosts: 41 delivered, 3 refused, 2 timed out, 4 other "
              "(1 answered 400, 1 answered 401, 1 answered 403, 1 answered 503)\n");

    // One line per host on stdout: host outcome address time [what happened].
    std::map<std::string, std::string> line_of;
    std::istringstream lines(r.out);
    // The host is the first word of each line. A failed emplace means the same host was reported
    // twice.
    for (std::string line; std::getline(lines, line);) {
        const std::string host = line.substr(0, line.find(' '));
        EXPECT_TRUE(line_of.emplace(host, line).second) << "twice: " << host;
    }
    ASSERT_EQ(line_of.size(), 50u) << r.out;

    std::map<std::string, Json::Value> json_of;
    std::ifstream results(results_file);
    for (std::string line; std::getline(results, line);) {
        Json::Value json;
        // Each results line is a separate JSON object, so each line is parsed on its own.
        ASSERT_TRUE(Json::Reader().parse(line, json)) << line;
        json_of[json["host"].asString()] = json;
    }
    // The stream is closed before the file is removed, since some systems will not remove a file
    // that is still open.
    results.close();
    std::filesystem::remove(results_file);
    ASSERT_EQ(json_of.size(), 50u);

    // A map from host address to the raw request text that the simulator received.
    const auto received = fleet->received();
    for (const auto& host : fleet->hosts()) {
        const std::string address = host.address.to_string();
        const std::string port = std::to_string(fleet->port());
        const std::string outcome = expected_outcome(host.answer);
        const std::string& line = line_of[address];
        // The expected line reads "host outcome address:port time…". For these hosts the name and
        // the address are the same string.
        EXPECT_TRUE(line.starts_with(address + " " + outcome + " " + address + ":" + port + " ")) << line;
        const Json::Value& json = json_of[address];
        EXPECT_EQ(json["outcome"].asString(), outcome) << address;
        EXPECT_EQ(json["address"].asString(), address + ":" + port);
        EXPECT_TRUE(json["milliseconds"].isIntegral());
        // A status is expected only for positive answers. This relies on the refuses and silent
        // markers being zero or below, so that those hosts carry a null status.
        if (host.answer > 0) {
            EXPECT_EQ(json["status"].asInt(), host.answer) << address;
        } else {
            EXPECT_TRUE(json["status"].isNull()) << address;
        }
        // The four error hosts must report the standard reason phrase after the receiver's
        // HTTP/1.0 status line.
        if (host.answer > 200) {
            const std::map<int, std::string> reasons = {
                {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {503, "Service Unavailable"}};
            EXPECT_TRUE(line.ends_with("the receiver answered HTTP/1.0 " + std::to_string(host.answer) + " " +
                                       reasons.at(host.answer)))
                << line;
        }
        // A refused host never received a request, so the request checks below are skipped for it.
        if (host.answer == simulated_host::refuses) {
            EXPECT_EQ(received.count(address), 0u);
            EXPECT_TRUE(line.ends_with("connection refused by " + address + ":" + port)) << line;
            continue;
        }
        // Silent hosts fall through to the request checks: they took the whole request and simply
        // never answered.
        if (host.answer == simulated_host::silent) {
            EXPECT_TRUE(line.ends_with("no reply from " + address + ":" + port + " within 1 s")) << line;
        }
        // Every host that listened got the same whole request.
        const auto request = received.find(address);
        ASSERT_NE(request, received.end()) << address;
        EXPECT_TRUE(request->second.starts_with("POST / HTTP/1.0\r\n")) << request->second;
        EXPECT_NE(request->second.find("\r\nAuthorization: Bearer fleet-token\r\n"), std::string::npos);
        EXPECT_NE(request->second.find("\r\nHost: " + address + ":" + port + "\r\n"), std::string::npos);
        // The body starts after the blank line that ends the headers; the +4 skips the CRLF CRLF.
        const std::string body = request->second.substr(request->second.find("\r\n\r\n") + 4);
        const DecodedMessage message = DecodeMessage(body);
        EXPECT_EQ(message.title, "File server");
        EXPECT_EQ(message.info, "restarts at 22:00");
    }
}

// With --parallel 1 the hosts are sent to one at a time. Each host comes from its own --host
// option, so there are 12 lines and 12 requests.
TEST(Fleet, RepeatedHostsAndOneAtATimeAllDelivered) {
    simulated_fleet fleet(bench::standard_fleet(12, 22));  // every host answers 200
    args a = {"--port", std::to_string(fleet->port()), "--parallel", "1", "--title", "T", "--info", "I"};
    for (const auto& host : fleet->hosts()) a.insert(a.end(), {"--host", host.address.to_string()});
    const run_result r = run(a);
    EXPECT_EQ(r.code, exit_ok) << r.err;
    EXPECT_EQ(r.err, "korvanel-send: 12 hosts: 12 delivered, 0 refused, 0 timed out, 0 other\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12);
    EXPECT_EQ(fleet->requests(), 12u);
}

// Nine silent hosts with three slots must be worked through in waves. All nine requests arriving
// shows that a slot freed by a 0.2 s timeout is used again for the next host.
TEST(Fleet, MoreSilentHostsThanSlotsAllTimeOutAndSayWhy) {
    std::vector<simulated_host> hosts = bench::standard_fleet(9, 23);
    for (auto& host : hosts) host.answer = simulated_host::silent;
    simulated_fleet fleet(hosts);
    const run_result r = run({"--hosts", "-", "--port", std::to_string(fleet->port()), "--parallel", "3",
                              "--timeout", "0.2", "--title", "T", "--info", "I"},
                             fleet.hosts_text());
    EXPECT_EQ(r.code, exit_timed_out) << r.err;
    EXPECT_EQ(r.err, "korvanel-send: 9 hosts: 0 delivered, 0 refused, 9 timed out, 0 other\n");
    EXPECT_EQ(fleet->requests(), 9u);
}

// A name under .invalid never resolves. The long timeout keeps the two real hosts from timing out,
// so the only failure is the unresolved one, and it sets the exit code.
TEST(Fleet, AnUnresolvableHostIsReportedAndTheRestDelivered) {
    simulated_fleet fleet(bench::standard_fleet(2, 24));
    const std::string hosts = fleet.hosts_text() + "no-such-host.invalid   # gone\n";
    const run_result r = run({"--hosts", "-", "--port", std::to_string(fleet->port()), "--timeout", "30",
                              "--title", "T", "--info", "I"},
                             hosts);
    EXPECT_EQ(r.code, exit_unresolved) << r.err;
    EXPECT_EQ(r.err, "korvanel-send: 3 hosts: 2 delivered, 0 refused, 0 timed out, 1 other (1 unresolved)\n");
    // An unresolved host has no address to print, so a dash takes its place.
    EXPECT_NE(r.out.find("no-such-host.invalid unresolved - "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cannot resolve host no-such-host.invalid"), std::string::npos) << r.out;
}

// With --results - the JSON lines go to stdout in place of the lines for people, so every stdout
// line must parse as JSON.
TEST(Fleet, ResultsOnStdoutReplaceTheLinesForPeople) {
    simulated_fleet fleet(bench::standard_fleet(3, 25));
    const run_result r = run({"--hosts", "-", "--port", std::to_string(fleet->port()), "--results", "-",
                              "--title", "T", "--info", "I"},
                             fleet.hosts_text());
    EXPECT_EQ(r.code, exit_ok) << r.err;
    std::set<std::string> hosts;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        Json::Value json;
        ASSERT_TRUE(Json::Reader().parse(line, json)) << line;
        EXPECT_EQ(json["outcome"].asString(), "delivered");
        hosts.insert(json["host"].asString());
    }
    EXPECT_EQ(hosts.size(), 3u);
}

// Covers an empty list, a line with two words, and a list file that cannot be read. The check at
// the end confirms that none of the three runs sent a single request.
TEST(Fleet, AnUnusableHostsListSendsNothing) {
    simulated_fleet fleet(bench::standard_fleet(1, 26));
    const std::string port = std::to_string(fleet->port());
    const std::pair<std::string, std::string> cases[] = {
        {"# nobody\n\n", "korvanel-send: standard input holds no host\n"},
        {"127.26.0.1 8086\n", "korvanel-send: standard input line 1 holds more than one host: \"127.26.0.1 8086\"\n"},
    };
    for (const auto& [list, message] : cases) {
        const run_result r = run({"--hosts", "-", "--port", port, "--title", "T", "--info", "I"}, list);
        EXPECT_EQ(r.code, exit_input);
        EXPECT_EQ(r.err, message);
    }
    const run_result missing = run({"--hosts", "no/such/hosts.txt", "--title", "T", "--info", "I"});
    EXPECT_EQ(missing.code, exit_input);
    // rfind with position 0 checks for a prefix. The system's reason that follows it varies, so
    // only the prefix is compared.
    EXPECT_EQ(missing.err.rfind("korvanel-send: no/such/hosts.txt cannot be read: ", 0), 0u) << missing.err;
    EXPECT_EQ(fleet->requests(), 0u);
}

}  // namespace
}  // namespace korvanel::send
