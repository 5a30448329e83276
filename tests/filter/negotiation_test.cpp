#include "tests/support/graph_rig.h"

#include <cstring>

namespace tesmar::test {
namespace {

using Negotiation = GraphTest;

CMediaType bayer(const char (&code)[5] = "BY8 ", int32_t width = 640, int32_t height = 480)
{
    return videoType(subtypeOf(code), width, height);
}

CMediaType rgb32(int32_t width = 640, int32_t height = 480)
{
    return videoType(MEDIASUBTYPE_RGB32, width, height, 32);
}

CMediaType changed(CMediaType type, auto change)
{
    change(type);
    return type;
}

CMediaType asAudio(CMediaType type)
{
    type.majortype = MEDIATYPE_Audio;
    return type;
}

struct tTypeCase {
    const char* what;
    CMediaType type;
    bool accepted;
};

std::vector<media_type_ptr> offersOf(IPin& pin)
{
    com_ptr<IEnumMediaTypes> types;
    must(pin.EnumMediaTypes(types.put()));
    std::vector<media_type_ptr> offers;
    for (AM_MEDIA_TYPE* type = nullptr; types->Next(1, &type, nullptr) == S_OK;)
        offers.emplace_back(type);
    return offers;
}

TEST_F(Negotiation, TakesBayerVideoWithAWholeHeader)
{
    const tTypeCase cases[] = {
        {"BY8", bayer(), true},
        {"B1BG", bayer("B1BG"), true},
        {"B1GB", bayer("B1GB"), true},
        {"B1GR in VideoInfo2", withBlock(bayer("B1GR"), FORMAT_VideoInfo2, 112, 72), true},
        {"B1RG in MPEG", withBlock(bayer("B1RG"), FORMAT_MPEGVideo, 96), true},
        {"MPEG-2", withBlock(bayer(), FORMAT_MPEG2Video, 132, 72), true},
        {"a size that no frame can have", bayer("BY8 ", -3, 1), true},
        {"YUY2", bayer("YUY2"), false},
        {"audio", asAudio(bayer()), false},
        {"no block", withBlock(bayer(), FORMAT_VideoInfo, 0), false},
        {"a foreign block", withBlock(bayer(), FORMAT_WaveFormatEx, 88), false},
        {"short VideoInfo", withBlock(bayer(), FORMAT_VideoInfo, 87), false},
        {"short VideoInfo2", withBlock(bayer(), FORMAT_VideoInfo2, 88), false},
        {"short MPEG", withBlock(bayer(), FORMAT_MPEGVideo, 95), false},
        {"short MPEG-2", withBlock(bayer(), FORMAT_MPEG2Video, 131, 72), false},
        {"a size without a block",
         changed(withBlock(bayer(), FORMAT_VideoInfo, 0), [](auto& t) { t.cbFormat = 88; }), false},
    };
    const tRig rig(m_server);
    const auto camera = make<CSimulatedCamera>(bayer(), std::nullopt);
    for (const tTypeCase& c : cases) {
        EXPECT_EQ(rig.input->QueryAccept(&c.type), c.accepted ? S_OK : S_FALSE) << c.what;
        EXPECT_EQ(rig.input->ReceiveConnection(&camera->pin(), &c.type),
                  c.accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED)
            << c.what;
        EXPECT_EQ(rig.input->Disconnect(), c.accepted ? S_OK : S_FALSE) << c.what;
    }
}

TEST_F(Negotiation, GivesRgbOfTheInputsSizeInEitherLineOrder)
{
    const tTypeCase cases[] = {
        {"RGB32", rgb32(), true},
        {"top-down RGB24", videoType(MEDIASUBTYPE_RGB24, 640, -480, 24), true},
        {"VideoInfo2", withBlock(rgb32(), FORMAT_VideoInfo2, 112, 72), true},
        {"any major type", asAudio(rgb32()), true},
        {"VideoInfo without a block", withBlock(rgb32(), FORMAT_VideoInfo, 0), true},
        {"no format", withBlock(rgb32(), GUID_NULL, 0), false},
        {"a short block", withBlock(rgb32(), FORMAT_VideoInfo, 87), false},
        {"wider", rgb32(641, 480), false},
        {"lower", rgb32(640, 479), false},
        {"RGB565", videoType(MEDIASUBTYPE_RGB565, 640, 480, 16), false},
    };
    tRig rig(m_server);
    EXPECT_EQ(rig.output->QueryAccept(&cases[0].type), S_FALSE) << "before the input is connected";
    must(rig.connectCamera(bayer()));
    for (const tTypeCase& c : cases)
        EXPECT_EQ(rig.output->QueryAccept(&c.type), c.accepted ? S_OK : S_FALSE) << c.what;
}

TEST_F(Negotiation, OffersRgb32AndThenRgb24)
{
    tRig rig(m_server);
    EXPECT_TRUE(offersOf(*rig.output).empty());
    must(rig.connectCamera(withBlock(bayer("B1GR", 641, -3), FORMAT_VideoInfo2, 112, 72)));

    const std::vector<media_type_ptr> offers = offersOf(*rig.output);
    ASSERT_EQ(offers.size(), 2U);
    for (const auto& [offer, subtype, bits] :
         {std::tuple{offers[0].get(), MEDIASUBTYPE_RGB32, 32}, {offers[1].get(), MEDIASUBTYPE_RGB24, 24}}) {
        const CMediaType expected = videoType(subtype, 641, -3, bits);
        EXPECT_TRUE(matchesPartial(*offer, expected));
        EXPECT_EQ(offer->lSampleSize, expected.lSampleSize);
        ASSERT_EQ(offer->cbFormat, 88U);
        EXPECT_EQ(std::memcmp(offer->pbFormat + 40, expected.pbFormat + 40, 48), 0)
            << "frame time and bitmap header";
    }
}

TEST_F(Negotiation, OffersNothingThatItCannotDescribe)
{
    const std::function<CMediaType()> inputs[] = {
        [] { return withBlock(bayer(), FORMAT_MPEGVideo, 104); },
        [] { return bayer("BY8 ", -640, 480); },
        [] { return changed(bayer(), [](auto& t) { headerOf(t).biHeight = INT32_MIN; }); },
        [] { return changed(bayer(), [](auto& t) { headerOf(t).biWidth = 0; }); },
    };
    for (const auto& input : inputs) {
        tRig rig(m_server);
        must(rig.connectCamera(input()));
        EXPECT_EQ(rig.connectProbe(), VFW_E_NO_ACCEPTABLE_TYPES);
    }
}

TEST_F(Negotiation, FollowsTheReceiversPreferenceAndThePartialType)
{
    tRig rig(m_server);
    must(rig.connectCamera(bayer()));
    rig.probe->pin.preferredTypes.push_back(withBlock(rgb32(), FORMAT_VideoInfo, 0));
    rig.probe->pin.preferredTypes.push_back(rgb32(320, 240));
    rig.probe->pin.preferredTypes.push_back(rgb32(640, -480));
    must(rig.connectProbe());
    ASSERT_TRUE(hasFormatBlock(rig.probe->pin.CurrentMediaType()));
    EXPECT_EQ(headerOf(rig.probe->pin.CurrentMediaType()).biHeight, -480);

    must(rig.graph->RemoveFilter(rig.probe.get()));
    AM_MEDIA_TYPE partial{};
    partial.subtype = MEDIASUBTYPE_RGB24;
    must(rig.connectProbe(&partial));
    EXPECT_EQ(rig.probe->pin.CurrentMediaType().lSampleSize, 640U * 480 * 3);
}

TEST_F(Negotiation, AsksForOneBufferThatHoldsAWholeFrame)
{
    const auto variable = [](AM_MEDIA_TYPE& type) { type.bFixedSizeSamples = FALSE; };
    const struct {
        int32_t width, height;
        CMediaType output;
        LONG expected;
    } cases[] = {
        {641, 3, videoType(MEDIASUBTYPE_RGB24, 641, 3, 24), 5769},
        {8, 4, changed(rgb32(8, 4), [](auto& t) { t.lSampleSize = 4096; }), 4096},
        {8, 4, changed(rgb32(8, 4), [](auto& t) { t.lSampleSize = 1; }), 128},
        {8, 4, changed(rgb32(8, 4), variable), 100000},
        {640, 480, changed(rgb32(), variable), 1228800},
        {640, 480, changed(withBlock(rgb32(), FORMAT_VideoInfo, 0), variable), 1228800},
    };
    for (const auto& c : cases) {
        tRig rig(m_server);
        must(rig.connectCamera(bayer("BY8 ", c.width, c.height)));
        must(rig.connectProbe(&c.output));
        ALLOCATOR_PROPERTIES agreed{};
        must(rig.probe->pin.agreedAllocator->GetProperties(&agreed));
        EXPECT_EQ(agreed.cBuffers, 1);
        EXPECT_EQ(agreed.cbBuffer, c.expected);
    }
}

// Grants so many bytes less than it is asked for, and can never be committed.
struct CStingyAllocator : CFake<IMemAllocator, IID_IMemAllocator> {
    explicit CStingyAllocator(LONG bytes) : shortfall(bytes) {}
    LONG shortfall;

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* granted) override
    {
        EXPECT_GE(request->cbAlign, 1);
        *granted = *request;
        granted->cbBuffer -= shortfall;
        return S_OK;
    }
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit() override { return E_OUTOFMEMORY; }
    STDMETHODIMP Decommit() override { return S_OK; }
    STDMETHODIMP GetBuffer(IMediaSample**, REFERENCE_TIME*, REFERENCE_TIME*, DWORD) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP ReleaseBuffer(IMediaSample*) override { return E_NOTIMPL; }
};

TEST_F(Negotiation, UsesTheReceiversAllocatorUnlessItFallsShort)
{
    for (const LONG shortfall : {0, 1}) {
        tRig rig(m_server);
        must(rig.connectCamera(bayer(), tDriver{}));
        rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(new CStingyAllocator(shortfall));
        must(rig.connectProbe());
        EXPECT_EQ(rig.probe->pin.agreedAllocator == rig.probe->pin.offeredAllocator, shortfall == 0);

        // A pause that fails must undo itself, the hold on the driver included.
        const ULONG references = referencesOn(*rig.camera->GetInner());
        EXPECT_EQ(rig.filter->Pause(), shortfall == 0 ? E_OUTOFMEMORY : S_OK);
        EXPECT_EQ(referencesOn(*rig.camera->GetInner()) == references, shortfall == 0);
        rig.filter->Stop();
    }
}

TEST_F(Negotiation, KeepsTheRulesOfConnection)
{
    tRig rig(m_server);
    IPin* const sink = &rig.probe->pin;
    CMediaType type;
    EXPECT_EQ(rig.output->Connect(sink, nullptr), E_UNEXPECTED);
    EXPECT_EQ(rig.output->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);

    must(rig.connectCamera(bayer()));
    EXPECT_EQ(rig.output->Connect(&rig.camera->pin(), nullptr), VFW_E_INVALID_DIRECTION);
    must(rig.filter->Pause());
    EXPECT_EQ(rig.output->Connect(sink, nullptr), VFW_E_NOT_STOPPED);
    EXPECT_EQ(rig.input->Disconnect(), VFW_E_NOT_STOPPED);
    must(rig.filter->Stop());
    must(rig.connectProbe());
    EXPECT_EQ(rig.output->Connect(sink, nullptr), VFW_E_ALREADY_CONNECTED);

    // While the output stays connected, a new input has to fit it.
    must(rig.graph->RemoveFilter(rig.camera.get()));
    EXPECT_EQ(rig.connectCamera(bayer("BY8 ", 320, 240)), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(rig.connectCamera(bayer("B1RG", 640, -480)), S_OK);
}

} // namespace
} // namespace tesmar::test
