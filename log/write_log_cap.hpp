#pragma once
// The size cap of the day's log. Product code needs nothing from here: it
// is the log's own business, shown to tests so they can reach it quickly.
#include <cstdint>

namespace korvanel {

// A flood of remote messages must not fill the disk: past this the day's
// file gets one line saying so and nothing more.
inline constexpr std::uint64_t kDayLogCapBytes = 64ull * 1024 * 1024;

// Tests only: another cap while it lives; it also forgets which file was
// found full, as a restarted program would.
class ScopedLogCapForTesting {
public:
    explicit ScopedLogCapForTesting(std::uint64_t bytes);
    ~ScopedLogCapForTesting();
    ScopedLogCapForTesting(const ScopedLogCapForTesting&) = delete;
    ScopedLogCapForTesting& operator=(const ScopedLogCapForTesting&) = delete;

private:
    std::uint64_t m_previous;
};

}  // namespace korvanel
