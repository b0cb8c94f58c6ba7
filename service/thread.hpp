#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <functional>

#include "service/critical_section.hpp"

namespace korvanel {

namespace http {
class ph_http_server;
}

// Worker-thread base: a stop flag and a pause flag, each behind its own
// critical section (spin count 4000), and one operation, Run.
//
// The thread is created suspended and only released by Start(), which each
// derived constructor calls as its last step: the thread can never enter
// Run before the derived object is complete (and so never runs the empty
// base Run by accident).
class CThread {
public:
    static constexpr DWORD kSpinCount = 4000;

    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    virtual void Run() {}

    void RequestStop();
    bool IsStopRequested();
    // Also wakes the thread from WaitForChange or WaitForWork to see it.
    void SetPause(bool pause);
    bool IsPauseRequested();
    bool IsFinished() const { return m_bFinished.load(); }
    // Waits for the thread to end; false when it is still running after `ms`.
    bool WaitFinished(DWORD ms) const;

protected:
    explicit CThread(void* context);
    void Start();
    // Sleeps `ms`, waking early on a stop request; false when stopping.
    bool SleepUnlessStopped(DWORD ms);
    enum class Woken { Stop, Change, Work };
    // Sleeps until a stop request or a pause change.
    Woken WaitForChange();
    // Sleeps until a stop request, a pause change or `work` (an auto-reset
    // event) is set. A wait the system refuses (no event) is logged once and
    // then served by a 20 ms sleep that counts as work: the thread falls
    // back to polling rather than sleeping through work.
    Woken WaitForWork(HANDLE work);
    void SetPaused(bool paused);

    void* const m_pContext;

private:
    friend class CThreadProbe;  // tests read the locks and m_bPaused

    static unsigned __stdcall ThreadEntry(void* self);
    Woken Wait(DWORD count, const HANDLE* handles);

    UniqueHandle m_hThread;
    bool m_bStop = false;  // guarded by m_pStopLock
    // Pointers, as their names say: each lock lives apart from the flags.
    const std::unique_ptr<CriticalSection> m_pStopLock = std::make_unique<CriticalSection>(kSpinCount);
    bool m_bPause = true;    // guarded by m_pPauseLock; a new thread starts paused
    bool m_bPaused = false;  // guarded by m_pPauseLock
    const std::unique_ptr<CriticalSection> m_pPauseLock = std::make_unique<CriticalSection>(kSpinCount);
    std::atomic<bool> m_bFinished{false};
    UniqueHandle m_hStopEvent;  // wakes sleeping passes at once on stop
    UniqueHandle m_hWakeEvent;  // auto-reset: a pause change
    bool m_bWaitFailed = false;  // worker thread only
    bool m_bStarted = false;
};

// Dispatches queued bodies one a pass and sleeps while nothing is queued.
// A body queued after a quiet spell is dispatched at once; passes that take
// a body are kept at least 20 ms apart, so a burst drains one body every
// 20 ms in queue order.
class CGetCommandThread final : public CThread {
public:
    static constexpr DWORD kPassGapMs = 20;
    // One dispatch pass; true when it took a body off the queue.
    using Pass = std::function<bool()>;

    // `queued` is an auto-reset event set after every body queued; the
    // thread borrows it and it must outlive the thread.
    CGetCommandThread(void* context, Pass pass, HANDLE queued);
    void Run() override;

private:
    const Pass m_pass;
    const HANDLE m_hQueued;
};

// Runs the receiver's event loop; creates the receiver first if its owner
// could not, and runs the loop again when it fails.
class CHttpServerThread final : public CThread {
public:
    // What the thread does, given by the receiver's owner.
    struct Steps {
        // The receiver once it listens, else null.
        std::function<http::ph_http_server*()> receiver;
        // Creates the receiver; false while the port can't be had.
        std::function<bool()> listen;
        // Runs the receiver's loop once: true when it ran dry (stopped),
        // false when it failed.
        std::function<bool(http::ph_http_server&)> runOnce;
        DWORD listenRetryMs = 0;  // between attempts to listen
        DWORD loopRestartMs = 0;  // after the loop failed
    };

    CHttpServerThread(void* context, Steps steps);
    void Run() override;

private:
    const Steps m_steps;
};

}  // namespace korvanel
