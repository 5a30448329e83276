#include "tests/support/captured_diagnostics.h"
#include "tests/support/fenced_memory.h"
#include "tests/support/graph_rig.h"
#include "tests/support/module_imports.h"
#include "tests/support/probe_allocator.h"

namespace tesmar::test {
namespace {

using Transform = GraphTest;

constexpr int32_t kBothRoads[] = {kAlgorithmEngine, kAlgorithmCompatibility};

void setMode(const tRig& rig, int32_t mode)
{
    tTesmarOptions options{};
    must(rig.options->GetOptions(&options));
    options.mode = mode;
    must(rig.options->SetOptions(&options));
}

std::function<HRESULT(AM_MEDIA_TYPE&)> reporting(const CMediaType& type)
{
    return [&type](AM_MEDIA_TYPE& reported) { return static_cast<CMediaType&>(reported).Set(type); };
}

TEST_F(Transform, GivesTheReferencePixelsOnBothRoads)
{
    // The mode, and not the id, chooses the compatibility routine.
    const struct {
        int32_t algorithm, mode;
        Method method;
    } roads[] = {{0, 0, Method::eEngine},          {0x0FFFFF, 1, Method::eEngine},
                 {-1, 2, Method::eEngine},         {0x100002, 0, Method::eNearestNeighbor},
                 {0x100000, 1, Method::eBilinear}, {INT32_MAX, 2, Method::eEdgeSensing}};
    const tMosaic mosaic = randomMosaic(150, 7, Content::eNoisy, 1);

    for (const int bytesPerPixel : {3, 4}) {
        for (const bool topDown : {false, true}) {
            tRig rig(m_server);
            const CMediaType output =
                videoType(bytesPerPixel == 3 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_RGB32, mosaic.width,
                          topDown ? -mosaic.height : mosaic.height, 8 * bytesPerPixel);
            must(rig.connectCamera(bayerType(mosaic)));
            must(rig.connectGrabber(&output));
            must(rig.control->Run());
            for (const auto& road : roads) {
                for (const int pattern : {0, 1, 2, 3}) {
                    setMode(rig, road.mode);
                    rig.settings->SetAlgorithm(road.algorithm);
                    rig.settings->SetPattern(pattern);
                    EXPECT_TRUE(reference_frame(mosaic, {road.method, pattern, bytesPerPixel, topDown})
                                    .matches(rig.convert(mosaic)));
                }
            }
        }
    }
}

TEST_F(Transform, TheDriverWinsOverTheSubtypeAndTheSubtypeOverTheSetting)
{
    constexpr std::nullopt_t kNone = std::nullopt;
    const struct {
        std::optional<tDriver> driver;
        const char subtype[5];
        int32_t configured, onEngine, onCompat;
        bool equalises = false;
    } cases[] = {
        {kNone, "BY8 ", 2, 2, 2},
        {kNone, "BY8 ", 9, 0, 0},
        {kNone, "B1BG", 3, 0, 3},
        {kNone, "B1GB", -1, 1, 0},
        {kNone, "B1GR", 1, 2, 1},
        {tDriver{0x0F, kNone}, "B1RG", 1, 3, 1},
        {tDriver{0x10, -1}, "BY8 ", 3, 3, 3, true},
        {tDriver{kNone, 2}, "B1BG", 1, 2, 2},
        {tDriver{0x30, 1}, "BY8 ", 3, 1, 1, true},
        {tDriver{0, 3}, "BY8 ", 9, 3, 3},
        {tDriver{0, 7}, "B1RG", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        tRig rig(m_server);
        must(rig.connectCamera(bayerType(m_mosaic, c.subtype), c.driver));
        must(rig.connectGrabber());
        must(rig.control->Run());
        rig.settings->SetPattern(c.configured);
        EXPECT_TRUE(
            reference_frame(m_mosaic, {.pattern = c.onEngine, .topDown = false, .equalises = c.equalises})
                .matches(rig.convert(m_mosaic)));
        rig.settings->SetAlgorithm(kAlgorithmCompatibility);
        EXPECT_TRUE(reference_frame(m_mosaic, {Method::eEdgeSensing, c.onCompat, 4, false})
                        .matches(rig.convert(m_mosaic)));
    }
}

TEST_F(Transform, CopiesTimesAndFlags)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    const auto describe = [](IMediaSample& sample) {
        LONGLONG times[4] = {};
        const HRESULT timed = sample.GetTime(&times[0], &times[1]);
        sample.GetMediaTime(&times[2], &times[3]);
        return std::vector<LONGLONG>{timed,
                                     times[0],
                                     times[1],
                                     times[2],
                                     times[3],
                                     sample.IsSyncPoint() == S_OK,
                                     sample.IsPreroll() == S_OK,
                                     sample.IsDiscontinuity() == S_OK};
    };
    std::vector<LONGLONG> delivered;
    rig.probe->pin.onSample = [&](IMediaSample& sample) {
        delivered = describe(sample);
        return S_OK;
    };

    // One output buffer serves all of these, so nothing may linger from one to the next.
    for (const int variant : {0, 1, 2, 3}) {
        const com_ptr<IMediaSample> sample = rig.camera->expose(m_mosaic.samples);
        LONGLONG times[] = {10, 20, 3, 4};
        if (variant == 0)
            sample->SetMediaTime(&times[2], &times[3]);
        if (variant % 2 == 0)
            sample->SetTime(&times[0], variant == 0 ? &times[1] : nullptr);
        sample->SetSyncPoint(variant == 0);
        sample->SetPreroll(variant == 1);
        sample->SetDiscontinuity(variant == 2);
        must(rig.camera->pin().Deliver(sample.get()));
        EXPECT_EQ(delivered, describe(*sample)) << variant;
    }
}

TEST_F(Transform, DeliversTheFrameAloneFromALargerBuffer)
{
    CMediaType unfixed = videoType(MEDIASUBTYPE_RGB32, m_mosaic.width, m_mosaic.height, 32);
    unfixed.bFixedSizeSamples = FALSE;
    for (const bool byGrabber : {true, false}) {
        SCOPED_TRACE(byGrabber ? "a type without fixed-size samples" : "an allocator that grants more");
        tRig rig(m_server);
        must(rig.connectCamera(bayerType(m_mosaic)));
        if (byGrabber) {
            must(rig.connectGrabber(&unfixed));
        } else {
            const auto allocator = make<CProbeAllocator>();
            allocator->extraBytes = 4096;
            rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
            must(rig.connectProbe());
        }
        must(rig.control->Run());
        EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
    }
}

// A sample that the platform's allocator would never hand out.
struct CBrokenSample : CFake<IMediaSample, IID_IMediaSample> {
    BYTE* data = nullptr;
    LONG length = 0;
    HRESULT preroll = S_FALSE;

