#pragma once
// What the tests read of a CThread beyond its interface: the spin counts of
// its locks and whether its loop has acknowledged a pause.
#include "service/thread.hpp"

namespace korvanel {

class CThreadProbe {
public:
    static DWORD StopLockSpinCount(const CThread& thread) { return thread.m_pStopLock->SpinCount(); }
    static DWORD PauseLockSpinCount(const CThread& thread) { return thread.m_pPauseLock->SpinCount(); }
    static bool IsPaused(const CThread& thread) {
        CriticalSectionLock hold(*thread.m_pPauseLock);
        return thread.m_bPaused;
    }
};

}  // namespace korvanel
