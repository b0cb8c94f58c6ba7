#pragma once
// What tests may change about the day's log: its folder and its size cap.
// Product code needs nothing from here.
#include <cstdint>
#include <string>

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

// Points the log elsewhere; an empty path restores the fixed one.
void SetLogDirectoryForTesting(const std::wstring& directory);

}  // namespace korvanel