    STDMETHODIMP GetPointer(BYTE** buffer) override { return answer(buffer, data); }
    STDMETHODIMP_(LONG) GetSize() override { return length; }
    STDMETHODIMP_(LONG) GetActualDataLength() override { return length; }
    STDMETHODIMP IsSyncPoint() override { return S_OK; }
    STDMETHODIMP IsPreroll() override { return preroll; }
    STDMETHODIMP IsDiscontinuity() override { return S_FALSE; }
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE**) override { return S_FALSE; }
    STDMETHODIMP GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    STDMETHODIMP SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSyncPoint(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SetPreroll(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SetActualDataLength(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
};

HRESULT failOnDelivery(IMediaSample& /*sample*/)
{
    ADD_FAILURE() << "a refused frame was delivered";
    return S_OK;
}

// The filter must refuse the sample for good, with the diagnostic given, if any.
void expectRefusedForGood(const tRig& rig, IMediaSample& sample, const std::string& diagnostic,
                          const tMosaic& goodFrame)
{
    rig.probe->pin.events.clear();
    EXPECT_EQ(diagnosticsOf([&] { EXPECT_EQ(rig.camera->pin().Deliver(&sample), E_UNEXPECTED); }),
              diagnostic.empty() ? "" : "TesmarTransform: " + diagnostic + "\n");
    expectAborted(rig, E_UNEXPECTED, goodFrame);
}

TEST_F(Transform, ALastingFailureSaysWhyAndAbortsTheStreamUntilAFlushOrAStop)
{
    const struct {
        LONG sourceLength; // 0 for a sample without a buffer
        std::string diagnostic;
        HRESULT preroll = S_FALSE;
    } cases[] = {
        {0, "check failed: pSourceBuffer != 0 && pDestBuffer != 0, file TesmarTransform, line 220"},
        {228, "", E_FAIL},
    };
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    rig.probe->pin.onSample = failOnDelivery;

    const fenced_memory memory;
    const auto sample = make<CBrokenSample>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagnostic);
        sample->length = c.sourceLength;
        sample->data =
            c.sourceLength == 0 ? nullptr : memory.last(static_cast<size_t>(c.sourceLength)).data();
        sample->preroll = c.preroll;
        for (const int32_t road : kBothRoads) {
            rig.settings->SetAlgorithm(road);
            expectRefusedForGood(rig, *sample, c.diagnostic, m_mosaic);

            const bool byFlush = road == kAlgorithmEngine;
            must(byFlush ? rig.input->BeginFlush() : rig.control->Stop());
            must(byFlush ? rig.input->EndFlush() : rig.control->Run());
            rig.settings->SetAlgorithm(kAlgorithmEngine);
            EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
        }
    }
}

// The negotiation leaves the frame limits to the frames, and a faulty renderer may ask for a type that its
// buffer cannot hold. Every frame of such a connection fails in the same way.
TEST_F(Transform, RefusesEveryFrameThatItsOwnTypeDoesNotFit)
{
    // The mosaic's own types, but for the size in their headers.
    const auto sized = [](CMediaType type, int32_t width, int32_t height) {
        headerOf(type).biWidth = width;
        headerOf(type).biHeight = height;
        return type;
    };
    const auto rgb = [&](int bytesPerPixel, int32_t width, int32_t height) {
        return sized(videoType(bytesPerPixel == 3 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_RGB32, m_mosaic.width,
                               m_mosaic.height, 8 * bytesPerPixel),
                     width, height);
    };
    constexpr std::nullopt_t kNone = std::nullopt;
    const struct {
        CMediaType output;
        std::optional<CMediaType> renderersChange;
        LONG sourceLength;
        std::string diagnostic;
    } cases[] = {
        {rgb(4, 37, 6), kNone, 228, "frame refused: 37 x 6 is outside the frame limits"},
        {rgb(4, 2, 6), kNone, 228, "frame refused: 2 x 6 is outside the frame limits"},
        {rgb(4, 38, -2), kNone, 228, "frame refused: 38 x -2 is outside the frame limits"},
        {rgb(4, 38, INT32_MIN), kNone, 228, "frame refused: 38 x -2147483648 is outside the frame limits"},
        {rgb(3, 38, 6), rgb(4, 38, 6), 228, "frame refused: the destination holds only 684 bytes for 38 x 6"},
        {rgb(3, 38, 6), rgb(4, 38, 6), 227, "frame refused: the destination holds only 684 bytes for 38 x 6"},
        {withBlock(rgb(4, 38, 6), FORMAT_VideoInfo, 0), kNone, 228,
         "check failed: pHdr != 0, file TesmarTransform, line 252"},
    };

    const fenced_memory memory;
    const auto sample = make<CBrokenSample>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagnostic + (c.sourceLength < 228 ? ", from a short source" : ""));
        tRig rig(m_server);
        const auto allocator = make<CProbeAllocator>();
        rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
        // The camera's frames have the size of the output, where that has one.
        CMediaType camera = bayerType(m_mosaic);
        if (c.output.pbFormat)
            camera = sized(std::move(camera), headerOf(c.output).biWidth, headerOf(c.output).biHeight);
        must(rig.connectCamera(std::move(camera)));
        must(rig.connectProbe(&c.output));
        must(rig.control->Run());
        rig.probe->pin.onSample = failOnDelivery;
        if (c.renderersChange)
            must(allocator->wanted.emplace().Set(*c.renderersChange));

