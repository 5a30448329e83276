/*
 * Wires small graphs of fake filters from a table and checks which upstream filter's
 * IKsPropertySet the search returns. Each wire names a filter, one of its two inputs and the
 * filter whose output feeds it. The wires are made on the inputs directly, searched from filter 0,
 * and taken down again before the next case.
 */
#include "filter/upstream_search.h"

#include "tests/support/graph_rig.h"

namespace tesmar::test {
namespace {

// A filter with two inputs and one output, wired up without any negotiation.
struct CJunction : CSimulatedCamera {
    explicit CJunction(bool hasDriver)
        : CSimulatedCamera({}, hasDriver ? std::optional(tDriver{}) : std::nullopt)
    {
    }

    int GetPinCount() override { return 3; }
    CBasePin* GetPin(int index) override
    {
        // Index 0 is the output that the base class owns; 1 and 2 are inputs[0] and inputs[1]. The
        // index must stay below GetPinCount.
        return index == 0 ? static_cast<CBasePin*>(&pin()) : &inputs[index - 1];
    }

    CProbeSink::CPin inputs[2]{CProbeSink::CPin(*this), CProbeSink::CPin(*this)};
};

TEST(UpstreamSearch, GoesDepthFirstInPinOrderAndOutOfLoops)
{
    constexpr int kNone = -1;
    struct tWire {
        int filter, input, upstream;
    };
    // Filter 0 starts the search. It and filters 3 and 4 have a driver.
    const struct {
        // In "depth comes before breadth", filter 0 has 1 and 4 on its inputs. The search follows
        // 0, 1, 2 to 3 and takes it, although 4 is only one step away.
        const char* what;
        std::vector<tWire> wires;
        int found;
    } cases[] = {
        {"the start is not asked", {}, kNone},
        {"an open input is passed over", {{0, 1, 3}}, 3},
        {"the first pin wins", {{0, 0, 1}, {1, 0, 4}, {1, 1, 3}}, 4},
        {"depth comes before breadth", {{0, 0, 1}, {0, 1, 4}, {1, 0, 2}, {2, 1, 3}}, 3},
        {"a loop ends", {{0, 0, 1}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}}, kNone},
        {"the search goes on after a loop", {{0, 0, 1}, {1, 0, 1}, {1, 1, 3}}, 3},
    };
    for (const auto& c : cases) {
        std::vector<com_ptr<CJunction>> filters;
        for (const bool hasDriver : {true, false, false, true, true})
            filters.push_back(make<CJunction>(hasDriver));
        const auto at = [&](int index) { return filters[static_cast<size_t>(index)].get(); };
        const AM_MEDIA_TYPE type{};
        for (const tWire& wire : c.wires)
            must(at(wire.filter)->inputs[wire.input].ReceiveConnection(&at(wire.upstream)->pin(), &type));

        com_ptr<IKsPropertySet> found;
        EXPECT_EQ(findUpstreamPropertySet(at(0), found), c.found != kNone) << c.what;
        EXPECT_EQ(found.get(), c.found == kNone ? nullptr : static_cast<IKsPropertySet*>(at(c.found)))
            << c.what;

        // A connected input holds a reference to the pin upstream, so the filters of a loop would
        // keep each other alive and the check after the cases would fail.
        for (const tWire& wire : c.wires)
            at(wire.filter)->inputs[wire.input].Disconnect();
    }
    EXPECT_FALSE(CUnknown::anyAliveInModule());
}

} // namespace
} // namespace tesmar::test
