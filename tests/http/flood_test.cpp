// The receiver under floods, over loopback: connection and byte caps, the
// whole-request deadline, the administrator's sender policy and the fair
// queue. Clients bound to 127.0.0.2, 127.0.0.3, ... play other machines.
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "http/server.hpp"
#include "loopback_client.hpp"
#include "tests/support/eventually.hpp"

namespace korvanel::http {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using testing::loopback_client;
using testing::running_server;
using testing::drain;
using testing::outcome_case;
using testing::wire_reply;
using test_support::eventually;

const std::string post = "POST / HTTP/1.0\r\nHost: pc\r\n\r\n";

// The lines the receiver wrote through its event sink; any thread.
struct event_lines {
    std::mutex lock;
    std::vector<std::string> lines;
    ph_event_sink sink() {
        return [this](std::string_view line) {
            const std::lock_guard<std::mutex> hold(lock);
            lines.emplace_back(line);
        };
    }
    std::size_t count(const std::string& text) {
        const std::lock_guard<std::mutex> hold(lock);
        std::size_t n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

// Live connections as the receiver counts them, read on its own thread.
std::size_t live_connections(running_server& s) {
    std::promise<std::size_t> size;
    s.server().post([&] { size.set_value(s.server().connections().size()); });
    return size.get_future().get();
}

// A connection that has sent half a request and waits.
std::unique_ptr<loopback_client> held(unsigned short port, const std::string& from) {
    auto c = std::make_unique<loopback_client>(port, from);
    c->send(post + "{\"held\":");
    return c;
}

TEST(FloodConnections, CapsPerAddressAndOverall) {
    ph_limits limits;
    limits.max_connections = 5;
    limits.max_connections_per_address = 3;
    event_lines events;
    running_server s(limits, {}, events.sink());
    const std::string unavailable = wire_reply(ph_reply::service_unavailable);

    std::vector<std::unique_ptr<loopback_client>> flood;
    for (int i = 0; i < 3; ++i) flood.push_back(held(s.port(), "127.0.0.2"));
    ASSERT_TRUE(eventually([&] { return live_connections(s) == 3; }));

    struct row {
        const char* name;
        const char* from;
        std::string reply;
    };
    const std::vector<row> rows = {
        {"the flooding address is refused", "127.0.0.2", unavailable},
        {"again, and it does not count", "127.0.0.2", unavailable},
        {"another address is served", "127.0.0.3", wire_reply(ph_reply::ok)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        loopback_client c(s.port(), r.from);
        c.send(post + "{\"from\":\"" + r.from + "\"}");
        const auto got = c.read();
        EXPECT_EQ(got.bytes, r.reply);
        EXPECT_TRUE(got.closed);
    }
    EXPECT_EQ(drain(s.server()), std::vector<std::string>{"{\"from\":\"127.0.0.3\"}\0"s});
    ASSERT_TRUE(eventually([&] { return live_connections(s) == 3; }));  // refusals gone

    // Fill up overall: two more from elsewhere; then even a new address is refused.
    flood.push_back(held(s.port(), "127.0.0.3"));
    flood.push_back(held(s.port(), "127.0.0.4"));
    ASSERT_TRUE(eventually([&] { return live_connections(s) == 5; }));
    {
        loopback_client c(s.port(), "127.0.0.5");
        const auto got = c.read();  // answered at once, before it sends anything
        EXPECT_EQ(got.bytes, unavailable);
        EXPECT_TRUE(got.closed);
    }

    // The held connections are still served, and every way of ending one
    // gives its slot back.
    flood[0]->send("1}");
    EXPECT_EQ(flood[0]->read().bytes, wire_reply(ph_reply::ok));
    flood[1]->reset();
    flood[2]->close();
    ASSERT_TRUE(eventually([&] { return live_connections(s) == 2; }));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(testing::exchange(s.port(), post + "[" + std::to_string(i) + "]", "127.0.0.2"),
                  wire_reply(ph_reply::ok));
    }

    // One line per address and reason, however often it was refused.
    EXPECT_EQ(events.count("sender 127.0.0.2: refused (503): too many connections from this address"), 1u);
    EXPECT_EQ(events.count("sender 127.0.0.5: refused (503): the receiver's connection limit is reached"), 1u);
}

TEST(FloodConnections, BufferedBytesAreCappedOverall) {
    ph_limits limits;
    limits.max_buffered_bytes = 64 * 1024;
    limits.small_request_bytes = 4 * 1024;
    event_lines events;
    running_server s(limits, {}, events.sink());

    // A large body parked half-way holds most of the budget ...
    loopback_client parked(s.port(), "127.0.0.2");
    parked.send(post + "[\"" + std::string(56 * 1024, 'a'));
    EXPECT_EQ(parked.read(300ms).bytes, "");

    // ... so the next large one is refused once it passes the rest ...
    loopback_client greedy(s.port(), "127.0.0.3");
    greedy.send(post + "[\"" + std::string(16 * 1024, 'b'));
    const auto refused = greedy.read();
    EXPECT_EQ(refused.bytes, wire_reply(ph_reply::service_unavailable));
    EXPECT_TRUE(refused.closed);

    // ... while small notifications still get through, and the parked one
    // completes.
    EXPECT_EQ(testing::exchange(s.port(), post + "{\"MsgType\":\"Notification\"}", "127.0.0.4"),
              wire_reply(ph_reply::ok));
    parked.send("\"]");
    EXPECT_EQ(parked.read().bytes, wire_reply(ph_reply::ok));
    EXPECT_EQ(drain(s.server()).size(), 2u);

    // Everything was given back: a large body fits again.
    loopback_client again(s.port(), "127.0.0.3");
    again.send(post + "[\"" + std::string(56 * 1024, 'c') + "\"]");
    EXPECT_EQ(again.read().bytes, wire_reply(ph_reply::ok));
    EXPECT_EQ(events.count("sender 127.0.0.3: refused (503): request bytes held by all connections"), 1u);
}

TEST(FloodConnections, WholeRequestDeadline) {
    ph_limits limits;
    limits.idle_timeout = 400ms;
    limits.request_timeout = 1200ms;
    event_lines events;
    running_server s(limits, {}, events.sink());

    // Never quiet for the idle time, yet cut off when the whole request
    // has taken too long.
    loopback_client trickling(s.port(), "127.0.0.2");
    trickling.send(post + "[");
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - start < 5s) {
        try {
            trickling.send("0,");
        } catch (const boost::system::system_error&) {
            closed = true;  // the receiver is gone
            break;
        }
        const auto got = trickling.read(150ms);
        EXPECT_EQ(got.bytes, "");
        closed = got.closed;
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(drain(s.server()).empty());
    EXPECT_TRUE(eventually([&] { return events.count("sender 127.0.0.2: closed: the request took too long") == 1; }));
    EXPECT_EQ(events.count("nothing arrived for too long"), 0u);
}

TEST(FloodPolicy, OnlyAllowedAddressesAreServed) {
    event_lines events;
    ph_sender_policy policy = make_sender_policy(std::vector<std::string>{"127.0.0.2", "127.0.1.0/24"}, "").policy;
    running_server s({}, policy, events.sink());
    struct row {
        const char* from;
        ph_reply::status_type reply;
    };
    const std::vector<row> rows = {
        {"127.0.0.2", ph_reply::ok},        {"127.0.0.3", ph_reply::forbidden},
        {"127.0.1.77", ph_reply::ok},       {"127.0.0.1", ph_reply::forbidden},
        {"127.0.0.3", ph_reply::forbidden},
    };
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.from);
        const std::string body = "{\"from\":\"" + std::string(r.from) + "\"}";
        loopback_client c(s.port(), r.from);
        c.send(post + body);
        const auto got = c.read();
        EXPECT_EQ(got.bytes, wire_reply(r.reply));
        EXPECT_TRUE(got.closed);
        if (r.reply == ph_reply::ok) expected.push_back(body + "\0"s);
    }
    EXPECT_EQ(drain(s.server()), expected);
    EXPECT_EQ(events.count("sender 127.0.0.3: refused (403): address not in the policy's AllowedSenders"), 1u);
    EXPECT_EQ(events.count("sender 127.0.0.1: refused (403)"), 1u);
    EXPECT_EQ(events.count("127.0.0.2"), 0u);
}

TEST(FloodPolicy, NoUsableEntryRefusesEveryone) {
    running_server s({}, make_sender_policy(std::vector<std::string>{"junk"}, "").policy);
    EXPECT_EQ(testing::exchange(s.port(), post + "{}"), wire_reply(ph_reply::forbidden));
    EXPECT_TRUE(drain(s.server()).empty());
}

TEST(FloodPolicy, BearerTokenIsRequired) {
    ph_sender_policy policy;
    policy.require_token("t0k-en");
    event_lines events;
    running_server s({}, policy, events.sink());
    const std::string ok = wire_reply(ph_reply::ok);
    const std::string unauthorized = wire_reply(ph_reply::unauthorized);
    const std::vector<outcome_case> rows = {
        {"with the token", {"POST / HTTP/1.0\r\nAuthorization: Bearer t0k-en\r\n\r\n{\"a\":1}"}, ok,
         {"{\"a\":1}\0"s}},
        {"scheme in small letters", {"POST / HTTP/1.0\r\nauthorization: bearer t0k-en\r\n\r\n[]"}, ok,
         {"[]\0"s}},
        {"token split across reads",
         {"POST / HTTP/1.0\r\nAuthorization: Bearer t0", "k-en\r\n\r\n", "{}"}, ok, {"{}\0"s}},
        {"without", {post + "{\"a\":1}"}, unauthorized, {}},
        {"wrong token", {"POST / HTTP/1.0\r\nAuthorization: Bearer t0k-eN\r\n\r\n{}"}, unauthorized, {}},
        {"refused before the body", {"POST / HTTP/1.0\r\nHost: pc\r\n\r\n"}, unauthorized, {}},
        {"other methods too", {"PUT / HTTP/1.0\r\n\r\npayload"}, unauthorized, {}},
        {"a malformed head is still a 400", {"GET / HTTP/1.0\n\n"}, wire_reply(ph_reply::bad_request), {}},
        {"with the token a GET still waits for a body",
         {"GET / HTTP/1.0\r\nAuthorization: Bearer t0k-en\r\n\r\n"}, "", {}},
    };
    for (const auto& r : rows) testing::expect_outcome(s, r, 100ms);
    EXPECT_EQ(events.count("sender 127.0.0.1: refused (401): no valid bearer token"), 1u);
}

// Mend: one address flooding valid POSTs no longer fills the queue for
// everyone; a quiet sender elsewhere is still queued, and popped next.
TEST(FloodQueue, QuietSenderIsServedBesideAFlood) {
    ph_limits limits;
    limits.max_queued_messages = 10;
    limits.max_queued_messages_per_address = 3;
    event_lines events;
    running_server s(limits, {}, events.sink());
    const std::string ok = wire_reply(ph_reply::ok);
    const std::string unavailable = wire_reply(ph_reply::service_unavailable);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(testing::exchange(s.port(), post + "[\"a" + std::to_string(i) + "\"]", "127.0.0.2"),
                  i <= 3 ? ok : unavailable);
    }
    EXPECT_EQ(testing::exchange(s.port(), post + "[\"b1\"]", "127.0.0.3"), ok);
    EXPECT_EQ(drain(s.server()), (std::vector<std::string>{"[\"a1\"]\0"s, "[\"b1\"]\0"s, "[\"a2\"]\0"s,
                                                           "[\"a3\"]\0"s}));
    EXPECT_EQ(events.count("sender 127.0.0.2: refused (503): this address holds its whole share"), 1u);
}

