/*
 * Tests the filter while frames flow: what it passes on, drops or reports, and how flushes, stops
 * and driver queries mix with a frame in progress. Captures run on threads of their own, and gates
 * or allocator callbacks hold a frame at a known point while the test acts on the filter. The
 * probe's event text and the graph's abort events then show what went downstream and what the
 * application heard. Each held thread must be let go before its result is awaited, or the test
 * hangs. Gates and promises can be used once, so callbacks are removed or renewed before the next
 * frame.
 */
#include "tests/support/captured_diagnostics.h"
#include "tests/support/graph_rig.h"
#include "tests/support/module_imports.h"
#include "tests/support/probe_allocator.h"

#include <atomic>
#include <future>
#include <thread>

namespace tesmar::test {
namespace {

using namespace std::chrono_literals;
using Streaming = GraphTest;

// How long a test waits for what should come at once, before it calls that a hang.
constexpr auto kPatience = 30s;
// The same span as a plain number, 30000, for COM calls that take milliseconds.
constexpr auto kPatienceMs = static_cast<LONG>(std::chrono::milliseconds(kPatience).count());

// Starts a capture on another thread, and sees it get stuck.
std::future<HRESULT> blockedCapture(const tRig& rig, const tMosaic& mosaic)
{
    // Works on the caller's rig and mosaic, so both must outlive the returned future.
    auto capture = std::async(std::launch::async, [&] { return rig.camera->capture(mosaic.samples); });
    EXPECT_EQ(capture.wait_for(300ms), std::future_status::timeout);
    return capture;
}

// Holds up the thread that passes it, until it is opened. MinGW's std::latch loses wake-ups.
struct tGate {
    // Can be passed once. A second pass would set the promise again and throw, so the hook that
    // calls it has to go before another frame comes.
    void pass()
    {
        reached.set_value();
        opened.get_future().wait();
    }

    std::promise<void> reached, opened;
};

// The next frame, caught inside Receive with its output buffer in hand. For a frame that is to fail, the
// renderer's allocator attaches to that buffer a type that the filter refuses.
class held_frame {
public:
    // The hook is in place before the thread starts, and the constructor returns when the thread
    // stands at the gate. From then on the frame has asked for its buffer and cannot go further
    // until release().
    held_frame(tRig& rig, CProbeAllocator& allocator, const tMosaic& mosaic, bool fails)
        : m_allocator(allocator)
    {
        // Two pixels wider than the mosaic, which makes it a type that does not fit the frame.
        if (fails)
            m_allocator.wanted = videoType(MEDIASUBTYPE_RGB32, mosaic.width + 2, mosaic.height, 32);
        m_allocator.onBuffer = [this] { m_gate.pass(); };
        m_thread = std::jthread([this, &rig, &mosaic] { m_result = rig.camera->capture(mosaic.samples); });
        m_gate.reached.get_future().wait();
    }

    // What the source is told.
    HRESULT release()
    {
        // Must be called on every held frame. The thread is joined on destruction, and it would
        // wait for ever at a gate that nobody opens.
        m_gate.opened.set_value();
        // Joined before the result is read, since the thread writes it, and before the hook is
        // removed, since the thread may still be in it.
        m_thread.join();
        m_allocator.onBuffer = nullptr;
        return m_result;
    }

private:
    CProbeAllocator& m_allocator;
    tGate m_gate;
    HRESULT m_result = S_OK;
    // Declared last and so destroyed first: the thread has ended before the gate and the result
    // that it uses are gone.
    std::jthread m_thread;
};

TEST_F(Streaming, PassesOnSegmentsFlushesAndTheEndOfTheStream)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    rig.probe->pin.onSample = [&](IMediaSample&) {
        rig.probe->pin.events += "sample; ";
        return S_OK;
    };
    const com_ptr<IMediaSample> sample = rig.camera->expose(m_mosaic.samples);
    const auto receiver = queryInterface<IMemInputPin>(rig.input.get());

