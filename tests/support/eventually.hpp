#pragma once
// Waiting in tests for what another thread or process brings about.
#include <chrono>
#include <thread>

namespace test_support {

// Polls `condition` every `step` until it holds (true) or `limit` has passed
// (one last look decides).
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5),
                std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace test_support