        sample->length = c.sourceLength;
        sample->data = memory.last(static_cast<size_t>(c.sourceLength)).data();
        for (const int32_t road : kBothRoads) {
            rig.settings->SetAlgorithm(road);
            expectRefusedForGood(rig, *sample, c.diagnostic, m_mosaic);
            must(rig.input->BeginFlush());
            must(rig.input->EndFlush());
        }
    }
}

TEST_F(Transform, TakesTheLayoutFromItsOwnPinWhateverDownstreamReports)
{
    const CMediaType flipped = videoType(MEDIASUBTYPE_RGB24, m_mosaic.width, -m_mosaic.height, 24);
    const CMediaType headless =
        withBlock(videoType(MEDIASUBTYPE_RGB32, m_mosaic.width, m_mosaic.height, 32), FORMAT_VideoInfo, 60);
    const std::function<HRESULT(AM_MEDIA_TYPE&)> reports[] = {reporting(flipped), reporting(headless),
                                                              [](AM_MEDIA_TYPE&) { return E_FAIL; }};

    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    for (const auto& report : reports) {
        SCOPED_TRACE(&report - reports);
        rig.probe->pin.reportType = report;
        EXPECT_EQ(diagnosticsOf([&] { EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic))); }), "");
    }
}

TEST_F(Transform, DeliversUnconvertedWhatNoCompatibilityRoutineServes)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    rig.convert(m_mosaic);
    rig.settings->SetAlgorithm(kAlgorithmCompatibility);
    const tMosaic other = randomMosaic(m_mosaic.width, m_mosaic.height, Content::eNoisy, 2);
    setMode(rig, 3);
    const std::string diagnostics =
        diagnosticsOf([&] { EXPECT_TRUE(m_asDefault.matches(rig.convert(other))); });
    EXPECT_NE(diagnostics.find("transform_method, line 572"), std::string::npos);
}

