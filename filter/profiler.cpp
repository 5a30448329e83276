/*
 * Measures the time from StartFrame to EndFrame with the performance counter and reports it in
 * microseconds to the debugger output, to the graph's statistics, or to both. Both switches start
 * out off, so nothing is measured until Init has read them. While they are off, a frame costs no
 * counter query. The running totals belong to the log alone and stand still while only statistics
 * are on.
 */
#include "filter/profiler.h"

#include "lib/libhelper/com_ptr.h"
#include "lib/libhelper/registry_helper.h"

#include <cstdarg>
#include <cstdio>

namespace tesmar {
namespace {

constexpr const wchar_t* kSwitchKey = L"Software\\Orvane";
constexpr uint32_t kStatisticSwitch = 0x1;
constexpr uint32_t kLogSwitch = 0x2;
constexpr int64_t kWindowFrames = 20;
constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr size_t kTextLimit = 255;

using tText = wchar_t[kTextLimit + 1];

void formatWide(tText& text, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vswprintf_s(text, kTextLimit, format, arguments);
    va_end(arguments);
}

int64_t queryCounter()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t elapsedMicros(int64_t start)
{
    const int64_t ticks = queryCounter() - start;
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return ticksToMicros(ticks, frequency.QuadPart);
}

void reportStatistic(IFilterGraph* graph, const wchar_t* name, double value)
{
    const auto statistics = queryInterface<IAMStats>(graph, IID_IAMStats);
    if (!statistics)
        return;
    // Without an index of its own the value would go to whichever statistic is number 0.
    const bstr_ptr key(SysAllocString(name));
    LONG index = 0;
    // TRUE creates the statistic if the graph has none of this name yet.
    if (key && SUCCEEDED(statistics->GetIndex(key.get(), TRUE, &index)))
        statistics->AddValue(index, value);
}

} // namespace

int64_t ticksToMicros(int64_t ticks, int64_t frequency)
{
    if (ticks <= 0 || frequency <= 0)
        return 0;
    // Whole seconds and the rest are scaled apart, since ticks times a million would overflow far
    // sooner. At 10 MHz, 25,000,000 ticks are 2 seconds and 5,000,000 ticks, giving 2,000,000 +
    // 500,000 microseconds.
    const int64_t seconds = ticks / frequency;
    // Below this bound the scaled seconds leave room for the fraction, so the final sum cannot
    // overflow.
    if (seconds >= INT64_MAX / kMicrosPerSecond)
        return INT64_MAX;

    // Only a counter of terahertz has a fraction too long to scale, and it can spare the low bits.
    int64_t fraction = ticks % frequency;
    for (; frequency > INT64_MAX / kMicrosPerSecond; frequency /= 2)
        fraction /= 2;
    return seconds * kMicrosPerSecond + fraction * kMicrosPerSecond / frequency;
}

void CProfileFilter::Init()
{
    totalMicros = frameCount = windowMicros = 0;

    reg_key key = openUserKey(kSwitchKey, KEY_READ);
    // The 32-bit registry view is tried only if the key fails to open, not if the key merely lacks
    // the value.
    if (!key)
        key = openUserKey(kSwitchKey, KEY_READ | KEY_WOW64_32KEY);
    uint32_t switches = 0;
    if (key && readDword(key, L"Profiling", switches) == ERROR_SUCCESS) {
        logEnabled = (switches & kLogSwitch) != 0;
        statsEnabled = (switches & kStatisticSwitch) != 0;
    }
}

void CProfileFilter::StartFrame()
{
    if (logEnabled || statsEnabled)
        startCount = queryCounter();
}

void CProfileFilter::EndFrame(IFilterGraph* graph, const wchar_t* name)
{
    if (logEnabled || statsEnabled)
        reportFrame(elapsedMicros(startCount), graph, name);
}

void CProfileFilter::reportFrame(int64_t micros, IFilterGraph* graph, const wchar_t* name)
{
    if (logEnabled)
        logFrame(micros, name);
    if (graph && statsEnabled) {
        // Those who read the statistic know it by this spelling.
        tText statistic{};
        formatWide(statistic, L"%s time per frame in mikroseconds.", name);
        reportStatistic(graph, statistic, static_cast<double>(micros));
    }
}

void CProfileFilter::logFrame(int64_t micros, const wchar_t* name)
{
    // The window restarts every 20 frames and does not slide. For frame 23 the count is still 22,
    // so this gives 3 and the mean covers frames 21 to 23.
    const int64_t framesInWindow = frameCount % kWindowFrames + 1;
    windowMicros = (framesInWindow == 1 ? 0 : windowMicros) + micros;
    totalMicros += micros;
    // Counted before the averages are taken, so the first frame divides by 1 and not by 0.
    ++frameCount;

    tText line{};
    formatWide(line, L"%s : Instance=%s frame=%I64d, transT=%I64d, midT=%I64d, mid20T=%I64d\n", name, L"",
               frameCount, micros, totalMicros / frameCount, windowMicros / framesInWindow);
    OutputDebugStringW(line);
}

} // namespace tesmar
