// The main of every test program.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <ranges>
#include <vector>

namespace tesmar::test {
namespace {

// Under Wine, a 32-bit process that ends while one of its threads is still starting can be brought down on
// its way out, after every test has passed. A short test program often ends just so: GoogleTest starts a
// thread of its own when a thread first uses SCOPED_TRACE, and the platform's graph starts others. So a test
// program ends only once each of its threads has come through its start, which a thread has done when the
// loader calls this program's thread-attach callback on it.
//
// Elsewhere a process may end whatever its threads are doing, and there is nothing to wait for.

constexpr DWORD kPatienceMs = 60'000;
constexpr size_t kMostThreads = 1024;

// The live threads that have come through their start; 0 marks a free entry. A thread that finds no free
// entry stays unrecorded, and it keeps the program waiting until it ends.
SRWLOCK g_lock = SRWLOCK_INIT;
DWORD g_started[kMostThreads];
std::atomic<HANDLE> g_onStart;

bool hasStarted(DWORD thread)
{
    AcquireSRWLockShared(&g_lock);
    const bool started = std::ranges::find(g_started, thread) != std::end(g_started);
    ReleaseSRWLockShared(&g_lock);
    return started;
}

// Runs on each thread as it starts and as it ends, before the C++ run time of this program is set up and
// after it has been torn down, so it uses nothing that needs a constructor.
void NTAPI noteThread(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_THREAD_ATTACH && reason != DLL_THREAD_DETACH)
        return;
    const DWORD self = GetCurrentThreadId();
    const bool attach = reason == DLL_THREAD_ATTACH;
    AcquireSRWLockExclusive(&g_lock);
    if (DWORD* const entry = std::ranges::find(g_started, attach ? 0 : self); entry != std::end(g_started))
        *entry = attach ? self : 0;
    ReleaseSRWLockExclusive(&g_lock);
    if (const HANDLE onStart = g_onStart; attach && onStart)
        SetEvent(onStart);
}

// The loader calls the callbacks in the order of their sections' names, and .CRT$XLZ ends the list, so this
// one comes after those of the run-time libraries.
__attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK g_noteThread = noteThread;

using unique_handle = std::unique_ptr<void, decltype(&CloseHandle)>;

unique_handle openThread(DWORD id)
{
    return {OpenThread(SYNCHRONIZE, FALSE, id), CloseHandle};
}

struct tStartingThread {
    DWORD id;
    unique_handle handle; // signalled once the thread has ended
};

std::vector<DWORD> threadsOfThisProcess()
{
    const unique_handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0), CloseHandle);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::vector<DWORD> threads;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            threads.push_back(entry.th32ThreadID);
    return threads;
}

// The threads of this process, but the calling one, that are alive and have not yet come through their
// start.
std::vector<tStartingThread> startingThreads()
{
    std::vector<tStartingThread> starting;
    for (const DWORD id : threadsOfThisProcess()) {
        if (id == GetCurrentThreadId() || hasStarted(id))
            continue;
        if (unique_handle thread = openThread(id);
            thread && WaitForSingleObject(thread.get(), 0) == WAIT_TIMEOUT)
            starting.push_back({id, std::move(thread)});
    }
    return starting;
}

// Waits until every thread of this process has come through its start or has ended. Gives false, and says
// which threads are still starting, if that takes longer than any start could.
bool awaitThreadStarts()
{
    // Never closed, since a thread may still set it as the process ends.
    const HANDLE onStart = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_onStart = onStart;
    const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    for (std::vector starting = startingThreads(); !starting.empty(); starting = startingThreads()) {
        std::vector<HANDLE> events{onStart};
        for (const tStartingThread& thread : starting | std::views::take(MAXIMUM_WAIT_OBJECTS - 1))
            events.push_back(thread.handle.get());
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline || WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                                      static_cast<DWORD>(deadline - now)) == WAIT_TIMEOUT) {
            for (const tStartingThread& thread : starting)
                std::fprintf(stderr, "Thread %lu has not come through its start after %lu s.\n", thread.id,
                             kPatienceMs / 1000);
            return false;
        }
    }
    return true;
}

} // namespace
} // namespace tesmar::test
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    if (!tesmar::test::awaitThreadStarts())
        return EXIT_FAILURE;
#endif
    return result;
}