TEST_F(Transform, FollowsAMediaTypeThatArrivesOnASample)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    const auto announce = [&](CMediaType type) {
        const com_ptr<IMediaSample> sample = rig.camera->expose(m_mosaic.samples);
        must(sample->SetMediaType(&type));
        return rig.camera->pin().Deliver(sample.get());
    };

    EXPECT_EQ(announce(videoType(subtypeOf("B1RG"), 4, 4)), VFW_E_INVALIDMEDIATYPE);
    expectAborted(rig, VFW_E_INVALIDMEDIATYPE, m_mosaic);
    must(rig.input->BeginFlush());
    must(rig.input->EndFlush());
    EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
    EXPECT_EQ(announce(bayerType(m_mosaic, "B1RG")), S_OK);
    EXPECT_TRUE(
        reference_frame(m_mosaic, {.pattern = ePatternRG, .topDown = false}).matches(rig.convert(m_mosaic)));
}

TEST_F(Transform, FollowsARenderersNewFormatFromTheFrameThatCarriesIt)
{
    tRig rig(m_server);
    const auto allocator = make<CProbeAllocator>();
    rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
    rig.runIntoProbe(m_mosaic);
    const auto rgb = [&](int bytesPerPixel, bool topDown) {
        return videoType(bytesPerPixel == 3 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_RGB32, m_mosaic.width,
                         topDown ? -m_mosaic.height : m_mosaic.height, 8 * bytesPerPixel);
    };

    const struct {
        int bytesPerPixel;
        bool topDown;
        int droppedFrames;
    } changes[] = {{4, true, 0}, {3, true, 0}, {4, false, 2}};
    for (const auto& c : changes) {
        SCOPED_TRACE(&c - changes);
        allocator->wanted = rgb(c.bytesPerPixel, c.topDown);
        for (int frame = 0; frame < c.droppedFrames; ++frame)
            ASSERT_EQ(rig.camera->capture(m_shortFrame), S_OK);

        // The first frame carries the type. The second is right only if the renderer has adopted it.
        const reference_frame expected(m_mosaic, {Method::eEngine, ePatternGB, c.bytesPerPixel, c.topDown});
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(expected.matches(rig.convert(m_mosaic))) << "frame " << frame;
    }

    // A change that never got through ends with its connection.
    allocator->wanted = rgb(3, true);
    ASSERT_EQ(rig.camera->capture(m_shortFrame), S_OK);
    must(rig.control->Stop());
    must(rig.graph->RemoveFilter(rig.probe.get()));
    must(rig.connectProbe());
    must(rig.control->Run());
    rig.probe->pin.onSample = [](IMediaSample& sample) {
        AM_MEDIA_TYPE* type = nullptr;
        EXPECT_EQ(sample.GetMediaType(&type), S_FALSE);
        return S_OK;
    };
    EXPECT_EQ(rig.camera->capture(m_mosaic.samples), S_OK);

    allocator->wanted = videoType(MEDIASUBTYPE_RGB32, m_mosaic.width + 2, m_mosaic.height, 32);
    EXPECT_EQ(rig.camera->capture(m_mosaic.samples), VFW_E_INVALIDMEDIATYPE) << "a wider stride";
    expectAborted(rig, VFW_E_INVALIDMEDIATYPE, m_mosaic);
}