    EXPECT_EQ(rig.input->BeginFlush(), S_OK);
    // During a flush a sample and an end of stream are both turned away with S_FALSE, and neither
    // shows in the probe's events.
    EXPECT_EQ(receiver->Receive(sample.get()), S_FALSE);
    EXPECT_EQ(rig.input->EndOfStream(), S_FALSE);
    EXPECT_EQ(rig.input->EndFlush(), S_OK);
    EXPECT_EQ(rig.input->NewSegment(5, 9, 2.0), S_OK);
    // The null in third place stops the batch after two samples. The count must say 2 although the
    // call as a whole fails.
    IMediaSample* batch[] = {sample.get(), sample.get(), nullptr};
    LONG received = 0;
    EXPECT_EQ(receiver->ReceiveMultiple(batch, 3, &received), E_POINTER);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(rig.input->EndOfStream(), S_OK);
    must(rig.control->Stop());
    EXPECT_EQ(receiver->Receive(sample.get()), VFW_E_WRONG_STATE);

    // Without an input there is nothing to wait for.
    must(rig.graph->RemoveFilter(rig.camera.get()));
    must(rig.control->Pause());
    // The second "end" comes from the Pause: with no input connected, the filter ends the stream
    // itself, so that the renderer does not wait for a frame.
    EXPECT_EQ(rig.probe->pin.events, "flush; flushed; segment 5-9 x2; sample; sample; end; end; ");
    EXPECT_TRUE(rig.takeAborts().empty());
}

TEST_F(Streaming, PassesOnASampleOfAnotherStreamAndTheReceiversAnswer)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    const com_ptr<IMediaSample> sample = rig.camera->expose(m_mosaic.samples);
    const auto extended = queryInterface<IMediaSample2>(sample.get());
    AM_SAMPLE2_PROPERTIES properties{};
    must(extended->GetProperties(sizeof properties, reinterpret_cast<BYTE*>(&properties)));
    // Marks the sample as control data and not media, so the filter must hand on the very same
    // object unconverted.
    properties.dwStreamId = AM_STREAM_CONTROL;
    must(extended->SetProperties(sizeof properties, reinterpret_cast<BYTE*>(&properties)));

    rig.probe->pin.onSample = [&](IMediaSample& delivered) {
        // Tells the two ways apart: the control sample itself is answered with S_FALSE, a
        // converted frame in a buffer of its own with E_UNEXPECTED.
        return &delivered == sample.get() ? S_FALSE : E_UNEXPECTED;
    };
    EXPECT_EQ(rig.camera->pin().Deliver(sample.get()), S_FALSE);
    EXPECT_EQ(rig.camera->capture(m_mosaic.samples), E_UNEXPECTED);
    // Makes the request for an output buffer fail without a fault of the filter. The allocator's
    // error must reach the source unchanged.
    must(rig.probe->pin.agreedAllocator->Decommit());
    EXPECT_EQ(rig.camera->capture(m_mosaic.samples), VFW_E_NOT_COMMITTED);

    // None of these is the filter's own failure, so none has ended anything.
    must(rig.probe->pin.agreedAllocator->Commit());
    EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
    EXPECT_EQ(rig.probe->pin.events, "");
    EXPECT_TRUE(rig.takeAborts().empty());
}

TEST_F(Streaming, DropsAShortFrameAloneAndMarksTheGap)
{
    for (const int32_t road : {kAlgorithmEngine, kAlgorithmCompatibility}) {
        tRig rig(m_server);
        const auto allocator = make<CProbeAllocator>();
        rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
        rig.runIntoProbe(m_mosaic);
        rig.settings->SetAlgorithm(road);
        int frame = 1;
        // Records the frame number with the mark for a gap, so the text shows both which frames
        // arrived and where one was missed.
        rig.probe->pin.onSample = [&](IMediaSample& sample) {
            rig.probe->pin.events +=
                std::to_string(frame) + (sample.IsDiscontinuity() == S_OK ? " gap; " : "; ");
            return S_OK;
        };

        // Like any source, this one gives up at the first result other than S_OK.
        const std::string diagnostics = diagnosticsOf([&] {
            // If the short frame were answered with anything but S_OK, the loop would end there
            // and frames 4 to 6 would be missing below.
            while (frame <= 6 && rig.camera->capture(frame == 3 ? m_shortFrame : m_mosaic.samples) == S_OK)
                ++frame;
        });
        EXPECT_EQ(rig.probe->pin.events, "1; 2; 4 gap; 5; 6; ");
        // Six requests for five delivered frames, so the third frame had its buffer before it was
        // refused. The fourth request tells the allocator that a frame was skipped, and the fifth
        // no longer does.
        EXPECT_EQ(allocator->requestFlags, (std::vector<DWORD>{0, 0, 0, AM_GBF_PREVFRAMESKIPPED, 0, 0}));
        // A mosaic of 38 by 6 needs 228 bytes, so the frame is a single byte short.
        EXPECT_EQ(diagnostics,
                  "TesmarTransform: frame refused: the source holds only 227 bytes for 38 x 6\n");
        EXPECT_TRUE(rig.takeAborts().empty());
    }
}

