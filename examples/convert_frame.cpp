// Converts one Bayer frame in a filter graph:  camera -> TesmarTransform -> Sample Grabber -> Null Renderer
//
//   convert_frame OUTPUT.bmp                              a scene that it draws itself
//   convert_frame OUTPUT.bmp FILE WIDTH HEIGHT PATTERN    a raw frame; PATTERN is BG, GB, GR or RG
//
// TesmarTransform.dll must be registered. An application puts its capture filter in the camera's place.
#include "examples/pictures.h"
#include "examples/sample_grabber.h"
#include "examples/simulated_camera.h"

#include <TesmarInterfaces.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace tesmar;

// Turns a failed HRESULT into an exception, which wmain prints. FAILED is false for success codes
// other than S_OK, so Run may return S_FALSE while the graph is still changing state.
void check(HRESULT result, const char* step)
{
    if (FAILED(result)) {
        char message[160];
        std::snprintf(message, sizeof message, "cannot %s (0x%08lX)", step,
                      static_cast<unsigned long>(result));
        throw std::runtime_error(message);
    }
}

com_ptr<IBaseFilter> addFilter(IGraphBuilder& graph, REFCLSID clsid, const char* step)
{
    com_ptr<IBaseFilter> filter;
    check(createInstance(clsid, filter), step);
    check(graph.AddFilter(filter.get(), nullptr), step);
    return filter;
}

// ConnectDirect puts no converter in between, so two filters without a common format fail here.
// The null type leaves the choice of format to the pins.
void connect(IGraphBuilder& graph, IPin* output, IBaseFilter& receiver)
{
    com_ptr<IPin> input;
    check(receiver.FindPin(L"In", input.put()), "find an input pin");
    check(graph.ConnectDirect(output, input.get(), nullptr), "connect two filters");
}

void connect(IGraphBuilder& graph, IBaseFilter& sender, IBaseFilter& receiver)
{
    com_ptr<IPin> output;
    check(sender.FindPin(L"Out", output.put()), "find an output pin");
    connect(graph, output.get(), receiver);
}

// The result is BGRX32 and bottom-up, because the camera's type has a positive height.
std::vector<uint8_t> convert(const tRawFrame& frame)
{
    com_ptr<IGraphBuilder> graph;
    check(createInstance(CLSID_FilterGraph, graph), "create the filter graph");

    // Neither this camera's subtype nor its driver names the pattern, so the filter has to be told.
    const com_ptr<CSimulatedCamera> camera(
        new CSimulatedCamera(videoType(subtypeOf("BY8 "), frame.width, frame.height), tDriver{}));
    check(graph->AddFilter(camera.get(), L"Camera"), "add the camera");

    const auto transform =
        addFilter(*graph, CLSID_TesmarTransform, "create the filter; is the DLL registered?");
    const auto settings = queryInterface<ITesmarTransform2>(transform.get(), IID_ITesmarTransform2);
    check(settings->SetPattern(frame.pattern), "set the pattern");
    check(settings->SetAlgorithm(kAlgorithmEngine), "set the algorithm");

    const auto sink = addFilter(*graph, CLSID_SampleGrabber, "create the Sample Grabber");
    const auto grabber = queryInterface<ISampleGrabber>(sink.get());
    // The grabber checks this type when it is connected, so it has to be set before that. It also
    // settles that the filter delivers RGB32 and not RGB24, on which the size of the pixel buffer
    // below relies.
    AM_MEDIA_TYPE wanted{};
    wanted.majortype = MEDIATYPE_Video;
    wanted.subtype = MEDIASUBTYPE_RGB32;
    check(grabber->SetMediaType(&wanted), "ask for RGB32");
    // Without this the grabber keeps no copy, and GetCurrentBuffer has nothing to return.
    check(grabber->SetBufferSamples(TRUE), "ask for a copy of each frame");
    const auto renderer = addFilter(*graph, CLSID_NullRenderer, "create the Null Renderer");

    // Connected from the camera down, so the filter knows its input format before it has to agree
    // on an output.
    connect(*graph, &camera->pin(), *transform);
    connect(*graph, *transform, *sink);
    connect(*graph, *sink, *renderer);

    // One sample becomes four bytes: the 640 x 480 scene has 307,200 samples and needs 1,228,800
    // bytes.
    std::vector<uint8_t> pixels(4 * frame.samples.size());
    auto size = static_cast<LONG>(pixels.size());
    const auto control = queryInterface<IMediaControl>(graph.get(), IID_IMediaControl);
    check(control->Run(), "run the graph");
    // Has to stand between Run and GetCurrentBuffer: a stopped camera gets no buffer to fill, and
    // the grabber holds no frame until one has passed through it.
    check(camera->capture(frame.samples), "convert the frame");
    check(grabber->GetCurrentBuffer(&size, reinterpret_cast<LONG*>(pixels.data())), "fetch the frame");
    check(control->Stop(), "stop the graph");
    return pixels;
}

// Throws the rule as the message unless the whole text is a number that fits it. With least 4 and
// multipleOf 2, "6" passes while "2", "7" and "640x" fail, the last because wcstol stops at the x.
// An empty text reads as 0, which a least value above 0 turns away.
int32_t parseLength(const wchar_t* text, long least, long multipleOf, const char* rule)
{
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    if (*end != 0 || value < least || value % multipleOf != 0)
        throw std::runtime_error(rule);
    return value;
}

tPatternIndex parsePattern(const wchar_t* text)
{
    // The pattern's value is the index, so the names have to stand in the order of tPatternIndex.
    // The comparison ignores case.
    constexpr const wchar_t* kNames[] = {L"BG", L"GB", L"GR", L"RG"};
    for (const tPatternIndex pattern : {ePatternBG, ePatternGB, ePatternGR, ePatternRG})
        if (lstrcmpiW(text, kNames[pattern]) == 0)
            return pattern;
    throw std::runtime_error(
        "the pattern must be BG, GB, GR or RG: the colours of the frame's first two samples");
}

// Expects no arguments or all four. wmain lets only an argc of 2 or 6 through, and with 2 the span
// from argv + 2 to argv + argc is empty.
tRawFrame frameFrom(std::span<wchar_t* const> arguments)
{
    if (arguments.empty())
        return photographScene(640, 480, ePatternGR);
    const int32_t width = parseLength(arguments[1], 4, 2, "the width must be an even number, 4 or more");
    const int32_t height = parseLength(arguments[2], 3, 1, "the height must be a number, 3 or more");
    return readRawFrame(arguments[0], width, height, parsePattern(arguments[3]));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        if (argc != 2 && argc != 6)
            throw std::runtime_error("usage: convert_frame OUTPUT.bmp [FILE WIDTH HEIGHT PATTERN]");
        const tRawFrame frame = frameFrom({argv + 2, argv + argc});
        // Lives outside convert, so the interfaces that convert holds are released before COM is
        // shut down.
        const com_scope com(COINIT_MULTITHREADED);
        writeBitmap(argv[1], frame.width, frame.height, convert(frame));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "convert_frame: %s\n", error.what());
        return 1;
    }
}
