// Times every road on one thread and prints it as a multiple of the yardstick: a memcpy of 4 bytes per
// pixel of the same frame size, in the same run. Other work on the machine only ever adds time, so each
// figure is the best of its repetitions.
#include "bench/noise.h"
#include "compat/transform_method.h"
#include "engine/demosaic.h"
#include "kernels/frame_limits.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace tesmar {
namespace {

// The default initialisers run in declaration order, so width and height must come before pixels,
// and pixels before the two vectors. {640, 480} gives 307200 pixels and two buffers of 1228800
// bytes. A road reads just the first quarter of source, and a BGR24 result fills three quarters of
// dest.
struct tFrame {
    int32_t width, height;
    size_t pixels = static_cast<size_t>(width * height);
    std::vector<uint8_t> source = noise(4 * pixels); // long enough for the yardstick
    std::vector<uint8_t> dest = std::vector<uint8_t>(4 * pixels);

    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

struct tRoad {
    std::string name;
    std::function<void(tFrame&, Output)> convert;
};

tRoad engineRoad(const std::string& name, int32_t cpuFeatures, int32_t optionFlags)
{
    // All engine roads share one matrix and one set of gains, and optionFlags decides which of
    // them takes effect. The three gains differ, so they cannot all equal kUnity, which would make
    // flagWordFor drop eUseGains and time the plain road instead.
    const tDemosaicSettings settings{1,  optionFlags, cpuFeatures, {90, -12, -12, -12, 90, -12, -12, -12, 90},
                                     80, 72,          60};
    return {name, [settings](tFrame& frame, Output output) {
                const tFrameDesc desc{.destBuffer = frame.dest.data(),
                                      .destLength = 0,
                                      .fourcc = output == Output::eBGR24 ? kFourccRGB24 : kFourccRGB32,
                                      .width = frame.width,
                                      .height = frame.height,
                                      .destStride =
                                          frame.width * static_cast<int32_t>(bytesPerPixel(output))};
                demosaicFrame(&desc, frame.source.data(), eRowGBGB, true, &settings);
            }};
}

tRoad compatRoad(const std::string& name, int32_t mode)
{
    // The first two options, 1 and 0, make firstRowTypeOf return eRowGBGB, and the negative height
    // asks for top-down lines. Both match what engineRoad passes, so the two kinds of road do the
    // same job on the same pattern.
    return {name, [options = tTesmarOptions{1, 0, 0, mode}](tFrame& frame, Output output) {
                const auto entry = output == Output::eBGR24 ? guardedCompatRGB24 : guardedCompatRGB32;
                entry(frame.source.data(), frame.dest.data(), frame.width, -frame.height, &options);
            }};
}

std::vector<tRoad> allRoads()
{
    std::vector<tRoad> roads{compatRoad("nearest neighbour", tTesmarOptions::eNearestNeighbor),
                             compatRoad("bilinear", tTesmarOptions::eBilinear),
                             compatRoad("edge sensing", tTesmarOptions::eEdgeSensing),
                             engineRoad("portable with matrix", 0, eUseMatrix)};
    // selectRowKernel obeys the bits it is given and does not ask the processor, so a family that
    // the machine lacks has to be left out here, or an unknown instruction could end the run.
    const auto addFamily = [&](const std::string& name, int32_t cpuFeatures, bool available) {
        if (!available) {
            std::printf("Skipped: this processor lacks %s.\n", name.c_str());
            return;
        }
        roads.push_back(engineRoad(name + " plain", cpuFeatures, 0));
        roads.push_back(engineRoad(name + " green-equalising", cpuFeatures, eGreenEqualise));
        roads.push_back(engineRoad(name + " with gains", cpuFeatures, eUseGains));
    };
    addFamily("portable", 0, true);
    addFamily("SSE2", eCpuSSE2, true);
    addFamily("SSSE3", eCpuSSSE3, __builtin_cpu_supports("ssse3"));
    addFamily("SSE4.1", eCpuSSE41, __builtin_cpu_supports("sse4.1"));
    return roads;
}

std::string yardstickName(const tFrame& frame)
{
    return "memcpy/" + frame.name();
}

// The name is also the key under which CBestTimes files the result, so registration and printing
// both have to build it here, for example "bilinear/640x480/BGR24".
std::string caseName(const tRoad& road, const tFrame& frame, Output output)
{
    return road.name + "/" + frame.name() + (output == Output::eBGR24 ? "/BGR24" : "/BGRX32");
}

void registerCase(const std::string& name, const std::function<void()>& work)
{
    benchmark::RegisterBenchmark(name.c_str(), [work](benchmark::State& state) {
        for ([[maybe_unused]] auto iteration : state) {
            work();
            // Makes the compiler assume that the destination is read, so that it cannot drop the
            // writes being timed.
            benchmark::ClobberMemory();
        }
    })->UseRealTime();
}

class CBestTimes : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& /*context*/) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions the library also reports means, medians and the like, which are not
            // times of a run.
            if (run.run_type != Run::RT_Iteration)
                continue;
            const double time = run.GetAdjustedRealTime();
            // try_emplace inserts the first time and otherwise returns the entry already there, so
            // best refers to the stored minimum either way. Times of 120, 100 and 110 leave 100.
            double& best = m_nanoseconds.try_emplace(run.run_name.function_name, time).first->second;
            best = std::min(best, time);
        }
    }

    void printCell(const std::string& name, const tFrame& frame) const
    {
        const auto time = m_nanoseconds.find(name);
        const auto yardstick = m_nanoseconds.find(yardstickName(frame));
        // A filter on the command line can leave out a case. Without the yardstick there is no
        // ratio, so the cell reads "not run" even if the road itself ran. Otherwise pixels per
        // nanosecond times 1000 give megapixels per second: 307200 pixels in 100000 ns are 3072
        // Mpx/s.
        if (time == m_nanoseconds.end() || yardstick == m_nanoseconds.end())
            std::printf(" %20s |", "not run");
        else
            std::printf(" %6.0f Mpx/s %6.2fx |", 1e3 * static_cast<double>(frame.pixels) / time->second,
                        time->second / yardstick->second);
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

void printTable(const tFrame& frame, const std::vector<tRoad>& roads, const CBestTimes& times)
{
    std::printf("\n| %-26s | %20s | %20s |\n", frame.name().c_str(), "BGRX32", "BGR24");
    std::printf("|----------------------------|---------------------:|---------------------:|\n");
    std::printf("| %-26s |", "memcpy");
    times.printCell(yardstickName(frame), frame);
    std::printf(" %20s |\n", "");
    for (const tRoad& road : roads) {
        std::printf("| %-26s |", road.name.c_str());
        for (const Output output : {Output::eBGRX32, Output::eBGR24})
            times.printCell(caseName(road, frame, output), frame);
        std::printf("\n");
    }
}

} // namespace
} // namespace tesmar

int main(int argc, char** argv)
{
    using namespace tesmar;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    tFrame frames[] = {{640, 480}, {1920, 1080}, {4096, 3000}};
    const std::vector<tRoad> roads = allRoads();
    // Registration only stores the work, and RunSpecifiedBenchmarks runs it later. The closures
    // refer to the elements of frames and roads, so both must stay alive and unmoved until then,
    // while output is a loop variable and is copied.
    for (tFrame& frame : frames) {
        registerCase(yardstickName(frame),
                     [&] { std::memcpy(frame.dest.data(), frame.source.data(), frame.dest.size()); });
        for (const tRoad& road : roads)
            for (const Output output : {Output::eBGRX32, Output::eBGR24})
                registerCase(caseName(road, frame, output), [&, output] { road.convert(frame, output); });
    }

    CBestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    for (const tFrame& frame : frames)
        printTable(frame, roads, times);
    return 0;
}