TEST_F(Streaming, AFlushWaitsForTheFrameInHandAndLetsNothingOfItOut)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a frame that fails" : "a frame that converts");
        tRig rig(m_server);
        const auto allocator = make<CProbeAllocator>();
        rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
        rig.runIntoProbe(m_mosaic);
        rig.probe->pin.onSample = [&](IMediaSample&) {
            rig.probe->pin.events += "sample; ";
            return S_OK;
        };
        held_frame frame(rig, *allocator, m_mosaic, fails);

        // BeginFlush must return while the frame is still held. If it waited for that frame, this
        // thread could never release it.
        must(rig.input->BeginFlush());
        // EndFlush has to wait for the frame, so it gets a thread of its own. The timeout proves
        // that it does wait.
        std::future<HRESULT> endFlush = std::async(std::launch::async, [&] { return rig.input->EndFlush(); });
        EXPECT_EQ(endFlush.wait_for(300ms), std::future_status::timeout);
        // A good frame is dropped with S_FALSE because of the flush. A failing one still tells its
        // source the reason, but causes neither an end of stream nor an abort.
        EXPECT_EQ(frame.release(), fails ? VFW_E_INVALIDMEDIATYPE : S_FALSE);
        EXPECT_EQ(endFlush.get(), S_OK);
        EXPECT_EQ(rig.probe->pin.events, "flush; flushed; ");
        EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
        EXPECT_TRUE(rig.takeAborts().empty());
    }
}

