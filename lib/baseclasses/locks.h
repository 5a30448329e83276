/*
 * Wraps a Windows critical section in a class that owns it and a guard that holds it for the
 * length of a scope.
 */
#pragma once

#include <windows.h>

namespace tesmar {

// A recursive lock.
class CCritSec {
public:
    CCritSec() { InitializeCriticalSection(&m_section); }
    ~CCritSec() { DeleteCriticalSection(&m_section); }
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    // Says false when the calling thread holds the lock itself, since it may enter again. The
    // answer can be out of date as soon as it is given.
    bool isHeldByAnotherThread()
    {
        if (!TryEnterCriticalSection(&m_section))
            return true;
        LeaveCriticalSection(&m_section);
        return false;
    }

private:
    friend class CAutoLock;
    CRITICAL_SECTION m_section;
};

class [[nodiscard]] CAutoLock {
public:
    explicit CAutoLock(CCritSec& lock) : m_section(lock.m_section) { EnterCriticalSection(&m_section); }
    ~CAutoLock() { LeaveCriticalSection(&m_section); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

} // namespace tesmar
