// Cost of the completion rule on the receiver thread: one request fed to the
// socket-free reader in reads of a given size, until it decides. "old" is the
// rule as first written (every read re-parses the whole body so far with
// check_json); "new" is ph_request_reader, whose scanner runs the Reader only
// where a document may have ended. Both in the same run, on the same bytes.
// "once" is a single check_json of the whole body: the floor under "new" for
// a document, which the Reader must parse once in any case. The cores are
// shared, so "new" and "once" print the best of five runs; "old" runs once
// (it takes minutes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "http/json_scanner.hpp"
#include "http/request_parser.hpp"
#include "http/request_reader.hpp"

namespace {

using korvanel::http::check_json;
using korvanel::http::ph_json_check;
using korvanel::http::ph_limits;
using korvanel::http::ph_read_outcome;
using korvanel::http::ph_request;
using korvanel::http::ph_request_parser;
using korvanel::http::ph_request_reader;

// The old rule's read path: parse the head, then re-check the whole body.
class old_rule {
public:
    const char* feed(const char* data, std::size_t size) {
        const auto [verdict, consumed] = parser_.parse(request_, data, data + size);
        (void)consumed;
        if (!verdict) return "rejected";
        if (boost::indeterminate(verdict)) return nullptr;
        switch (check_json(request_.body)) {
        case ph_json_check::valid:
            return "queued";
        case ph_json_check::refused:
            return "rejected";
        case ph_json_check::incomplete:
            return request_.body.size() > ph_limits{}.max_body_bytes ? "rejected" : nullptr;
        }
        return nullptr;
    }

private:
    ph_request request_;
    ph_request_parser parser_;
};

class new_rule {
public:
    const char* feed(const char* data, std::size_t size) {
        switch (reader_.feed(data, size).action) {
        case ph_read_outcome::queue:
            return "queued";
        case ph_read_outcome::reject:
            return "rejected";
        default:
            return nullptr;
        }
    }

private:
    ph_request_reader reader_;
};

struct result {
    const char* outcome = "still reading";
    std::size_t bytes = 0;
    double seconds = 0;
};

// One parse of the whole body, as if it had come in a single read.
class once_rule {
public:
    const char* feed(const char* data, std::size_t size) {
        whole_.append(data, size);
        return nullptr;
    }
    const char* finish() {
        const std::size_t body = whole_.find("\r\n\r\n") + 4;
        return check_json(std::string_view(whole_).substr(body)) == ph_json_check::valid
                   ? "queued"
                   : "rejected";
    }

private:
    std::string whole_;
};

template <typename Rule>
result decide_once(const std::string& request, std::size_t piece) {
    Rule rule;
    result r;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < request.size(); at += piece) {
        const std::size_t n = std::min(piece, request.size() - at);
        r.bytes += n;
        if (const char* outcome = rule.feed(request.data() + at, n)) {
            r.outcome = outcome;
            break;
        }
    }
    if constexpr (std::is_same_v<Rule, once_rule>) r.outcome = rule.finish();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

template <typename Rule>
result decide(const std::string& request, std::size_t piece, int runs) {
    result best = decide_once<Rule>(request, piece);
    for (int i = 1; i < runs; ++i) {
        const result r = decide_once<Rule>(request, piece);
        if (r.seconds < best.seconds) best = r;
    }
    return best;
}

// About `size` bytes of notifications with many small members.
std::string many_members(std::size_t size) {
    std::string doc = "{\"MsgType\":\"Batch\",\"Items\":[";
    for (int i = 0; doc.size() < size - 200; ++i) {
        if (i > 0) doc += ',';
        doc += "{\"Id\":" + std::to_string(i) + ",\"Title\":\"\\u65b0\\u90ae\\u4ef6 " +
               std::to_string(i) +
               "\",\"Read\":false,\"Score\":-12.5e-3,\"Tags\":[\"a\",\"b\",null]}";
    }
    return doc + "]}";
}

}  // namespace

int main() {
    constexpr std::size_t mib = 1024 * 1024;
    const std::string head = "POST / HTTP/1.0\r\n\r\n";

    // Both documents end just inside the 1 MiB body limit.
    const std::string structured = head + many_members(mib - 64);
    std::string text = head + "{\"Info\":\"";
    text.append(mib - 64 - 12, 'x');
    text += "\"}";
    // Never closes: refused when it passes the limit.
    std::string array = head + "[0";
    while (array.size() < head.size() + mib + 2048) array += ",0";

    struct run {
        const char* what;
        const std::string* request;
        std::size_t piece;
        bool old_too;  // at small pieces the old rule would take minutes
        bool once_too;
    };
    const run runs[] = {
        {"1 MiB document, many members", &structured, 1024, true, true},
        {"1 MiB document, one long text", &text, 1024, true, true},
        {"never-closing 1 MiB array", &array, 1024, true, false},
        {"1 MiB document, many members", &structured, 8192, true, false},
        {"1 MiB document, many members", &structured, 64, false, false},
        {"never-closing 1 MiB array", &array, 64, false, false},
    };
    std::printf("%-31s %6s %4s %9s %9s %9s\n", "body", "reads", "rule", "outcome", "seconds",
                "ns/byte");
    for (const run& r : runs) {
        const auto print = [&](const char* rule, const result& res) {
            std::printf("%-31s %6zu %4s %9s %9.3f %9.1f\n", r.what, r.piece, rule, res.outcome,
                        res.seconds, res.seconds * 1e9 / static_cast<double>(res.bytes));
        };
        if (r.old_too) print("old", decide<old_rule>(*r.request, r.piece, 1));
        print("new", decide<new_rule>(*r.request, r.piece, 5));
        if (r.once_too) print("once", decide<once_rule>(*r.request, r.request->size(), 5));
    }
    return 0;
}
