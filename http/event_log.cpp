/*
 * Writes refusal lines to a sink, throttled per pair of sender address and reason. refused writes
 * the first line for a pair at once and only counts repeats that fall within the reason's
 * interval. That count is folded into the next line it writes. make_room bounds how many pairs are
 * remembered, and a mutex guards them, so refused and remembered can be called from more than one
 * thread.
 */
#include "http/event_log.hpp"

#include <algorithm>

namespace korvanel::http {

std::string_view describe(ph_refusal reason) {
    switch (reason) {
    case ph_refusal::address_not_allowed:
        return "refused (403): address not in the policy's AllowedSenders";
    case ph_refusal::token_missing:
        return "refused (401): no valid bearer token (the policy's SenderToken)";
    case ph_refusal::too_many_connections:
        return "refused (503): the receiver's connection limit is reached";
    case ph_refusal::too_many_from_address:
        return "refused (503): too many connections from this address";
    case ph_refusal::too_many_bytes:
        return "refused (503): request bytes held by all connections at the limit";
    case ph_refusal::queue_full:
        return "refused (503): the message queue is full";
    case ph_refusal::sender_queue_full:
        return "refused (503): this address holds its whole share of the message queue";
    case ph_refusal::idle_timeout:
        return "closed: nothing arrived for too long before the request was complete";
    case ph_refusal::request_timeout:
        return "closed: the request took too long to arrive";
    }
    // Reached only for a value outside the named reasons.
    return "refused";
}

ph_refusal_log::ph_refusal_log(ph_event_sink sink, clock::duration interval,
                               clock::duration policy_interval, std::size_t max_remembered)
    : sink_(std::move(sink)),
      interval_(interval),
      policy_interval_(policy_interval),
      max_remembered_(std::max<std::size_t>(max_remembered, 1)) {}

ph_refusal_log::clock::duration ph_refusal_log::interval_for(ph_refusal reason) const {
    // Policy refusals use their own interval, separate from the one for load and timeout refusals.
    const bool policy = reason == ph_refusal::address_not_allowed || reason == ph_refusal::token_missing;
    return policy ? policy_interval_ : interval_;
}

void ph_refusal_log::make_room(clock::time_point now) {
    // Forget what would be written again anyway, then, if still full, the
    // address written longest ago.
    for (auto it = last_.begin(); it != last_.end();) {
        // An expired entry that still has suppressed repeats is kept, so its count still reaches
        // the next line for that pair.
        const bool expired = now - it->second.written >= interval_for(it->first.second);
        it = expired && it->second.unwritten == 0 ? last_.erase(it) : std::next(it);
    }
    if (last_.size() < max_remembered_) return;
    // The map cannot be empty here: it still holds at least max_remembered_ entries, and that
    // value is at least one.
    const auto oldest = std::min_element(last_.begin(), last_.end(), [](const auto& a, const auto& b) {
        return a.second.written < b.second.written;
    });
    last_.erase(oldest);
}

std::size_t ph_refusal_log::remembered() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return last_.size();
}

bool ph_refusal_log::refused(ph_refusal reason, const boost::asio::ip::address& sender,
                             clock::time_point now) {
    const std::lock_guard<std::mutex> hold(mutex_);
    const key k{sender, reason};
    auto it = last_.find(k);
    if (it != last_.end()) {
        // With a 60 s interval, refusals at 0, 10 and 20 s write one line and leave unwritten at
        // 2. A refusal at 70 s then writes a line ending in "(and 2 more times since the last such
        // line)".
        if (now - it->second.written < interval_for(reason)) {
            ++it->second.unwritten;
            return false;
        }
    } else {
        if (last_.size() >= max_remembered_) make_room(now);
        // A new pair always writes its first line at once.
        it = last_.emplace(k, entry{}).first;
    }
    std::string line = "HTTP receiver, sender ";
    line += sender.to_string();
    line += ": ";
    line += describe(reason);
    if (it->second.unwritten > 0) {
        line += " (and ";
        line += std::to_string(it->second.unwritten);
        line += it->second.unwritten == 1 ? " more time" : " more times";
        line += " since the last such line)";
    }
    // Restarts the interval from this line and clears the count.
    it->second = entry{now, 0};
    // The entry is reset and true is returned even when no sink is set.
    if (sink_) sink_(line);
    return true;
}

}  // namespace korvanel::http
