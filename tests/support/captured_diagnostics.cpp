/*
 * Runs a piece of work and returns the diagnostics written meanwhile. On Windows a vectored
 * exception handler gathers the text in g_captured; elsewhere googletest captures standard error.
 * That state is shared and has no lock, so captures must not nest or overlap.
 */
#include "tests/support/captured_diagnostics.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <utility>
#endif

namespace tesmar::test {

#ifdef _WIN32

namespace {

std::string g_captured;

// Debugger output travels as an exception, whose second parameter is the text.
LONG CALLBACK captureDebugOutput(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != DBG_PRINTEXCEPTION_C)
        return EXCEPTION_CONTINUE_SEARCH;
    g_captured += reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    // Marks the exception as handled, so the code that wrote the text carries on.
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

std::string diagnosticsOf(const std::function<void()>& work)
{
    // TRUE puts this handler ahead of those already registered. The unique_ptr removes it even
    // when the work throws.
    const std::unique_ptr<void, decltype(&RemoveVectoredExceptionHandler)> handler(
        AddVectoredExceptionHandler(TRUE, captureDebugOutput), RemoveVectoredExceptionHandler);
    work();
    // Empties the buffer too, so the next capture starts from nothing.
    return std::exchange(g_captured, {});
}

#else

std::string diagnosticsOf(const std::function<void()>& work)
{
    testing::internal::CaptureStderr();
    work();
    return testing::internal::GetCapturedStderr();
}

#endif

} // namespace tesmar::test