TEST_F(Streaming, AFrameThatFailsDuringAStopTellsItsSourceAlone)
{
    tRig rig(m_server);
    const auto allocator = make<CProbeAllocator>();
    rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
    rig.runIntoProbe(m_mosaic);
    std::promise<void> stopping;
    // Signals that the stop has got as far as the allocator. The frame is released after that, so
    // that its failure falls within the stop and not before it.
    allocator->onDecommit = [&] { stopping.set_value(); };
    held_frame frame(rig, *allocator, m_mosaic, true);

    std::future<HRESULT> stop = std::async(std::launch::async, [&] { return rig.control->Stop(); });
    stopping.get_future().wait();
    EXPECT_EQ(frame.release(), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(stop.get(), S_OK);
    // The promise is already set, and a later stop would set it again.
    allocator->onDecommit = nullptr;
    EXPECT_EQ(rig.probe->pin.events, "");
    EXPECT_TRUE(rig.takeAborts().empty());

    must(rig.control->Run());
    EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
}

// Like a file source, it lets the graph wait for a first frame.
struct CCueingCamera : CSimulatedCamera {
    using CSimulatedCamera::CSimulatedCamera;

    // Goes past its parent to the base class, which reports the plain state with S_OK, so the
    // graph does not give up waiting for data from this source.
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override
    {
        return CBaseFilter::GetState(timeout, state);
    }
};

TEST_F(Streaming, AGraphThatWaitsForItsFirstFrameLearnsThatNoneWillCome)
{
    // The odd width is accepted on connection, but the frame then fails in the filter itself with
    // E_UNEXPECTED.
    const tMosaic oddWidth = randomMosaic(37, 6, Content::eNoisy, 1);
    tRig rig(m_server);
    must(rig.connectCamera(com_ptr<CSimulatedCamera>(new CCueingCamera(bayerType(oddWidth), std::nullopt))));
    must(rig.connectGrabber());
    must(rig.control->Pause());
    OAFilterState state = State_Stopped;
    // Proves that the graph is still waiting for its renderer, or the S_OK after the failure would
    // mean nothing.
    ASSERT_EQ(rig.control->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);

    EXPECT_EQ(rig.camera->capture(oddWidth.samples), E_UNEXPECTED);
    // The failure has to end the stream, as that is what completes the pause of a renderer that
    // has no frame.
    ASSERT_EQ(rig.control->GetState(kPatienceMs, &state), S_OK);
    // Here the fault is the filter's own, so the application is told once. An error that comes
    // from the receiver or the allocator is just returned.
    EXPECT_EQ(rig.takeAborts(), std::vector{E_UNEXPECTED});
    must(rig.control->Run());
    LONG code = 0;
    EXPECT_EQ(
        queryInterface<IMediaEvent>(rig.graph.get(), IID_IMediaEvent)->WaitForCompletion(kPatienceMs, &code),
        S_OK);
}

// A renderer may hold its own lock while it waits to cue, so the frame that it waits for must not need that
// lock on its way in.
TEST_F(Streaming, ARendererThatWaitsForItsFirstFrameGetsIt)
{
    tRig rig(m_server);
    must(rig.connectCamera(bayerType(m_mosaic)));
    const com_ptr<IBaseFilter> renderer = rig.add(CLSID_NullRenderer);
    must(rig.graph->ConnectDirect(rig.output.get(), pinOf(*renderer, L"In").get(), nullptr));
    must(rig.control->Pause());

    // The frame comes once the renderer has begun to wait, as a camera's first frame does.
    std::future<HRESULT> capture = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        return rig.camera->capture(m_mosaic.samples);
    });
    FILTER_STATE state = State_Stopped;
    // S_OK means that the frame got in during the wait. A renderer still without one would answer
    // VFW_S_STATE_INTERMEDIATE once the time is up.
    EXPECT_EQ(renderer->GetState(kPatienceMs, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    // A paused renderer keeps the thread that brought the frame, so the graph must run before the
    // capture's result is awaited.
    must(rig.control->Run());
    EXPECT_EQ(capture.get(), S_OK);
}

// The output pin of a file source, as far as requests from downstream go.
struct CSeekableSource : CBaseFilter {
    struct CPin : CBaseOutputPin {
        using CBaseOutputPin::CBaseOutputPin;
        com_ptr<IMediaSeeking> seeking;

        HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
        HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
        // Returns the message's proportion as its result, so a caller that gets 800 back knows
        // that its message came this far.
        STDMETHODIMP Notify(IBaseFilter*, Quality quality) override { return quality.Proportion; }

        HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override
        {
            // Seeking is answered by the object that a test has lent to the pin, other interfaces
            // by the base class.
            return iid == IID_IMediaSeeking ? GetInterface(seeking.get(), face)
                                            : CBaseOutputPin::NonDelegatingQueryInterface(iid, face);
        }
    };

    CSeekableSource() : CBaseFilter(nullptr, GUID_NULL) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int) override { return &pin; }

    CPin pin{*this, L"Out", L"Out"};
};

TEST_F(Streaming, PassesQualityMessagesAndSeeksUpstream)
{
    const tRig rig(m_server);
    const auto quality = queryInterface<IQualityControl>(rig.output.get());
    // With its input unconnected, the filter has nobody to pass the message to.
    EXPECT_EQ(quality->Notify(rig.probe.get(), {Famine, 800, 0, 0}), VFW_E_NOT_FOUND);

    // An empty graph lends the source a seeking interface.
    const auto source = make<CSeekableSource>();
    must(createInstance(CLSID_FilterGraph, source->pin.seeking));
    const CMediaType type = bayerType(m_mosaic);
    must(rig.graph->AddFilter(source.get(), nullptr));
    must(rig.graph->ConnectDirect(&source->pin, rig.input.get(), &type));

    EXPECT_EQ(quality->Notify(rig.probe.get(), {Famine, 800, 0, 0}), 800);
    const auto seeking = queryInterface<IMediaSeeking>(rig.output.get());
    ASSERT_TRUE(seeking);
    GUID format{};
    // The answer comes from the lent graph: the request went from the output pin through the
    // filter to the source.
    EXPECT_EQ(seeking->GetTimeFormat(&format), S_OK);
    EXPECT_EQ(format, TIME_FORMAT_MEDIA_TIME);
    // The seeking interface belongs to the output pin's identity, so a query leads from it back to
    // the pin.
    EXPECT_EQ(queryInterface<IPin>(seeking.get()), rig.output);

    // The probe's pin answers E_NOTIMPL where the source would answer 800, so the result shows
    // which of them got the message.
    must(queryInterface<IQualityControl>(rig.input.get())->SetSink(&rig.probe->pin));
    EXPECT_EQ(quality->Notify(rig.probe.get(), {Famine, 800, 0, 0}), E_NOTIMPL) << "the sink comes first";
}

