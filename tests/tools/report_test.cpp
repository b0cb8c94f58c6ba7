/*
 * Checks how per-host results become an exit code, a one-line summary and two kinds of result
 * line. Each test builds host_result values and either adds them to a tally or passes one to
 * result_line and result_json_line. It then compares the exit code, the exact text or the parsed
 * JSON fields.
 */
#include "tools/report.hpp"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

namespace korvanel::send {
namespace {

using namespace std::chrono_literals;

// All results share the host "desk", since these tally tests depend only on outcome and status.
// status stays 0 unless an answered case gives one.
host_result result(outcome o, int status = 0) {
    host_result r;
    r.host = "desk";
    r.outcome = o;
    r.status = status;
    return r;
}

TEST(Tally, ExitsWithTheMostCommonFailureAndTheLowerCodeOnATie) {
    struct tally_case {
        std::vector<host_result> results;
        exit_code exit;
    };
    // Each case lists its results and the expected exit code. One refused and two timed out gives
    // exit_timed_out, because timed out occurs twice. One timed out and one refused tie at one
    // each and give exit_refused, the lower code the test name calls for. 401 and 503 both count
    // as answered, so the answered group of two beats the one unresolved.
    const tally_case cases[] = {
        {{result(outcome::delivered)}, exit_ok},
        {{result(outcome::delivered), result(outcome::delivered)}, exit_ok},
        {{result(outcome::delivered), result(outcome::delivered), result(outcome::timed_out)}, exit_timed_out},
        {{result(outcome::refused), result(outcome::timed_out), result(outcome::timed_out)}, exit_timed_out},
        {{result(outcome::timed_out), result(outcome::refused)}, exit_refused},
        {{result(outcome::answered, 401), result(outcome::answered, 503), result(outcome::unresolved)},
         exit_http_status},
        {{result(outcome::failed), result(outcome::unresolved)}, exit_failure},
        {{result(outcome::unresolved)}, exit_unresolved},
    };
    for (const auto& c : cases) {
        tally t;
        for (const auto& r : c.results) t.add(r);
        // Printing the summary on failure shows which counts led to the wrong code.
        EXPECT_EQ(t.exit(), c.exit) << t.summary();
    }
}

TEST(Tally, SummaryCountsTheFourKindsAndNamesTheOthers) {
    tally t;
    for (int i = 0; i < 44; ++i) t.add(result(outcome::delivered));
    t.add(result(outcome::refused));
    t.add(result(outcome::timed_out));
    t.add(result(outcome::answered, 503));
    t.add(result(outcome::answered, 503));
    t.add(result(outcome::answered, 401));
    t.add(result(outcome::unresolved));
    EXPECT_EQ(t.hosts(), 50u);
    // 44 delivered and 6 others make 50 hosts. Refused and timed out have their own counts, while
    // the two 503s, the 401 and the unresolved make up "4 other". The parentheses list these by
    // kind, with the two identical 503 answers merged into one entry.
    EXPECT_EQ(t.summary(),
              "50 hosts: 44 delivered, 1 refused, 1 timed out, 4 other "
              "(1 answered 401, 2 answered 503, 1 unresolved)");

    tally one;
    one.add(result(outcome::delivered));
    // One host takes the singular noun, and with nothing under other the parenthesised list is
    // left out entirely.
    EXPECT_EQ(one.summary(), "1 host: 1 delivered, 0 refused, 0 timed out, 0 other");
}

TEST(ResultLines, ForPeopleAndForPrograms) {
    host_result r;
    r.host = "desk-19";
    r.address = "10.0.0.19:8086";
    r.outcome = outcome::answered;
    r.status = 503;
    r.status_line = "HTTP/1.0 503 Service Unavailable";
    r.detail = "the receiver answered HTTP/1.0 503 Service Unavailable";
    r.elapsed = 12ms;
    EXPECT_EQ(result_line(r), "desk-19 answered 10.0.0.19:8086 12ms the receiver answered HTTP/1.0 503 Service Unavailable");

    const std::string line = result_json_line(r);
    // The JSON form must stay on one line, so that each result is exactly one line of output.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    Json::Value json;
    ASSERT_TRUE(Json::Reader().parse(line, json)) << line;
    EXPECT_EQ(json["host"].asString(), "desk-19");
    EXPECT_EQ(json["address"].asString(), "10.0.0.19:8086");
    EXPECT_EQ(json["outcome"].asString(), "answered");
    EXPECT_EQ(json["status"].asInt(), 503);
    EXPECT_EQ(json["milliseconds"].asInt(), 12);
    EXPECT_EQ(json["detail"].asString(), r.detail);

    host_result unresolved;
    unresolved.host = "desk-\xE4\xBE\x8B";
    unresolved.outcome = outcome::unresolved;
    unresolved.detail = "cannot resolve host";
    // A result with no address prints "-" in that place, and the elapsed time left at its default
    // prints as 0ms.
    EXPECT_EQ(result_line(unresolved), "desk-\xE4\xBE\x8B unresolved - 0ms cannot resolve host");
    ASSERT_TRUE(Json::Reader().parse(result_json_line(unresolved), json));
    // In JSON an absent address and an unset status are null, not an empty string or zero.
    EXPECT_TRUE(json["address"].isNull());
    EXPECT_TRUE(json["status"].isNull());
    EXPECT_EQ(json["host"].asString(), unresolved.host);
}

}  // namespace
}  // namespace korvanel::send
