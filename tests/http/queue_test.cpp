/*
 * Checks the message queue behind ph_http_server. It covers plain first-in-first-out through
 * push_message and pop_message, and no loss with one producer and one consumer. It also covers
 * turns taken between sender addresses, refusals when the whole queue or one sender's share is
 * full, and shares freed by pops. An empty string from pop means nothing is queued, and every pop
 * loop here stops on it.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "http/message_queue.hpp"
#include "http/server.hpp"

namespace korvanel::http {
namespace {

using boost::asio::ip::make_address;
using push_result = ph_message_queue::push_result;

TEST(MessageQueue, FirstInFirstOut) {
    ph_http_server server("0");
    EXPECT_EQ(server.pop_message(), "");
    EXPECT_TRUE(server.push_message("A"));
    EXPECT_TRUE(server.push_message("B"));
    EXPECT_EQ(server.pop_message(), "A");
    EXPECT_EQ(server.pop_message(), "B");
    EXPECT_EQ(server.pop_message(), "");
    EXPECT_EQ(server.pop_message(), "");
}

// Both limits are raised far above count, so no push is refused and only the threading is under
// test.
TEST(MessageQueue, ConcurrentPushAndPopLoseAndDuplicateNothing) {
    ph_limits limits;
    limits.max_queued_messages = 1'000'000;
    limits.max_queued_messages_per_address = 1'000'000;
    ph_http_server server("0", limits);
    constexpr int count = 50'000;

    std::thread producer([&] {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(server.push_message(std::to_string(i)));
    });
    std::vector<std::string> popped;
    popped.reserve(count);
    // The consumer spins on pop until it holds every message; with a single producer the popped
    // order must equal the push order.
    while (popped.size() < count) {
        std::string m = server.pop_message();
        if (!m.empty()) popped.push_back(std::move(m));
    }
    producer.join();

    EXPECT_EQ(server.pop_message(), "");
    for (int i = 0; i < count; ++i) ASSERT_EQ(popped[i], std::to_string(i));
}

// Pushes are "address:body"; pops are compared as one string.
std::string pop_all(ph_message_queue& queue) {
    std::string out;
    // Each pop is followed by a space, so an empty queue gives an empty string and three pops give
    // "x y z ".
    for (std::string m = queue.pop(); !m.empty(); m = queue.pop()) out += m + " ";
    return out;
}

TEST(MessageQueue, SendersTakeTurns) {
    struct row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> pushes;  // sender, body
        std::string popped;
    };
    // In the second row, a1 is popped first, then b1: b's line began later, but its turn comes
    // before a's second message.
    const std::vector<row> rows = {
        {"one sender keeps its order", {{"10.0.0.1", "a1"}, {"10.0.0.1", "a2"}, {"10.0.0.1", "a3"}},
         "a1 a2 a3 "},
        {"a quiet sender comes next, not after the flood",
         {{"10.0.0.1", "a1"}, {"10.0.0.1", "a2"}, {"10.0.0.1", "a3"}, {"10.0.0.1", "a4"},
          {"10.0.0.2", "b1"}},
         "a1 b1 a2 a3 a4 "},
        {"three senders in turn, each in its order",
         {{"10.0.0.1", "a1"}, {"10.0.0.1", "a2"}, {"10.0.0.2", "b1"}, {"10.0.0.3", "c1"},
          {"10.0.0.2", "b2"}, {"10.0.0.3", "c2"}, {"10.0.0.1", "a3"}},
         "a1 b1 c1 a2 b2 c2 a3 "},
        {"a sender back after its line emptied joins at the end",
         {{"10.0.0.1", "a1"}, {"10.0.0.2", "b1"}, {"10.0.0.2", "b2"}},
         "a1 b1 b2 "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ph_message_queue queue;
        for (const auto& [sender, body] : r.pushes) {
            EXPECT_EQ(queue.push(body, make_address(sender)), push_result::queued);
        }
        EXPECT_EQ(queue.size(), r.pushes.size());
        EXPECT_EQ(pop_all(queue), r.popped);
        EXPECT_EQ(queue.size(), 0u);
    }
}

TEST(MessageQueue, TurnsFollowPopsInterleavedWithPushes) {
    ph_message_queue queue;
    const auto a = make_address("10.0.0.1");
    const auto b = make_address("10.0.0.2");
    queue.push("a1", a);
    queue.push("a2", a);
    EXPECT_EQ(queue.pop(), "a1");
    queue.push("b1", b);  // b arrives while a still has a2 waiting
    queue.push("a3", a);
    // a still had a2 waiting when b arrived, so a kept its place ahead of b. After a2, a moves
    // behind b, and a3 comes last.
    EXPECT_EQ(queue.pop(), "a2");
    EXPECT_EQ(queue.pop(), "b1");
    EXPECT_EQ(queue.pop(), "a3");
    EXPECT_EQ(queue.pop(), "");
}

TEST(MessageQueue, OneSenderHoldsOnlyItsShare) {
    struct row {
        const char* name;
        std::size_t messages, bytes, messages_each, bytes_each;
        std::vector<std::pair<const char*, std::string>> pushes;
        std::vector<push_result> results;
    };
    const auto q = push_result::queued;
    const auto full = push_result::full;
    const auto share = push_result::sender_full;
    // By count, a reaches its share of 2, so c is sender_full; d and e bring the total to 4, so f
    // is full. By bytes, a holds 4+6=10, so c would make 11; the total 4+6+8+2=20 leaves no room
    // for f. The third row shows that a refused push counts nothing, so the next 4-byte body still
    // fits.
    const std::vector<row> rows = {
        {"by count", 4, 1000, 2, 1000,
         {{"10.0.0.1", "a"}, {"10.0.0.1", "b"}, {"10.0.0.1", "c"}, {"10.0.0.2", "d"},
          {"10.0.0.2", "e"}, {"10.0.0.3", "f"}},
         {q, q, share, q, q, full}},
        {"by bytes", 100, 20, 100, 10,
         {{"10.0.0.1", "aaaa"}, {"10.0.0.1", "bbbbbb"}, {"10.0.0.1", "c"}, {"10.0.0.2", "dddddddd"},
          {"10.0.0.2", "ee"}, {"10.0.0.3", "f"}},
         {q, q, share, q, q, full}},
        {"one body bigger than a share", 100, 100, 100, 4,
         {{"10.0.0.1", "aaaaa"}, {"10.0.0.1", "aaaa"}},
         {share, q}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ph_limits limits;
        limits.max_queued_messages = r.messages;
        limits.max_queued_bytes = r.bytes;
        limits.max_queued_messages_per_address = r.messages_each;
        limits.max_queued_bytes_per_address = r.bytes_each;
        ph_message_queue queue(limits);
        for (std::size_t i = 0; i < r.pushes.size(); ++i) {
            EXPECT_EQ(queue.push(r.pushes[i].second, make_address(r.pushes[i].first)), r.results[i])
                << "push " << i;
        }
    }
}

TEST(MessageQueue, ShareComesBackAsTheDispatcherPops) {
    ph_limits limits;
    limits.max_queued_messages_per_address = 2;
    ph_message_queue queue(limits);
    const auto a = make_address("10.0.0.1");
    EXPECT_EQ(queue.push("a1", a), push_result::queued);
    EXPECT_EQ(queue.push("a2", a), push_result::queued);
    EXPECT_EQ(queue.push("a3", a), push_result::sender_full);
    EXPECT_EQ(queue.pop(), "a1");
    // The refused a3 was not kept. Popping a1 frees one place in a's share of 2, so the same body
    // is now queued, once.
    EXPECT_EQ(queue.push("a3", a), push_result::queued);
    EXPECT_EQ(pop_all(queue), "a2 a3 ");
}

// A busy back end may burst thousands of alerts from one address; with the
// product's limits every one of them is queued.
TEST(MessageQueue, BurstFromOneBackEndFitsItsShare) {
    ph_message_queue queue;
    const auto backend = make_address("10.0.0.1");
    // Each body is 1001 bytes with its trailing zero, so the default limits must hold 4000
    // messages and 4,004,000 bytes from one address.
    const std::string body = std::string(1000, 'x') + '\0';
    for (int i = 0; i < 4'000; ++i) ASSERT_EQ(queue.push(body, backend), push_result::queued) << i;
    // ... and the quiet sender is still next in line.
    EXPECT_EQ(queue.push("quiet", make_address("10.0.0.2")), push_result::queued);
    // One pop serves the back end; then the sender that arrived last gets its turn ahead of the
    // remaining 3999.
    EXPECT_EQ(queue.pop(), body);
    EXPECT_EQ(queue.pop(), "quiet");
}

}  // namespace
}  // namespace korvanel::http
