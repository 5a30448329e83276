/*
 * Sets up the filter in a real graph, feeds it from a simulated camera and collects what comes
 * out. A rig is built first, then the camera is connected, then a probe or a grabber, and after
 * Run each convert pushes one frame through. Steps that a test merely relies on go through must
 * and throw, while the connections to the filter return their result, because a refusal may be
 * what the test is after.
 */
#include "tests/support/graph_rig.h"

#include <cstring>

namespace tesmar::test {

void must(HRESULT result)
{
    if (FAILED(result))
        throw std::runtime_error(
            (testing::Message() << "a step failed with 0x" << std::hex << result).GetString());
}

tRig::tRig(const loaded_server& server, IUnknown* graphObject)
    : graph(queryInterface<IGraphBuilder>(graphObject)),
      filter(server.create<IBaseFilter>(CLSID_TesmarTransform)), input(pinOf(*filter, L"In")),
      output(pinOf(*filter, L"Out")),
      options(queryInterface<ITesmarTransform>(filter.get(), IID_ITesmarTransform)),
      settings(queryInterface<ITesmarTransform2>(filter.get(), IID_ITesmarTransform2))
{
    // Without a graph from the caller, or with an object that is none, the rig makes its own.
    if (!graph)
        must(createInstance(CLSID_FilterGraph, graph));
    control = queryInterface<IMediaControl>(graph.get(), IID_IMediaControl);
    must(graph->AddFilter(filter.get(), L"Tesmar"));
}

tRig::~tRig()
{
    // Runs before the members are released, so the stream has ended while the filter, camera and
    // probe still exist.
    control->Stop();
}

com_ptr<IBaseFilter> tRig::add(REFCLSID clsid) const
{
    com_ptr<IBaseFilter> added;
    must(createInstance(clsid, added));
    must(graph->AddFilter(added.get(), nullptr));
    return added;
}

HRESULT tRig::connectCamera(CMediaType type, std::optional<tDriver> driver)
{
    return connectCamera(make<CSimulatedCamera>(std::move(type), driver));
}

HRESULT tRig::connectCamera(com_ptr<CSimulatedCamera> source)
{
    camera = std::move(source);
    must(graph->AddFilter(camera.get(), nullptr));
    // Offers the camera's own first type. ConnectDirect puts no other filter in between, so the
    // result is that of these two pins.
    CMediaType offered;
    must(camera->pin().GetMediaType(0, &offered));
    return graph->ConnectDirect(&camera->pin(), input.get(), &offered);
}

HRESULT tRig::connectProbe(const AM_MEDIA_TYPE* type)
{
    must(graph->AddFilter(probe.get(), nullptr));
    return graph->ConnectDirect(output.get(), &probe->pin, type);
}

HRESULT tRig::connectGrabber(const AM_MEDIA_TYPE* type)
{
    const com_ptr<IBaseFilter> sink = add(CLSID_SampleGrabber);
    grabber = queryInterface<ISampleGrabber>(sink.get());
    must(grabber->SetBufferSamples(TRUE));
    const HRESULT result = graph->ConnectDirect(output.get(), pinOf(*sink, L"In").get(), type);
    // The renderer is attached only behind a grabber that the filter accepted; otherwise the
    // refusal goes straight back.
    if (SUCCEEDED(result))
        must(graph->ConnectDirect(pinOf(*sink, L"Out").get(), pinOf(*add(CLSID_NullRenderer), L"In").get(),
                                  type));
    return result;
}

void tRig::runIntoProbe(const tMosaic& mosaic, std::optional<tDriver> driver)
{
    must(connectCamera(bayerType(mosaic), driver));
    must(connectProbe());
    must(control->Run());
}

std::vector<uint8_t> tRig::convert(const tMosaic& mosaic)
{
    std::vector<uint8_t> pixels;
    // The handler writes to a local variable, so the previous one must be back before this
    // returns. The sample therefore has to arrive while capture is still running.
    auto previous = std::exchange(probe->pin.onSample, [&](IMediaSample& sample) {
        pixels.assign(dataOf(sample).begin(), dataOf(sample).end());
        return S_OK;
    });
    EXPECT_EQ(camera->capture(mosaic.samples), S_OK);
    probe->pin.onSample = std::move(previous);

    // With a grabber the output goes there, not to the probe. The first call, without a buffer,
    // asks for the size and the second fetches the bytes.
    if (grabber) {
        LONG size = 0;
        must(grabber->GetCurrentBuffer(&size, nullptr));
        pixels.resize(static_cast<size_t>(size));
        must(grabber->GetCurrentBuffer(&size, reinterpret_cast<LONG*>(pixels.data())));
    }
    return pixels;
}

std::vector<HRESULT> tRig::takeAborts() const
{
    const auto events = queryInterface<IMediaEvent>(graph.get(), IID_IMediaEvent);
    std::vector<HRESULT> aborts;
    LONG code = 0;
    // The timeout of 0 ends the loop as soon as the queue is empty. Events of other kinds are
    // taken out and dropped as well.
    for (LONG_PTR first = 0, second = 0; events->GetEvent(&code, &first, &second, 0) == S_OK;) {
        if (code == EC_ERRORABORT)
            aborts.push_back(static_cast<HRESULT>(first));
        events->FreeEventParams(code, first, second);
    }
    return aborts;
}

void expectAborted(const tRig& rig, HRESULT failure, const tMosaic& goodFrame)
{
    // The order matters: the end has reached the probe once, then a good frame is refused, then a
    // further end of stream from the camera must not get through. Comparing the same text twice
    // shows that nothing was added.
    EXPECT_EQ(rig.probe->pin.events, "end; ");
    EXPECT_EQ(rig.camera->capture(goodFrame.samples), VFW_E_RUNTIME_ERROR);
    rig.camera->pin().DeliverEndOfStream();
    EXPECT_EQ(rig.probe->pin.events, "end; ");
    EXPECT_EQ(rig.takeAborts(), std::vector{failure});
}

CMediaType bayerType(const tMosaic& mosaic, const char (&code)[5])
{
    return videoType(subtypeOf(code), mosaic.width, mosaic.height);
}

// The size may be at most 256, and the offset at most 216 to leave room for the 40 bytes of the
// bitmap header. The default offset of 48 is where VIDEOINFOHEADER has it, after two rectangles,
// two rates and the frame time. A small size cuts the header short, and 0 gives a type without a
// block.
CMediaType withBlock(CMediaType type, const GUID& formatType, ULONG size, size_t headerOffset)
{
    uint8_t block[256] = {};
    std::memcpy(block, type.pbFormat, offsetof(VIDEOINFOHEADER, bmiHeader));
    std::memcpy(block + headerOffset, &headerOf(type), sizeof(BITMAPINFOHEADER));
    AM_MEDIA_TYPE changed = type;
    changed.formattype = formatType;
    changed.pbFormat = size == 0 ? nullptr : block;
    changed.cbFormat = size;
    // Set has to copy the block, which is gone when this function returns.
    must(type.Set(changed));
    return type;
}

GraphTest::~GraphTest()
{
    // The members still exist in this destructor, so the DLL is loaded and can be asked. A rig
    // local to the test body has been destroyed by then.
    EXPECT_EQ(m_server.canUnloadNow(), S_OK);
    EXPECT_FALSE(CUnknown::anyAliveInModule());
}

} // namespace tesmar::test