TEST_F(Streaming, StopFreesAThreadThatWaitsForABuffer)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    com_ptr<IMediaSample> onlyBuffer;
    // Takes the allocator's one buffer, so the filter's next request has to wait.
    must(rig.probe->pin.agreedAllocator->GetBuffer(onlyBuffer.put(), nullptr, nullptr, 0));

    std::future<HRESULT> capture = blockedCapture(rig, m_mosaic);
    // Stops the filter alone. The thread waits inside the allocator while this test still holds
    // the buffer, so the stop itself must end that wait.
    EXPECT_EQ(rig.filter->Stop(), S_OK);
    EXPECT_TRUE(FAILED(capture.get()));
    EXPECT_TRUE(rig.takeAborts().empty());
}

TEST_F(Streaming, StopDoesNotFlushAFilterThatHasStopped)
{
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic);
    tGate gate;
    // Holds the frame inside the renderer, after the filter has passed it on.
    rig.probe->pin.onSample = [&](IMediaSample&) {
        gate.pass();
        return S_OK;
    };
    // Declared after the gate, so the thread is joined before the gate is destroyed.
    const std::jthread streaming([&] { rig.camera->capture(m_mosaic.samples); });
    gate.reached.get_future().wait();

    std::future<HRESULT> stop = std::async(std::launch::async, [&] { return rig.control->Stop(); });
    // The stop cannot finish while the renderer has the frame, so it needs a thread of its own,
    // and the gate is opened from here.
    EXPECT_EQ(stop.wait_for(300ms), std::future_status::timeout);
    gate.opened.set_value();
    EXPECT_EQ(stop.get(), S_OK);
    // A flush would show up as "flush; flushed; ".
    EXPECT_EQ(rig.probe->pin.events, "");
}

// A renderer with an output that leads back into itself. It tells when it is first asked for its state.
struct CLoopedProbe : CProbeSink {
    int GetPinCount() override { return 3; }
    CBasePin* GetPin(int index) override
    {
        // Anyone who follows the connections goes from the first pin through the loop's output to
        // the loop's input, and so arrives at this same filter again.
        CBasePin* const pins[] = {&pin, &loopIn, &loopOut};
        return pins[index];
    }

    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override
    {
        // The exchange lets the first caller alone set the promise. A second would throw, and the
        // state may be asked for from several threads.
        if (!asked.exchange(true))
            looked.set_value();
        return CProbeSink::GetState(timeout, state);
    }

    CPin loopIn{*this};
    CSeekableSource::CPin loopOut{*this, L"Loop", L"Loop"};
    std::atomic<bool> asked = false;
    std::promise<void> looked;
};

TEST_F(Streaming, StopEndsItsLookDownstreamAtALoop)
{
    tRig rig(m_server);
    const auto looped = make<CLoopedProbe>();
    rig.probe = com_ptr<CProbeSink>(looped.get());
    const auto allocator = make<CProbeAllocator>();
    rig.probe->pin.offeredAllocator = com_ptr<IMemAllocator>(allocator.get());
    must(rig.connectCamera(bayerType(m_mosaic)));
    must(rig.connectProbe());
    const CMediaType anyType = bayerType(m_mosaic);
    // Connected by hand, outside the graph. A search downstream that did not end at a filter it
    // already knows would go round here for ever.
    must(looped->loopOut.Connect(&looped->loopIn, &anyType));
    // The renderer stays stopped, so the filter looks behind it before it decides not to flush.
    must(rig.camera->Pause());
    must(rig.filter->Pause());
    held_frame frame(rig, *allocator, m_mosaic, false);

    std::future<HRESULT> stop = std::async(std::launch::async, [&] { return rig.filter->Stop(); });
    // Waits for a limited time, so a stop that never asks the renderer is reported and the frame
    // is released all the same.
    if (looped->looked.get_future().wait_for(kPatience) == std::future_status::timeout)
        ADD_FAILURE() << "the stop does not look downstream";
    EXPECT_EQ(frame.release(), VFW_E_WRONG_STATE);
    EXPECT_EQ(stop.get(), S_OK);
    EXPECT_EQ(rig.probe->pin.events, "");
    // The two pins hold references on each other and thereby on their own filter. Unless they are
    // parted, it would never be destroyed.
    must(looped->loopOut.Disconnect());
    must(looped->loopIn.Disconnect());
    must(rig.camera->Stop());
}

