#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http/server.hpp"

namespace korvanel::http {
namespace {

// The hook is what lets the dispatcher sleep: it must run once for every
// body queued, never for one refused, and without the queue lock held (a
// consumer woken by it pops at once).
TEST(QueuedHook, RunsOncePerQueuedBodyOutsideTheLock) {
    ph_http_server server("0");
    std::vector<std::string> seen;
    server.on_queued([&] {
        // Would deadlock if the push still held the queue lock.
        seen.push_back(server.pop_message());
    });

    EXPECT_TRUE(server.push_message("A"));
    EXPECT_TRUE(server.push_message("B"));
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(QueuedHook, NotRunForARefusedBody) {
    ph_limits limits;
    limits.max_queued_messages = 1;
    ph_http_server server("0", limits);
    int runs = 0;
    server.on_queued([&] { ++runs; });

    EXPECT_TRUE(server.push_message("A"));
    EXPECT_FALSE(server.push_message("B"));  // full
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(server.pop_message(), "A");
}

}  // namespace
}  // namespace korvanel::http
