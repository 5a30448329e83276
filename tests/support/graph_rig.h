// The filter as an application meets it: through the DLL, in the platform's own graph.
#pragma once

#include "examples/sample_grabber.h"
#include "examples/simulated_camera.h"
#include "tests/support/com_fake.h"
#include "tests/support/loaded_server.h"
#include "tests/support/private_registry.h"
#include "tests/support/probe_sink.h"
#include "tests/support/reference.h"

#include <TesmarInterfaces.h>

namespace tesmar::test {

// Throws where a step that the test only builds on goes wrong.
void must(HRESULT result);

// The filter in a graph. What is connected to it is the test's choice.
struct tRig {
    explicit tRig(const loaded_server& server, IUnknown* graphObject = nullptr);
    ~tRig();

    com_ptr<IBaseFilter> add(REFCLSID clsid) const;

    // Each gives the result of the connection to the filter.
    HRESULT connectCamera(CMediaType type, std::optional<tDriver> driver = std::nullopt);
    HRESULT connectCamera(com_ptr<CSimulatedCamera> source);
    HRESULT connectProbe(const AM_MEDIA_TYPE* type = nullptr);
    // The Sample Grabber, and behind it the Null Renderer.
    HRESULT connectGrabber(const AM_MEDIA_TYPE* type = nullptr);

    // A "BY8 " camera for the mosaic and the probe, running.
    void runIntoProbe(const tMosaic& mosaic, std::optional<tDriver> driver = std::nullopt);

    // Sends the mosaic through the running graph, and gives what the grabber or the probe got.
    std::vector<uint8_t> convert(const tMosaic& mosaic);

    // The results with which the graph has been told to abort since the last call.
    std::vector<HRESULT> takeAborts() const;

    com_ptr<IGraphBuilder> graph;
    com_ptr<IMediaControl> control;
    com_ptr<IBaseFilter> filter;
    com_ptr<IPin> input, output;
    com_ptr<ITesmarTransform> options;
    com_ptr<ITesmarTransform2> settings;
    com_ptr<CSimulatedCamera> camera;
    com_ptr<CProbeSink> probe = make<CProbeSink>();
    com_ptr<ISampleGrabber> grabber;
};

CMediaType bayerType(const tMosaic& mosaic, const char (&code)[5] = "BY8 ");

inline BITMAPINFOHEADER& headerOf(const AM_MEDIA_TYPE& videoInfoType)
{
    return reinterpret_cast<VIDEOINFOHEADER*>(videoInfoType.pbFormat)->bmiHeader;
}

// The same video with a block of another format type and size. The bitmap header moves to the offset.
CMediaType withBlock(CMediaType type, const GUID& formatType, ULONG size, size_t headerOffset = 48);

// The filter must have just aborted its stream into the probe: it has told the graph and the probe once,
// and refuses whatever follows.
void expectAborted(const tRig& rig, HRESULT failure, const tMosaic& goodFrame);

// Every test must leave no object behind, in the DLL or among its own.
class GraphTest : public testing::Test {
protected:
    ~GraphTest() override;

    const private_registry m_registry;
    const com_scope m_com{COINIT_MULTITHREADED};
    const loaded_server m_server;
    const tMosaic m_mosaic = randomMosaic(38, 6, Content::eNearlyFlat, 7);
    const std::span<const uint8_t> m_shortFrame = std::span(m_mosaic.samples).subspan(1);

    // What a new filter makes of the mosaic.
    const reference_frame m_asDefault{m_mosaic, {.pattern = ePatternGB, .topDown = false}};
};

} // namespace tesmar::test