// Tells when a sample has passed the Sample Grabber on its way to the renderer behind it.
struct CGrabberArrival : CFake<ISampleGrabberCB, IID_ISampleGrabberCB> {
    std::promise<void> reached;

    STDMETHODIMP SampleCB(double /*time*/, IMediaSample* /*sample*/) override
    {
        // Works for a single sample, so each round of the test makes a new object.
        reached.set_value();
        return S_OK;
    }
    STDMETHODIMP BufferCB(double /*time*/, BYTE* /*buffer*/, LONG /*length*/) override { return E_NOTIMPL; }
};

TEST_F(Streaming, StopFreesAThreadThatAPausedRendererHolds)
{
    tRig rig(m_server);
    must(rig.connectCamera(bayerType(m_mosaic)));
    must(rig.connectGrabber());
    const auto grabber = queryInterface<IBaseFilter>(rig.grabber.get());
    com_ptr<IPin> rendererInput;
    must(pinOf(*grabber, L"Out")->ConnectedTo(rendererInput.put()));
    // The renderer is found through the grabber's connection. The test needs it as a way out
    // should a stop hang.
    const com_ptr<IBaseFilter> renderer = ownerOf(*rendererInput).filter;

    // An application may stop filters one at a time before it stops the graph.
    const struct {
        const char* name;
        std::vector<IBaseFilter*> filters;
    } stopsBeforeTheGraph[] = {{"the filter", {rig.filter.get()}},
                               {"the grabber, then the filter", {grabber.get(), rig.filter.get()}},
                               {"nothing", {}}};
    for (const auto& [name, filters] : stopsBeforeTheGraph) {
        SCOPED_TRACE(name);
        // Paused, the renderer keeps the first frame and with it the camera's thread. Each of the
        // three ways to stop must free that thread.
        must(rig.control->Pause());
        const auto arrival = make<CGrabberArrival>();
        // The 0 selects SampleCB, which runs before the grabber passes the sample on.
        must(rig.grabber->SetCallback(arrival.get(), 0));
        std::future<HRESULT> capture =
            std::async(std::launch::async, [&] { return rig.camera->capture(m_mosaic.samples); });
        arrival->reached.get_future().wait();

        std::future<HRESULT> stop = std::async(std::launch::async, [&] {
            for (IBaseFilter* const filter : filters)
                must(filter->Stop());
            return rig.control->Stop();
        });
        if (stop.wait_for(kPatience) == std::future_status::timeout) {
            ADD_FAILURE() << "the stop hangs";
            // Stopping the renderer directly frees the thread, so a hang becomes a failed test and
            // not a run that never ends.
            must(renderer->Stop());
        }
        EXPECT_EQ(stop.get(), S_OK);
        // Waits without looking at the result, because what the source is told may depend on which
        // filter stopped first.
        capture.wait();
        must(rig.grabber->SetCallback(nullptr, 0));
    }
    must(rig.control->Run());
    EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
}

