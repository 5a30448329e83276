#include "filter/upstream_search.h"

#include <algorithm>
#include <vector>

namespace tesmar {
namespace {

struct tPinOwner {
    com_ptr<IBaseFilter> filter;
    bool isInput = false;
};

tPinOwner ownerOf(IPin& pin)
{
    PIN_INFO info{};
    tPinOwner owner;
    if (SUCCEEDED(pin.QueryPinInfo(&info))) {
        *owner.filter.put() = info.pFilter;
        owner.isInput = info.dir == PINDIR_INPUT;
    }
    return owner;
}

class upstream_search {
public:
    explicit upstream_search(com_ptr<IKsPropertySet>& found) : m_found(found) {}

    // Connections may form a loop, so each filter is visited once.
    bool isFirstVisit(IBaseFilter& filter)
    {
        com_ptr<IUnknown> identity = queryInterface<IUnknown>(&filter);
        if (std::find(m_visited.begin(), m_visited.end(), identity) != m_visited.end())
            return false;
        m_visited.push_back(std::move(identity));
        return true;
    }

    bool findUpstreamPropertySet(IBaseFilter& filter)
    {
        com_ptr<IEnumPins> pins;
        if (FAILED(filter.EnumPins(pins.put())) || !pins)
            return false;
        ULONG fetched = 0;
        for (com_ptr<IPin> pin; pins->Next(1, pin.put(), &fetched) == S_OK && pin;)
            if (ownerOf(*pin).isInput && findUpstreamPropertySetFromPin(*pin))
                return true;
        return false;
    }

private:
    bool findUpstreamPropertySetFromPin(IPin& input)
    {
        com_ptr<IPin> peer;
        if (FAILED(input.ConnectedTo(peer.put())) || !peer)
            return false;
        const com_ptr<IBaseFilter> upstream = ownerOf(*peer).filter;
        if (!upstream || !isFirstVisit(*upstream))
            return false;
        m_found = queryInterface<IKsPropertySet>(upstream.get());
        return m_found || findUpstreamPropertySet(*upstream);
    }

    com_ptr<IKsPropertySet>& m_found;
    std::vector<com_ptr<IUnknown>> m_visited;
};

} // namespace

bool findUpstreamPropertySet(IBaseFilter* filter, com_ptr<IKsPropertySet>& found)
{
    found.reset();
    try {
        upstream_search search(found);
        return search.isFirstVisit(*filter) && search.findUpstreamPropertySet(*filter);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace tesmar
