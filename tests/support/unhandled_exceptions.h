#pragma once

#include <windows.h>

#include <vector>

namespace tesmar::test {

// Stands in for the process's last handler for as long as it lives: it notes the code of each exception
// that no other handler takes, and lets the thread go on after it.
class unhandled_exceptions {
public:
    unhandled_exceptions() : m_previous(SetUnhandledExceptionFilter(note)) { s_codes.clear(); }
    ~unhandled_exceptions() { SetUnhandledExceptionFilter(m_previous); }
    unhandled_exceptions(const unhandled_exceptions&) = delete;
    unhandled_exceptions& operator=(const unhandled_exceptions&) = delete;

    // Since this began.
    const std::vector<DWORD>& codes() const { return s_codes; }

private:
    static LONG WINAPI note(EXCEPTION_POINTERS* exception)
    {
        s_codes.push_back(exception->ExceptionRecord->ExceptionCode);
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    // A filter is a plain function, so what it notes has to live outside any instance.
    inline static std::vector<DWORD> s_codes;
    const LPTOP_LEVEL_EXCEPTION_FILTER m_previous;
};

} // namespace tesmar::test