TEST_F(Streaming, AsksTheDriverAtEachStartAndOnEachRequest)
{
    tRig rig(m_server);
    int32_t pattern = 99;
    EXPECT_EQ(rig.settings->GetDevicePattern(1, nullptr), E_POINTER);
    EXPECT_EQ(rig.settings->GetDevicePattern(0, &pattern), VFW_E_NOT_CONNECTED);

    // The driver is found through a filter that has no property set.
    rig.camera = make<CSimulatedCamera>(bayerType(m_mosaic), tDriver{0, ePatternRG});
    must(rig.graph->AddFilter(rig.camera.get(), nullptr));
    const com_ptr<IBaseFilter> tee = rig.add(CLSID_SmartTee);
    must(rig.graph->ConnectDirect(&rig.camera->pin(), pinOf(*tee, L"Input").get(), nullptr));
    must(rig.graph->ConnectDirect(pinOf(*tee, L"Capture").get(), rig.input.get(), nullptr));
    must(rig.connectProbe());
    // Connected but not yet started: the filter looks for the driver when it starts, so it has
    // none to ask.
    EXPECT_EQ(rig.settings->GetDevicePattern(0, &pattern), E_NOTIMPL);

    must(rig.control->Run());
    // Changed after the start, to separate the two uses of the driver. The question below gets the
    // new 7, while frames are still converted with the RG read at the start.
    rig.camera->driver->pattern = 7;
    EXPECT_EQ(rig.settings->GetDevicePattern(1, &pattern), E_NOTIMPL);
    EXPECT_EQ(rig.settings->GetDevicePattern(0, &pattern), S_OK);
    EXPECT_EQ(pattern, 7);
    EXPECT_TRUE(
        reference_frame(m_mosaic, {.pattern = ePatternRG, .topDown = false}).matches(rig.convert(m_mosaic)));
    rig.camera->driver->pattern.reset();
    EXPECT_EQ(rig.settings->GetDevicePattern(0, &pattern), E_NOTIMPL);

    must(rig.control->Stop());
    // With no driver at the next start, the filter must drop the old pattern and convert by its
    // defaults again.
    rig.camera->driver.reset();
    must(rig.control->Run());
    EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
}

struct CSlowCamera : CSimulatedCamera {
    using CSimulatedCamera::CSimulatedCamera;
    // Null while the graph is built and the filter starts, so those queries pass unhindered. A
    // test sets it for the one query that it wants to hold.
    tGate* gate = nullptr;

    STDMETHODIMP Get(REFGUID set, DWORD id, void* instance, DWORD instanceSize, void* data, DWORD dataSize,
                     DWORD* returned) override
    {
        if (gate)
            gate->pass();
        return CSimulatedCamera::Get(set, id, instance, instanceSize, data, dataSize, returned);
    }
};

TEST_F(Streaming, AQuestionToTheDriverOutlivesAStop)
{
    tRig rig(m_server);
    const auto camera = make<CSlowCamera>(bayerType(m_mosaic), tDriver{0, ePatternRG});
    must(rig.connectCamera(com_ptr<CSimulatedCamera>(camera.get())));
    must(rig.connectProbe());
    // Taken before the filter starts, so it leaves out the reference that the filter takes on the
    // driver while it is active.
    const ULONG references = referencesOn(*camera->GetInner());
    must(rig.filter->Pause());

    tGate gate;
    camera->gate = &gate;
    int32_t pattern = 0;
    auto question =
        std::async(std::launch::async, [&] { return rig.settings->GetDevicePattern(0, &pattern); });
    gate.reached.get_future().wait();
    // Must return while the question is still held in the driver. A filter that kept its lock
    // during the call would hang here.
    EXPECT_EQ(rig.filter->Stop(), S_OK);
    EXPECT_GT(referencesOn(*camera->GetInner()), references) << "the driver was let go in mid-call";

    gate.opened.set_value();
    EXPECT_EQ(question.get(), S_OK);
    EXPECT_EQ(pattern, ePatternRG);
    // The question held the last reference on the driver, and it must be given back once the
    // answer is there.
    EXPECT_EQ(referencesOn(*camera->GetInner()), references);
}

