// Frame timing, switched on by the "Profiling" value under HKEY_CURRENT_USER\Software\Orvane.
#pragma once

#include <dshow.h>

#include <cstdint>

namespace tesmar {

// Its owner sees to it that Init never overlaps a frame.
class CProfileFilter {
public:
    virtual ~CProfileFilter() = default;

    // Restarts the totals and reads the switches, which stay as they are when the value cannot be read.
    void Init();

    void StartFrame();
    // The graph may be null.
    void EndFrame(IFilterGraph* graph, const wchar_t* name);

    // What EndFrame does with the time that it has measured.
    void reportFrame(int64_t micros, IFilterGraph* graph, const wchar_t* name);

private:
    void logFrame(int64_t micros, const wchar_t* name);

    int64_t totalMicros = 0;
    int64_t frameCount = 0;
    int64_t windowMicros = 0;
    int64_t startCount = 0;
    bool logEnabled = false;
    bool statsEnabled = false;
};

// Truncates, and saturates at INT64_MAX. A counter that stands still or runs backwards gives 0.
int64_t ticksToMicros(int64_t ticks, int64_t frequency);

} // namespace tesmar
