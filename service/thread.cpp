#include "service/thread.hpp"

#include <process.h>

#include <utility>

#include "log/write_log.hpp"

namespace korvanel {

namespace {
// The old dispatcher pace, for a thread whose events are broken.
constexpr DWORD kPollMsWithoutEvents = 20;
}  // namespace

CThread::CThread(void* context)
    : m_pContext(context),
      m_hStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hWakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    m_hThread = UniqueHandle(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &CThread::ThreadEntry, this, CREATE_SUSPENDED, nullptr)));
}

CThread::~CThread() {
    // Owners stop and wait for the thread first; a thread that would not end
    // is abandoned together with its object, never destroyed under it.
    if (m_bStarted) {
        RequestStop();
        WaitFinished(INFINITE);
    } else if (m_hThread) {
        // Never released: let it run the (empty) entry to its end.
        m_bFinished = true;
        RequestStop();
        ResumeThread(m_hThread.Get());
        WaitForSingleObject(m_hThread.Get(), INFINITE);
    }
}

void CThread::Start() {
    m_bStarted = true;
    ResumeThread(m_hThread.Get());
}

unsigned __stdcall CThread::ThreadEntry(void* self) {
    auto* thread = static_cast<CThread*>(self);
    if (!thread->m_bFinished.load()) thread->Run();
    thread->m_bFinished = true;
    return 0;
}

void CThread::RequestStop() {
    {
        CriticalSectionLock hold(*m_pStopLock);
        m_bStop = true;
    }
    SetEvent(m_hStopEvent.Get());
}

bool CThread::IsStopRequested() {
    CriticalSectionLock hold(*m_pStopLock);
    return m_bStop;
}

void CThread::SetPause(bool pause) {
    {
        CriticalSectionLock hold(*m_pPauseLock);
        m_bPause = pause;
    }
    SetEvent(m_hWakeEvent.Get());
}

bool CThread::IsPauseRequested() {
    CriticalSectionLock hold(*m_pPauseLock);
    return m_bPause;
}

void CThread::SetPaused(bool paused) {
    CriticalSectionLock hold(*m_pPauseLock);
    m_bPaused = paused;
}

bool CThread::WaitFinished(DWORD ms) const {
    if (!m_hThread) return true;
    // The thread may be inside a SendMessageW to this very thread: keep
    // delivering sent messages while waiting, or neither could go on.
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        DWORD remaining = INFINITE;
        if (ms != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        }
        const HANDLE handle = m_hThread.Get();
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, remaining, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0) return true;
        if (result != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

bool CThread::SleepUnlessStopped(DWORD ms) {
    return WaitForSingleObject(m_hStopEvent.Get(), ms) == WAIT_TIMEOUT;
}

CThread::Woken CThread::WaitForChange() {
    const HANDLE handles[] = {m_hStopEvent.Get(), m_hWakeEvent.Get()};
    return Wait(2, handles);
}

CThread::Woken CThread::WaitForWork(HANDLE work) {
    const HANDLE handles[] = {m_hStopEvent.Get(), m_hWakeEvent.Get(), work};
    return Wait(3, handles);
}

CThread::Woken CThread::Wait(DWORD count, const HANDLE* handles) {
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0) return Woken::Stop;
    if (result == WAIT_OBJECT_0 + 1) return Woken::Change;
    if (result == WAIT_OBJECT_0 + 2 && count == 3) return Woken::Work;
    if (!m_bWaitFailed) {
        m_bWaitFailed = true;
        WriteLog(L"Worker thread cannot wait for work (wait result %lu, error %lu); polling instead",
                 static_cast<unsigned long>(result), static_cast<unsigned long>(GetLastError()));
    }
    Sleep(kPollMsWithoutEvents);
    return IsStopRequested() ? Woken::Stop : Woken::Work;
}

CGetCommandThread::CGetCommandThread(void* context, Pass pass, HANDLE queued)
    : CThread(context), m_pass(std::move(pass)), m_hQueued(queued) {
    Start();
}

void CGetCommandThread::Run() {
    // Due at once on start and on resume: bodies may have been queued
    // before anyone could wake this thread, or while it was paused.
    bool passDue = true;
    while (!IsStopRequested()) {
        if (IsPauseRequested()) {
            SetPaused(true);
            if (WaitForChange() == Woken::Stop) break;
            passDue = true;
            continue;
        }
        SetPaused(false);
        if (!passDue) {
            // Nothing was queued at the last pass: sleep until something is.
            // After any wake, look at the stop and pause requests first.
            const Woken woken = WaitForWork(m_hQueued);
            if (woken == Woken::Stop) break;
            passDue = woken == Woken::Work;
            continue;
        }
        // Bodies queued from here on set the event again; those queued
        // before are found by this pass or the ones that follow it.
        ResetEvent(m_hQueued);
        if (m_pass()) {
            // Keep dispatches apart; then look again without waiting.
            if (!SleepUnlessStopped(kPassGapMs)) break;
        } else {
            passDue = false;
        }
    }
}

CHttpServerThread::CHttpServerThread(void* context, Steps steps)
    : CThread(context), m_steps(std::move(steps)) {
    Start();
}

void CHttpServerThread::Run() {
    while (!IsStopRequested()) {
        http::ph_http_server* receiver = m_steps.receiver();
        if (receiver == nullptr) {
            if (!m_steps.listen()) SleepUnlessStopped(m_steps.listenRetryMs);
            continue;
        }
        if (m_steps.runOnce(*receiver)) return;  // the loop ran dry: stopped
        SleepUnlessStopped(m_steps.loopRestartMs);
    }
}

}  // namespace korvanel