TEST_F(Streaming, GoesOnWithoutADeviceWhicheverAllocationFails)
{
    tRig rig(m_server);
    must(rig.connectCamera(bayerType(m_mosaic), tDriver{0, ePatternRG}));
    must(rig.connectProbe());
    must(rig.probe->Pause());
    must(rig.camera->Pause());
    const ULONG references = referencesOn(*rig.camera->GetInner());
    const reference_frame byTheDriver(m_mosaic, {.pattern = ePatternRG, .topDown = false});

    int runsWithoutDevice = 0;
    // Lets a different allocation fail in each round, starting with the first. The search goes on
    // as long as the last round made at least that many: round 3, for instance, runs if round 2
    // counted 3 or more. The count means nothing before the first round, so 0 is always tried.
    for (int failing = 0; failing == 0 || heap_watch::allocations() >= failing; ++failing) {
        SCOPED_TRACE(failing);
        const heap_watch watch(m_server.module(), failing);
        // A failed search for the driver is no error. The filter must start and then use its
        // defaults.
        ASSERT_EQ(rig.filter->Run(0), S_OK);
        int32_t pattern = 0;
        const bool hasDevice = rig.settings->GetDevicePattern(0, &pattern) == S_OK;
        runsWithoutDevice += hasDevice ? 0 : 1;
        // The camera stays paused through all rounds, so its pin is activated anew by hand. That
        // commits the connection's allocator again after the filter's stop.
        must(rig.camera->pin().Active());
        EXPECT_TRUE((hasDevice ? byTheDriver : m_asDefault).matches(rig.convert(m_mosaic)));
        ASSERT_EQ(rig.filter->Stop(), S_OK);
        // Shows that a search which broke off halfway has not kept a reference on the camera.
        EXPECT_EQ(referencesOn(*rig.camera->GetInner()), references);
    }
    EXPECT_GE(runsWithoutDevice, 3) << "the search, the accessor and its holder";
    must(rig.probe->Stop());
    must(rig.camera->Stop());
}

TEST_F(Streaming, SurvivesStateChangesFlushesAndSettingsAllAtOnce)
{
    tRig rig(m_server);
    must(rig.connectCamera(bayerType(m_mosaic), tDriver{0x10, ePatternGR}));
    must(rig.connectGrabber());

    std::atomic<int> delivered = 0, answered = 0;
    const std::jthread camera([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            const HRESULT result = rig.camera->capture(m_mosaic.samples);
            // Other failures are normal here, as the graph stops and flushes all the time. This
            // one is the filter's own and would mean a fault in the conversion.
            EXPECT_NE(result, E_UNEXPECTED);
            delivered += result == S_OK ? 1 : 0;
            std::this_thread::yield();
        }
    });
    const std::jthread user([&](const std::stop_token& stop) {
        for (int32_t turn = 0; !stop.stop_requested(); ++turn) {
            // Four turns go through the four pairs of flags: 0,0, then 1,0, 0,1 and 1,1. The modes
            // repeat every three turns and the algorithm changes every turn, so the combinations
            // keep shifting.
            const tTesmarOptions options{turn % 2, turn / 2 % 2, 0, turn % 3};
            rig.options->SetOptions(&options);
            rig.settings->SetAlgorithm(turn % 2 * kAlgorithmCompatibility);
            // Preset to the driver's own pattern, so the check below also holds when the question
            // fails because the filter is stopped.
            int32_t pattern = ePatternGR;
            answered += rig.settings->GetDevicePattern(0, &pattern) == S_OK ? 1 : 0;
            EXPECT_EQ(pattern, ePatternGR);
        }
    });

    for (int cycle = 0; cycle < 60; ++cycle) {
        // Each cycle waits for three more frames and one more answer from the driver, so both
        // threads are known to be at work before the state changes.
        const int deliveredBefore = delivered, answeredBefore = answered;
        EXPECT_TRUE(SUCCEEDED(rig.control->Run()));
        while (delivered < deliveredBefore + 3 || answered == answeredBefore)
            std::this_thread::yield();
        if (cycle % 2 == 0) {
            EXPECT_TRUE(SUCCEEDED(rig.control->Pause()));
        }
        // Together with the pause on even cycles this gives four mixtures: cycle 0 pauses and
        // flushes, 1 does neither, 2 pauses and 3 flushes.
        if (cycle % 3 == 0) {
            EXPECT_EQ(rig.input->BeginFlush(), S_OK);
            EXPECT_EQ(rig.input->EndFlush(), S_OK);
        }
        EXPECT_EQ(rig.control->Stop(), S_OK);
        EXPECT_TRUE(rig.takeAborts().empty());
    }
}

} // namespace
} // namespace tesmar::test
