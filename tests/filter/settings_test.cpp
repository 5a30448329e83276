/*
 * Tests how the filter's settings are set, read, stored in the registry, and loaded from and saved
 * to a stream. A pattern can be set directly or through the flags of the options, and the tests
 * follow it from one interface to the other. Persistence runs against CByteStream, which transfers
 * what its bytes allow and returns a result chosen by the test, so short transfers and errors can
 * be combined freely. The order of the cases matters where one filter serves a whole table, since
 * each case starts from what the last one left.
 */
#include "tests/support/graph_rig.h"

#include <array>
#include <bit>
#include <functional>
#include <thread>

namespace tesmar::test {
namespace {

using Settings = GraphTest;
using tFields = std::array<int32_t, 4>;
using tBytes = std::vector<uint8_t>;

tFields optionsOf(const tRig& rig)
{
    // The -7 marks fields that GetOptions does not write, so a test can tell an untouched field
    // from a 0.
    tTesmarOptions options{-7, -7, -7, -7};
    must(rig.options->GetOptions(&options));
    return std::bit_cast<tFields>(options);
}

std::pair<int32_t, int32_t> patternAndAlgorithmOf(const tRig& rig)
{
    std::pair<int32_t, int32_t> values;
    must(rig.settings->GetPattern(&values.first));
    must(rig.settings->GetAlgorithm(&values.second));
    return values;
}

// Reads from and writes to its bytes, as far as they reach, and answers as it is told.
struct CByteStream : CFake<IStream, IID_IStream> {
    CByteStream(tBytes content, HRESULT answer) : bytes(std::move(content)), result(answer) {}
    tBytes bytes;
    HRESULT result;
    ULONG position = 0;
    std::function<void()> duringWrite;

    // The count is cut to what is left, but the result is returned whatever the count. With 11
    // bytes and a request for 12 it moves 11 and may still answer S_OK. The position never passes
    // the end, so the subtraction cannot wrap unless a test sets it beyond.
    HRESULT transfer(ULONG size, ULONG* done, auto copy)
    {
        const ULONG count = std::min(size, static_cast<ULONG>(bytes.size()) - position);
        copy(bytes.data() + std::exchange(position, position + count), count);
        if (done)
            *done = count;
        return result;
    }

    STDMETHODIMP Read(void* to, ULONG size, ULONG* done) override
    {
        return transfer(size, done, [&](uint8_t* from, ULONG count) {
            std::copy_n(from, count, static_cast<uint8_t*>(to));
        });
    }
    STDMETHODIMP Write(const void* from, ULONG size, ULONG* done) override
    {
        // Runs before a byte is copied, while the caller is still inside its Save.
        if (duringWrite)
            duringWrite();
        return transfer(size, done, [&](uint8_t* to, ULONG count) {
            std::copy_n(static_cast<const uint8_t*>(from), count, to);
        });
    }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }
};

TEST_F(Settings, OptionsSetThePatternByTheirFlagsAndReachTheRegistry)
{
    // The first two fields choose the pattern: 1,1 gives 0, then 1,0 gives 1, 0,1 gives 2 and 0,0
    // gives 3. A flag that is neither 0 nor 1 gives pattern 2, as the last two cases show. The
    // third field is ignored on the way in, so the 3 of the first case reads back as 1. The mode
    // is kept as it is, even a 7.
    const struct {
        tTesmarOptions set;
        int32_t pattern;
        tFields read;
    } cases[] = {
        {{1, 1, 3, 0}, 0, {1, 1, 1, 0}}, {{1, 0, 3, 1}, 1, {1, 0, 0, 1}}, {{0, 1, 0, 2}, 2, {0, 1, 3, 2}},
        {{0, 0, 0, 7}, 3, {0, 0, 2, 7}}, {{2, 0, 0, 1}, 2, {0, 1, 3, 1}}, {{1, 5, 0, 0}, 2, {0, 1, 3, 0}},
    };
    const tRig rig(m_server);
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(rig.options->SetOptions(&c.set), S_OK);
        EXPECT_EQ(patternAndAlgorithmOf(rig), std::pair(c.pattern, 0));
        EXPECT_EQ(optionsOf(rig), c.read);

        const reg_key key = openUserKey(L"Software\\Orvane\\TesmarTransform", KEY_READ);
        // The registry holds the flags as they read back, not as they were set: for {2, 0, 0, 1}
        // it has 0 and 1.
        for (const auto& [name, expected] : {std::pair{L"FirstLineRG", c.read[0]},
                                             {L"FirstPixelGreenInRGLine", c.read[1]},
                                             {L"Algorithm", c.read[3]}}) {
            // A value that no case expects, so a failed read cannot pass the comparison.
            uint32_t value = 99;
            EXPECT_EQ(readDword(key, name, value), ERROR_SUCCESS);
            EXPECT_EQ(static_cast<int32_t>(value), expected);
        }
    }