// A busy back end bursting a few thousand alerts from one address, several
// connections at a time, gets 200 for every one: no cap is that tight.
TEST(FloodQueue, BackEndBurstIsServedWhole) {
    running_server s;  // the product's limits
    constexpr int senders = 16;
#ifdef _WIN32
    constexpr int each = 25;  // a connection costs about a millisecond under Wine
#else
    constexpr int each = 125;
#endif
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < senders; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                const std::string body = "{\"n\":" + std::to_string(t * each + i) + "}";
                ok += testing::exchange(s.port(), post + body, "127.0.0.2") == wire_reply(ph_reply::ok) ? 1 : 0;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), senders * each);
    EXPECT_EQ(drain(s.server()).size(), static_cast<std::size_t>(senders * each));
}

// Many refused connections at once: each gets its answer, the receiver
// keeps serving, and none is left behind.
TEST(FloodConnections, RefusalsLeaveNothingBehind) {
    ph_limits limits;
    limits.max_connections_per_address = 2;
    limits.max_lingering = 4;
    running_server s(limits, make_sender_policy(std::vector<std::string>{"127.0.0.2", "127.0.0.3"}, "").policy);
    std::vector<std::unique_ptr<loopback_client>> clients;
    for (int i = 0; i < 2; ++i) clients.push_back(held(s.port(), "127.0.0.2"));
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<loopback_client>(s.port(), i % 2 ? "127.0.0.2" : "127.0.0.9"));
        clients.back()->send(post + "{}");
    }
    for (std::size_t i = 2; i < clients.size(); ++i) {
        SCOPED_TRACE(i);
        const auto got = clients[i]->read();
        EXPECT_EQ(got.bytes, wire_reply(i % 2 ? ph_reply::service_unavailable : ph_reply::forbidden));
    }
    EXPECT_EQ(testing::exchange(s.port(), post + "{}", "127.0.0.3"), wire_reply(ph_reply::ok));
    clients.clear();
    EXPECT_TRUE(eventually([&] { return live_connections(s) == 0; }));
}

}  // namespace
}  // namespace korvanel::http