TEST_F(Transform, AllocatesNothingPerFrame)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic, tDriver{0x10, ePatternBG});
    rig.convert(m_mosaic);
    const heap_watch watch(m_server.module());
    for (const int32_t road : kBothRoads) {
        rig.settings->SetAlgorithm(road);
        rig.convert(m_mosaic);
    }
    EXPECT_EQ(heap_watch::allocations(), 0);
}

#ifndef _WIN64

HRESULT receiveWithStackAt(uintptr_t misalignment, IMemInputPin* pin, IMediaSample* sample)
{
    void* const receive = (*reinterpret_cast<void***>(pin))[6];
    HRESULT result = 0;
    asm volatile("mov %%esp, %%esi; and $-16, %%esp; sub %%edi, %%esp;"
                 "push %%edx; push %%ecx; call *%%eax; mov %%esi, %%esp"
                 : "=a"(result), "+c"(pin), "+d"(sample)
                 : "0"(receive), "D"(misalignment)
                 : "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    return result;
}

TEST_F(Transform, WorksOnAStackThatIsAlignedToFourBytes)
{
    tRig rig(m_server);
    const CMediaType output = videoType(MEDIASUBTYPE_RGB24, m_mosaic.width, m_mosaic.height, 24);
    must(rig.connectCamera(bayerType(m_mosaic), tDriver{0x10}));
    must(rig.connectProbe(&output));
    must(rig.control->Run());
    const auto pin = queryInterface<IMemInputPin>(rig.input.get());

    for (const Method method : {Method::eEngine, Method::eEdgeSensing}) {
        rig.settings->SetAlgorithm(kBothRoads[method != Method::eEngine]);
        const reference_frame expected(m_mosaic,
                                       {method, ePatternGB, 3, false, false, method == Method::eEngine});
        rig.probe->pin.onSample = [&](IMediaSample& sample) {
            return expected.matches(dataOf(sample)) ? S_OK : E_FAIL;
        };
        for (const uintptr_t misalignment : {0U, 4U, 8U, 12U})
            EXPECT_EQ(receiveWithStackAt(misalignment, pin.get(), rig.camera->expose(m_mosaic.samples).get()),
                      S_OK);
    }
}

#endif

} // namespace
} // namespace tesmar::test