    rig.settings->SetPattern(9);
    // No flags describe pattern 9, so the first three fields keep their -7. The mode is still
    // reported, 0 from the last case.
    EXPECT_EQ(optionsOf(rig), (tFields{-7, -7, -7, 0}));
    // The last options stored were 0, 1 and mode 0, so these defaults cannot have come from there.
    EXPECT_EQ(optionsOf(tRig(m_server)), (tFields{1, 0, 0, 2})) << "a new filter does not read the registry";
}

TEST_F(Settings, NullPointersAreRefused)
{
    const tRig rig(m_server);
    const auto persisted = queryInterface<IPersistStream>(rig.filter.get());
    // The calls all run while the list is built, before the first result is compared.
    for (const HRESULT result :
         {rig.options->SetOptions(nullptr), rig.options->GetOptions(nullptr),
          rig.settings->GetPattern(nullptr), rig.settings->GetAlgorithm(nullptr), persisted->Load(nullptr),
          persisted->Save(nullptr, TRUE), persisted->GetSizeMax(nullptr), persisted->GetClassID(nullptr),
          queryInterface<ISpecifyPropertyPages>(rig.filter.get())->GetPages(nullptr)})
        EXPECT_EQ(result, E_POINTER);
}

TEST_F(Settings, LoadAppliesOnlyAWholeRecord)
{
    // A record is three little-endian numbers of four bytes: its size, the pattern and the
    // algorithm. The bytes 1, 0, 16, 0 thus make 0x100001. A stated size above 12 is accepted,
    // even with every bit set. One of 11 is passed over with S_OK. An empty stream gives S_FALSE,
    // and a record that breaks off is a read fault although the stream itself reported no error.
    constexpr std::pair<int32_t, int32_t> kUnchanged{1, 0}, kLoaded{2, 0x100001};
    const struct {
        tBytes bytes;
        HRESULT read, expected;
        std::pair<int32_t, int32_t> afterwards;
    } cases[] = {
        {{12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16, 0}, S_OK, S_OK, kLoaded},
        {{16, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16, 0, 9, 9, 9, 9}, S_FALSE, S_OK, kLoaded},
        {{255, 255, 255, 255, 2, 0, 0, 0, 1, 0, 16, 0}, S_OK, S_OK, kLoaded},
        {{11, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16, 0}, S_OK, S_OK, kUnchanged},
        {{}, S_FALSE, S_FALSE, kUnchanged},
        {{12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16}, S_OK, STG_E_READFAULT, kUnchanged},
        {{12}, S_FALSE, STG_E_READFAULT, kUnchanged},
        {{12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 16, 0}, STG_E_ACCESSDENIED, STG_E_ACCESSDENIED, kUnchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const tRig rig(m_server);
        const auto persisted = queryInterface<IPersistStream>(rig.filter.get());
        const auto stream = make<CByteStream>(c.bytes, c.read);
        EXPECT_EQ(persisted->Load(stream.get()), c.expected);
        EXPECT_EQ(patternAndAlgorithmOf(rig), c.afterwards);
        // Whatever size the record states, no more than 12 bytes are taken. The four extra bytes
        // of the second case stay in the stream.
        EXPECT_LE(stream->position, 12U);
        EXPECT_EQ(persisted->IsDirty(), S_FALSE);

        // Neither the dirty flag nor the mode is in the record.
        const tTesmarOptions options{1, 0, 0, tTesmarOptions::eBilinear};
        // Makes the filter dirty and gives it a mode, to show that the second Load changes
        // neither.
        must(rig.options->SetOptions(&options));
        stream->position = 0;
        EXPECT_EQ(persisted->Load(stream.get()), c.expected);
        EXPECT_EQ(persisted->IsDirty(), S_OK);
        EXPECT_EQ(optionsOf(rig).back(), options.mode);
    }
}

TEST_F(Settings, OnlyOptionsMakeItDirtyAndOnlyAWholeSaveCleansIt)
{
    const tRig rig(m_server);
    const auto persisted = queryInterface<IPersistStream>(rig.filter.get());
    rig.settings->SetPattern(0);
    // Setting the pattern or the algorithm directly does not count as a change to be saved. The
    // algorithm still goes into the record, as the bytes 2, 0, 16, 0.
    rig.settings->SetAlgorithm(0x100002);
    EXPECT_EQ(persisted->IsDirty(), S_FALSE);
    const tTesmarOptions options{0, 0, 0, 1};
    must(rig.options->SetOptions(&options));
    ULARGE_INTEGER size{};
    must(persisted->GetSizeMax(&size));
    EXPECT_EQ(size.QuadPart, 12U);

    // The cases build on each other. The filter stays dirty through two failures and a save that
    // was told not to clear, the fourth case cleans it, and the last two show that a failed save
    // does not make it dirty again.
    const struct {
        size_t room;
        HRESULT written;
        BOOL clear;
        HRESULT expected, dirty;
    } cases[] = {{11, S_OK, TRUE, STG_E_MEDIUMFULL, S_OK},
                 {12, STG_E_WRITEFAULT, TRUE, STG_E_WRITEFAULT, S_OK},
                 {12, S_OK, FALSE, S_OK, S_OK},
                 {12, S_FALSE, TRUE, S_OK, S_FALSE},
                 {11, S_OK, TRUE, STG_E_MEDIUMFULL, S_FALSE},
                 {12, STG_E_WRITEFAULT, TRUE, STG_E_WRITEFAULT, S_FALSE}};
    const tBytes record{12, 0, 0, 0, 3, 0, 0, 0, 2, 0, 16, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const auto stream = make<CByteStream>(tBytes(c.room), c.written);
        EXPECT_EQ(persisted->Save(stream.get(), c.clear), c.expected);
        EXPECT_EQ(persisted->IsDirty(), c.dirty);
        // Compares as many bytes as the stream has room for, so with 11 the start of the record
        // must be right.
        EXPECT_TRUE(std::equal(stream->bytes.begin(), stream->bytes.end(), record.begin()));
    }
}

TEST_F(Settings, AChangeThatComesDuringASaveLeavesTheFilterDirty)
{
    const tRig rig(m_server);
    const auto persisted = queryInterface<IPersistStream>(rig.filter.get());
    const auto stream = make<CByteStream>(tBytes(12), S_OK);
    const tTesmarOptions options{0, 0, 0, tTesmarOptions::eBilinear};
    // The change comes from a second thread and is awaited inside Write. If Save held the
    // settings' lock while it writes, this would never return. On the same thread a recursive lock
    // would hide that.
    stream->duringWrite = [&] { std::jthread([&] { must(rig.options->SetOptions(&options)); }).join(); };

    EXPECT_EQ(persisted->Save(stream.get(), TRUE), S_OK);
    // The record holds pattern 1, from before the change, so clearing the dirty flag now would
    // lose pattern 3.
    EXPECT_EQ(stream->bytes, (tBytes{12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(persisted->IsDirty(), S_OK);

    // Otherwise the second save would be interrupted by a change as well and end dirty again.
    stream->duringWrite = nullptr;
    stream->position = 0;
    EXPECT_EQ(persisted->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(stream->bytes, (tBytes{12, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(persisted->IsDirty(), S_FALSE);
}

} // namespace
} // namespace tesmar::test
