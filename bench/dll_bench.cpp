// What the DLL adds to a frame: the time from the input pin's Receive to delivery, against the bare routine
// on the same two buffers in the same process. The two take turns, and each figure is a median. Part of the
// DLL's time is the platform's allocator handing out the output buffer, which is therefore timed as well.
//
//   dll_bench FRAMES
#include "bench/noise.h"
#include "compat/transform_method.h"
#include "engine/demosaic.h"
#include "examples/simulated_camera.h"
#include "filter/interfaces.h"
#include "tests/support/loaded_server.h"
#include "tests/support/probe_sink.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>

namespace tesmar::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// S_FALSE and other success codes count as failures too, so Run must have brought the whole graph
// to the running state before anything is timed.
void check(HRESULT result)
{
    if (result != S_OK)
        throw std::runtime_error("a call into the graph failed");
}

// Sorts the caller's vector in place, so the frame order is lost. The vector must not be empty,
// which main ensures by refusing 0 frames. An even count takes the upper of the two middle values:
// of 4 times, the third smallest.
double medianMicros(std::vector<Clock::duration>& times)
{
    std::sort(times.begin(), times.end());
    return std::chrono::duration<double, std::micro>(times[times.size() / 2]).count();
}

// Signed, so that a working set that has shrunk gives a negative growth instead of wrapping round.
ptrdiff_t residentBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<ptrdiff_t>(counters.WorkingSetSize);
}

// Both branches convert a GBGB pattern bottom-up: the engine through its row type and a topDown of
// false, the compatibility routine through the flags 1 and 0 and a positive height.
void convertBare(int32_t algorithm, int bytesPerPixel, const uint8_t* source, uint8_t* dest)
{
    if (algorithm == kAlgorithmEngine) {
        const tFrameDesc desc{dest,   0,       bytesPerPixel == 3 ? kFourccRGB24 : kFourccRGB32,
                              kWidth, kHeight, bytesPerPixel * kWidth};
        const tDemosaicSettings settings{};
        demosaicFrame(&desc, source, eRowGBGB, false, &settings);
    } else {
        const tTesmarOptions options{1, 0, 0, tTesmarOptions::eEdgeSensing};
        (bytesPerPixel == 3 ? guardedCompatRGB24 : guardedCompatRGB32)(source, dest, kWidth, kHeight,
                                                                       &options);
    }
}

void measure(const loaded_server& server, int32_t algorithm, int bytesPerPixel, size_t frames)
{
    const com_ptr<CSimulatedCamera> camera(
        new CSimulatedCamera(videoType(subtypeOf("BY8 "), kWidth, kHeight), tDriver{}));
    const com_ptr<CProbeSink> sink(new CProbeSink);
    const auto filter = server.create<IBaseFilter>(CLSID_TesmarTransform);
    check(queryInterface<ITesmarTransform2>(filter.get(), IID_ITesmarTransform2)->SetAlgorithm(algorithm));

    com_ptr<IFilterGraph> graph;
    check(createInstance(CLSID_FilterGraph, graph));
    for (IBaseFilter* const member :
         std::initializer_list<IBaseFilter*>{camera.get(), filter.get(), sink.get()})
        check(graph->AddFilter(member, nullptr));
    const CMediaType output = videoType(bytesPerPixel == 3 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_RGB32, kWidth,
                                        kHeight, 8 * bytesPerPixel);
    check(graph->ConnectDirect(&camera->pin(), pinOf(*filter, L"In").get(), nullptr));
    // Unlike the connection before it, this one names its type, so the pins cannot settle on
    // another pixel size than the one being measured.
    check(graph->ConnectDirect(pinOf(*filter, L"Out").get(), &sink->pin, &output));
    const auto control = queryInterface<IMediaControl>(graph.get(), IID_IMediaControl);
    check(control->Run());

    Clock::time_point delivery;
    uint8_t* dest = nullptr;
    // The clock is read before anything else, so that looking up the buffer is not counted. dest
    // keeps the address for the bare conversion that follows.
    sink->pin.onSample = [&](IMediaSample& delivered) {
        delivery = Clock::now();
        dest = dataOf(delivered).data();
        return S_OK;
    };
    const com_ptr<IMediaSample> sample = camera->expose(noise(size_t{kWidth} * kHeight));
    std::vector<Clock::duration> throughDll(frames), bare(frames), allocator(frames);
    ptrdiff_t residentAfterFirst = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        const Clock::time_point receipt = Clock::now();
        check(camera->pin().Deliver(sample.get()));
        // The handler stamps delivery while Deliver is still under way, so the way back from the
        // sink is left out. This needs the sample to have reached the sink by the time Deliver
        // returns.
        throughDll[frame] = delivery - receipt;

        const Clock::time_point start = Clock::now();
        convertBare(algorithm, bytesPerPixel, dataOf(*sample).data(), dest);
        bare[frame] = Clock::now() - start;

        // The buffer is held for one turn of the loop and goes back to the allocator at its end.
        // Held longer, it could leave the pool empty, and GetBuffer would then wait for a free
        // one.
        com_ptr<IMediaSample> buffer;
        const Clock::time_point request = Clock::now();
        check(sink->pin.agreedAllocator->GetBuffer(buffer.put(), nullptr, nullptr, 0));
        allocator[frame] = Clock::now() - request;

        // Memory that is set up once and then kept is charged to the first frame, so growth counts
        // from the end of that frame.
        if (frame == 0)
            residentAfterFirst = residentBytes();
    }
    const ptrdiff_t growth = residentBytes() - residentAfterFirst;
    check(control->Stop());

    const double dllMicros = medianMicros(throughDll);
    const double bareMicros = medianMicros(bare);
    std::printf("| %-12s %-6s | %7.0f us | %7.0f us | %6.3fx | %6.0f us | %9td KiB |\n",
                algorithm == kAlgorithmEngine ? "engine" : "edge sensing",
                bytesPerPixel == 3 ? "BGR24" : "BGRX32", dllMicros, bareMicros, dllMicros / bareMicros,
                medianMicros(allocator), growth / 1024);
}

} // namespace
} // namespace tesmar::test

int main(int argc, char** argv)
{
    using namespace tesmar;
    try {
        // A missing or surplus argument becomes 0 and takes the usage path. Text that does not
        // start with a number makes stoul throw, which the handler below reports.
        const size_t frames = argc == 2 ? std::stoul(argv[1]) : 0;
        if (frames == 0)
            throw std::runtime_error("usage: dll_bench FRAMES");
        // Declared before the server and therefore destroyed after it, so COM stays initialised
        // until the server is gone.
        const com_scope com(COINIT_MULTITHREADED);
        const test::loaded_server server;
        std::printf(
            "\n| 1920x1080, %zu-bit   |        DLL |       bare |   ratio | GetBuffer | memory growth |\n"
            "|---------------------|-----------:|-----------:|--------:|----------:|--------------:|\n",
            8 * sizeof(void*));
        for (const int32_t algorithm : {kAlgorithmEngine, kAlgorithmCompatibility})
            for (const int bytesPerPixel : {4, 3})
                test::measure(server, algorithm, bytesPerPixel, frames);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dll_bench: %s\n", error.what());
        return 1;
    }
}
