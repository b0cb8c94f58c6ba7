#include "http/event_log.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvanel::http {
namespace {

using namespace std::chrono_literals;
using boost::asio::ip::make_address;
using clock = ph_refusal_log::clock;

struct RefusalLog : ::testing::Test {
    std::vector<std::string> lines;
    ph_event_sink sink = [this](std::string_view line) { lines.emplace_back(line); };
    const clock::time_point t0 = clock::now();
};

TEST_F(RefusalLog, OneLinePerAddressAndReasonPerInterval) {
    ph_refusal_log log(sink, 60s, 3600s);
    const auto a = make_address("10.0.0.1");
    const auto b = make_address("10.0.0.2");
    struct step {
        clock::duration at;
        ph_refusal reason;
        boost::asio::ip::address sender;
        bool written;
    };
    const std::vector<step> steps = {
        {0s, ph_refusal::too_many_from_address, a, true},
        {1s, ph_refusal::too_many_from_address, a, false},
        {59s, ph_refusal::too_many_from_address, a, false},
        {2s, ph_refusal::too_many_from_address, b, true},    // another address
        {3s, ph_refusal::too_many_bytes, a, true},           // another reason
        {60s, ph_refusal::too_many_from_address, a, true},   // a minute on
        {61s, ph_refusal::too_many_from_address, a, false},
        {0s, ph_refusal::address_not_allowed, a, true},      // policy: once an hour
        {1800s, ph_refusal::address_not_allowed, a, false},
        {3599s, ph_refusal::token_missing, a, true},
        {3600s, ph_refusal::address_not_allowed, a, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(log.refused(steps[i].reason, steps[i].sender, t0 + steps[i].at), steps[i].written)
            << "step " << i;
    }
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "HTTP receiver, sender 10.0.0.1: refused (503): too many connections from this address");
    EXPECT_EQ(lines[1], "HTTP receiver, sender 10.0.0.2: refused (503): too many connections from this address");
    // The next line counts what went unwritten.
    EXPECT_EQ(lines[3],
              "HTTP receiver, sender 10.0.0.1: refused (503): too many connections from this address "
              "(and 2 more times since the last such line)");
    EXPECT_EQ(lines[4], "HTTP receiver, sender 10.0.0.1: refused (403): address not in the policy's AllowedSenders");
    EXPECT_EQ(lines[6],
              "HTTP receiver, sender 10.0.0.1: refused (403): address not in the policy's AllowedSenders "
              "(and 1 more time since the last such line)");
}

TEST_F(RefusalLog, ManyAddressesCannotGrowItForEver) {
    ph_refusal_log log(sink, 60s, 3600s, 8);
    for (unsigned i = 0; i < 100; ++i) {
        const boost::asio::ip::address sender = boost::asio::ip::address_v4(0x0A000000u + i);
        EXPECT_TRUE(log.refused(ph_refusal::too_many_connections, sender, t0 + 1ms * i));
        EXPECT_LE(log.remembered(), 8u);
    }
    // The newest are still remembered and still held to their minute.
    EXPECT_FALSE(log.refused(ph_refusal::too_many_connections, boost::asio::ip::address_v4(0x0A000000u + 99),
                             t0 + 1s));
    EXPECT_EQ(lines.size(), 100u);
}

TEST_F(RefusalLog, NoSinkIsQuiet) {
    ph_refusal_log log({}, 60s, 3600s);
    EXPECT_TRUE(log.refused(ph_refusal::queue_full, make_address("10.0.0.1"), t0));
    EXPECT_FALSE(log.refused(ph_refusal::queue_full, make_address("10.0.0.1"), t0 + 1s));
}

}  // namespace
}  // namespace korvanel::http
