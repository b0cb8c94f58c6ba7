#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/thread.hpp"
#include "tests/service/thread_probe.hpp"
#include "tests/support/eventually.hpp"

namespace korvanel {
namespace {

using test_support::eventually;

// A derived thread whose construction takes a while after the base part is
// done: exactly the window in which a thread started by the base would run
// the empty base Run.
class SlowToBuild final : public CThread {
public:
    explicit SlowToBuild(std::atomic<int>* runs) : CThread(runs) {
        Sleep(50);
        Start();
    }
    void Run() override { static_cast<std::atomic<int>*>(m_pContext)->fetch_add(1); }
};

// Mend: the thread never enters Run before the derived object is complete.
TEST(CThread, RunsTheDerivedRunExactlyOnce) {
    for (int i = 0; i < 5; ++i) {
        std::atomic<int> runs{0};
        SlowToBuild thread(&runs);
        ASSERT_TRUE(thread.WaitFinished(5000));
        EXPECT_EQ(runs.load(), 1);
        EXPECT_TRUE(thread.IsFinished());
    }
}

TEST(CThread, FlagsStartPausedBehindSpinningLocks) {
    std::atomic<int> runs{0};
    SlowToBuild thread(&runs);
    EXPECT_EQ(CThreadProbe::StopLockSpinCount(thread), 4000u);
    EXPECT_EQ(CThreadProbe::PauseLockSpinCount(thread), 4000u);
    EXPECT_TRUE(thread.IsPauseRequested());
    EXPECT_FALSE(CThreadProbe::IsPaused(thread));
    thread.SetPause(false);
    EXPECT_FALSE(thread.IsPauseRequested());
    EXPECT_FALSE(thread.IsStopRequested());
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopRequested());
}

// A dispatcher thread over a queue of its own: every pass pops one entry and
// records what it took and when. Bodies are queued the way the receiver does
// it: append, then set the event.
class ScriptedDispatcher {
public:
    using Clock = std::chrono::steady_clock;
    struct Taken {
        std::string body;
        Clock::time_point at;
    };

    ScriptedDispatcher() {
        m_thread = std::make_unique<CGetCommandThread>(
            nullptr, [this] { return Pass(); }, m_queued.Get());
        m_thread->SetPause(false);
    }
    ~ScriptedDispatcher() {
        m_thread->RequestStop();
        m_thread->WaitFinished(5000);
    }
    ScriptedDispatcher(const ScriptedDispatcher&) = delete;
    ScriptedDispatcher& operator=(const ScriptedDispatcher&) = delete;

    CGetCommandThread& Thread() { return *m_thread; }

    void Queue(const std::vector<std::string>& bodies) {
        for (const auto& body : bodies) {
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                m_queue.push_back(body);
            }
            SetEvent(m_queued.Get());
        }
    }
    int Passes() {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_passes;
    }
    std::vector<Taken> TakenSoFar() {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_taken;
    }

private:
    bool Pass() {
        const std::lock_guard<std::mutex> hold(m_lock);
        ++m_passes;
        if (m_queue.empty()) return false;
        m_taken.push_back({m_queue.front(), Clock::now()});
        m_queue.pop_front();
        return true;
    }

    UniqueHandle m_queued{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // outlives the thread
    std::mutex m_lock;
    std::deque<std::string> m_queue;
    int m_passes = 0;
    std::vector<Taken> m_taken;
    std::unique_ptr<CGetCommandThread> m_thread;
};

struct DispatchLoop : ::testing::Test {
    ScriptedDispatcher d;
    void SetUp() override {
        ASSERT_TRUE(eventually([&] { return d.Passes() >= 1; }));  // the pass on start
    }
};

// The point of the event: a 20 ms poll made about fifteen passes here.
TEST_F(DispatchLoop, MakesNoPassWhileNothingIsQueued) {
    Sleep(300);
    EXPECT_EQ(d.Passes(), 1);
}

TEST_F(DispatchLoop, OneBodyIsTakenThenTheThreadSleepsAgain) {
    d.Queue({"a"});
    ASSERT_TRUE(eventually([&] { return d.TakenSoFar().size() == 1; }));
    Sleep(200);
    // The pass on start, the one that took "a", and one look after the gap.
    EXPECT_EQ(d.Passes(), 3);
    EXPECT_EQ(d.TakenSoFar()[0].body, "a");
}

TEST_F(DispatchLoop, BurstDrainsOneBodyPerGapInQueueOrder) {
    d.Queue({"1", "2", "3"});
    ASSERT_TRUE(eventually([&] { return d.TakenSoFar().size() == 3; }));
    const auto taken = d.TakenSoFar();
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].body, std::to_string(i + 1));
        if (i > 0) {
            // 20 ms less the system timer's granularity.
            EXPECT_GE(taken[i].at - taken[i - 1].at, std::chrono::milliseconds(15)) << i;
        }
    }
}

TEST_F(DispatchLoop, PausedThreadTakesNothingUntilResumed) {
    d.Thread().SetPause(true);
    ASSERT_TRUE(eventually([&] { return CThreadProbe::IsPaused(d.Thread()); }));
    const int passes = d.Passes();
    d.Queue({"x", "y"});
    Sleep(100);
    EXPECT_EQ(d.Passes(), passes);
    EXPECT_TRUE(d.TakenSoFar().empty());

    d.Thread().SetPause(false);
    ASSERT_TRUE(eventually([&] { return d.TakenSoFar().size() == 2; }));
    EXPECT_FALSE(CThreadProbe::IsPaused(d.Thread()));
    EXPECT_EQ(d.TakenSoFar()[0].body, "x");
    EXPECT_EQ(d.TakenSoFar()[1].body, "y");
}

// Sleeping for work, sleeping paused, sleeping out the gap after a body: a
// stop request ends the thread from each.
TEST(DispatchLoopStop, EndsTheThreadWhereverItSleeps) {
    const struct {
        const char* name;
        std::function<void(ScriptedDispatcher&)> reach;
    } states[] = {
        {"idle", [](ScriptedDispatcher&) {}},
        {"paused",
         [](ScriptedDispatcher& d) {
             d.Thread().SetPause(true);
             EXPECT_TRUE(eventually([&] { return CThreadProbe::IsPaused(d.Thread()); }));
         }},
        {"between_bodies",
         [](ScriptedDispatcher& d) {
             d.Queue({"a", "b"});
             EXPECT_TRUE(eventually([&] { return !d.TakenSoFar().empty(); }));
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ScriptedDispatcher d;
        ASSERT_TRUE(eventually([&] { return d.Passes() >= 1; }));
        state.reach(d);
        d.Thread().RequestStop();
        EXPECT_TRUE(d.Thread().WaitFinished(2000));
    }
}

}  // namespace
}  // namespace korvanel
