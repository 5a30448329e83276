#include "filter/profiler.h"

#include "tests/support/captured_diagnostics.h"
#include "tests/support/graph_rig.h"
#include "tests/support/module_imports.h"

#include <atomic>
#include <regex>

namespace tesmar::test {
namespace {

using Profiler = GraphTest;

void setSwitches(uint32_t value)
{
    ASSERT_EQ(writeDword(createUserKey(L"Software\\Orvane"), L"Profiling", value), ERROR_SUCCESS);
}

int64_t microsTakenBy(const std::function<void()>& work)
{
    LARGE_INTEGER start{}, end{}, frequency{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return (end.QuadPart - start.QuadPart) * 1'000'000 / frequency.QuadPart;
}

// The filter's counter, which waits once it is armed, just after it has been read. The frame whose start it
// reads then takes longer than the wait.
std::atomic<bool> g_counterArmed = false;
int64_t g_counterWaited = 0;

BOOL WINAPI waitingCounter(LARGE_INTEGER* count)
{
    const BOOL read = QueryPerformanceCounter(count);
    if (g_counterArmed.exchange(false))
        g_counterWaited = microsTakenBy([] { Sleep(20); });
    return read;
}

// The platform's graph, aggregated in an object that adds the statistics which Wine's lacks.
struct CGraphWithStatistics : CFake<IAMStats, IID_IAMStats> {
    static constexpr LONG kIndex = 5;

    com_ptr<IUnknown> graph;
    HRESULT indexResult = S_OK;
    std::vector<double> values;

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override
    {
        const HRESULT own = Offers::NonDelegatingQueryInterface(iid, face);
        return own == E_NOINTERFACE && graph ? graph->QueryInterface(iid, face) : own;
    }

    STDMETHODIMP GetIndex(BSTR name, LONG create, LONG* index) override
    {
        EXPECT_EQ(std::wstring(name, SysStringLen(name)),
                  L"TesmarTransform2 time per frame in mikroseconds.");
        EXPECT_TRUE(create);
        return FAILED(indexResult) ? indexResult : answer(index, kIndex);
    }

    STDMETHODIMP AddValue(LONG index, double value) override
    {
        EXPECT_EQ(index, kIndex);
        values.push_back(value);
        return S_OK;
    }

    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetValueByIndex(LONG, BSTR*, LONG*, double*, double*, double*, double*, double*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetValueByName(BSTR, LONG*, LONG*, double*, double*, double*, double*, double*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

TEST_F(Profiler, ReportsAsTheSwitchSaidWhenStreamingStarted)
{
    const struct {
        std::optional<uint32_t> switches; // none: the value is deleted
        bool logs, counts;
        HRESULT indexResult = S_OK;
    } runs[] = {{std::nullopt, false, false}, {2, true, false},         {1, false, true}, {3, true, true},
                {std::nullopt, true, true},   {3, true, false, E_FAIL}, {4, false, false}};
    const std::regex firstLine(R"(TesmarTransform2 : Instance= frame=1, transT=(\d+), midT=\1, mid20T=\1\n)");

    const auto statistics = make<CGraphWithStatistics>();
    must(createInstance(CLSID_FilterGraph, statistics->graph, statistics->GetOwner()));
    tRig rig(m_server, statistics->GetOwner());
    rig.runIntoProbe(m_mosaic);

    // A frame takes longer than the wait in its first reading of the counter, and less than its delivery.
    const import_patch counter(m_server.module(), "QueryPerformanceCounter",
                               reinterpret_cast<void*>(waitingCounter));
    int64_t most = 0;

    for (const auto& run : runs) {
        SCOPED_TRACE(&run - runs);
        must(rig.control->Stop());
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvane");
        if (run.switches)
            setSwitches(*run.switches);
        statistics->indexResult = run.indexResult;
        statistics->values.clear();
        must(rig.control->Run());

        g_counterArmed = true;
        const std::string log = diagnosticsOf([&] { most = microsTakenBy([&] { rig.convert(m_mosaic); }); });
        std::smatch line;
        EXPECT_TRUE(run.logs ? std::regex_match(log, line, firstLine) : log.empty()) << log;
        ASSERT_EQ(statistics->values.size(), run.counts ? 1U : 0U);
        if (!line.empty()) {
            EXPECT_GE(std::stoll(line[1]), g_counterWaited);
            EXPECT_LE(std::stoll(line[1]), most);
        }
        if (run.counts && !line.empty()) {
            EXPECT_EQ(statistics->values[0], std::stod(line[1]));
        }
    }
}

TEST_F(Profiler, AveragesOverTheRunAndOverWindowsOfTwentyFrames)
{
    setSwitches(2);
    CProfileFilter profiler;
    profiler.Init();
    const auto frame = [&](int64_t micros) {
        return diagnosticsOf([&] { profiler.reportFrame(micros, nullptr, L"N"); });
    };

    for (int count = 1; count < 20; ++count)
        frame(10);
    EXPECT_EQ(frame(30), "N : Instance= frame=20, transT=30, midT=11, mid20T=11\n");
    EXPECT_EQ(frame(50), "N : Instance= frame=21, transT=50, midT=12, mid20T=50\n");
    EXPECT_EQ(frame(22'000'000'000),
              "N : Instance= frame=22, transT=22000000000, midT=1000000012, mid20T=11000000025\n");
}

TEST(ProfilerClock, GivesTrueMicrosecondsAtAnyFrequency)
{
    const struct {
        int64_t ticks, frequency, micros;
    } cases[] = {
        {54'009, 10'000'000, 5400},
        {3'579'545, 3'579'545, 1'000'000},
        {35'795, 3'579'545, 9999},
        {16'384, 32'768, 500'000},
        {INT64_MAX, 10'000'000, INT64_MAX / 10},
        {3LL << 60, 1LL << 62, 750'000},
        {INT64_MAX, 1, INT64_MAX},
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ticksToMicros(c.ticks, c.frequency), c.micros) << c.ticks << " at " << c.frequency;
}

} // namespace
} // namespace tesmar::test
