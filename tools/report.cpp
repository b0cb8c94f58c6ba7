/*
 * Turns each host's outcome into an exit code, a line for a person and a one-line JSON object, and
 * folds a fleet's results into a tally. Both callers and tally::add use exit_code_for as the one
 * mapping. add files each result under its exit code and, for outcomes without a column of their
 * own, under a finer label. summary and exit read only those counts, so every host must be added
 * before either is read.
 */
#include "tools/report.hpp"

#include <json/value.h>
#include <json/writer.h>

namespace korvanel::send {

// Outcome failed, like any value not listed, falls out of the switch to exit_failure.
exit_code exit_code_for(outcome o) {
    switch (o) {
    case outcome::delivered:
        return exit_ok;
    case outcome::answered:
        return exit_http_status;
    case outcome::refused:
        return exit_refused;
    case outcome::timed_out:
        return exit_timed_out;
    case outcome::unresolved:
        return exit_unresolved;
    case outcome::failed:
        break;
    }
    return exit_failure;
}

std::string result_line(const host_result& result) {
    std::string line = result.host + " " + outcome_name(result.outcome) + " " +
                       (result.address.empty() ? std::string("-") : result.address) + " " +
                       std::to_string(result.elapsed.count()) + "ms";
    if (!result.detail.empty()) line += " " + result.detail;
    return line;
}

std::string result_json_line(const host_result& result) {
    Json::Value line(Json::objectValue);
    line["host"] = result.host;
    // An empty address or a zero status becomes JSON null rather than "" or 0.
    line["address"] = result.address.empty() ? Json::Value() : Json::Value(result.address);
    line["outcome"] = outcome_name(result.outcome);
    line["status"] = result.status == 0 ? Json::Value() : Json::Value(result.status);
    line["milliseconds"] = static_cast<Json::Int64>(result.elapsed.count());
    if (!result.detail.empty()) line["detail"] = result.detail;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, line);
}

void tally::add(const host_result& result) {
    ++hosts_;
    ++by_exit_[exit_code_for(result.outcome)];
    switch (result.outcome) {
    case outcome::delivered:
    case outcome::refused:
    case outcome::timed_out:
        break;
    case outcome::answered:
        // Answers are split by status, so 3 hosts answering 503 and 1 answering 404 show as "1
        // answered 404, 3 answered 503", in map key order.
        ++other_["answered " + std::to_string(result.status)];
        break;
    case outcome::unresolved:
    case outcome::failed:
        ++other_[outcome_name(result.outcome)];
        break;
    }
}

std::string tally::summary() const {
    std::size_t other = 0;
    std::string kinds;
    // other sums the finer labels, which cover exactly answered, unresolved and failed, the
    // outcomes with no column of their own.
    for (const auto& [kind, count] : other_) {
        other += count;
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    }
    std::string text = std::to_string(hosts_) + (hosts_ == 1 ? " host: " : " hosts: ") +
                       std::to_string(by_exit_[exit_ok]) + " delivered, " +
                       std::to_string(by_exit_[exit_refused]) + " refused, " +
                       std::to_string(by_exit_[exit_timed_out]) + " timed out, " + std::to_string(other) +
                       " other";
    if (!kinds.empty()) text += " (" + kinds + ")";
    return text;
}

exit_code tally::exit() const {
    exit_code worst = exit_ok;
    std::size_t most = 0;
    // Code 0 is skipped, and only a strictly larger count takes over, so on a tie the lower code,
    // met first, stays; with no failures worst stays exit_ok.
    for (std::size_t code = 1; code < by_exit_.size(); ++code) {
        if (by_exit_[code] > most) {
            most = by_exit_[code];
            worst = static_cast<exit_code>(code);
        }
    }
    return worst;
}

}  // namespace korvanel::send
