/*
 * Walks the filter graph against the data flow until a filter offers IKsPropertySet. The start is
 * noted as visited first, so a loop leading back to it ends there. Each newly entered filter is
 * asked before the filters behind it.
 */
#include "filter/upstream_search.h"

#include "lib/baseclasses/base_pin.h"

#include <memory>
#include <new>

namespace tesmar {
namespace {

struct tVisit {
    // COM gives one object the same IUnknown pointer each time, so pointers can be compared. The
    // reference keeps that address from being reused during the search.
    com_ptr<IUnknown> identity;
    std::unique_ptr<tVisit> next;
};

class upstream_search {
public:
    explicit upstream_search(com_ptr<IKsPropertySet>& found) : m_found(found) {}

    // Connections may form a loop, so a filter is entered only if it is new and the visit can be noted.
    bool enter(IBaseFilter& filter)
    {
        const com_ptr<IUnknown> identity = queryInterface<IUnknown>(&filter);
        std::unique_ptr<tVisit>* link = &m_visits;
        for (; *link; link = &(*link)->next)
            if ((*link)->identity == identity)
                return false;
        // If memory runs out, the filter is skipped and the search goes on without it.
        link->reset(new (std::nothrow) tVisit{identity, nullptr});
        return *link != nullptr;
    }

    bool findUpstreamPropertySet(IBaseFilter& filter)
    {
        return anyConnectedFilter(filter, PINDIR_INPUT, [this](IBaseFilter* upstream) {
            if (!upstream || !enter(*upstream))
                return false;
            m_found = queryInterface<IKsPropertySet>(upstream);
            return m_found || findUpstreamPropertySet(*upstream);
        });
    }

private:
    com_ptr<IKsPropertySet>& m_found;
    std::unique_ptr<tVisit> m_visits;
};

} // namespace

bool findUpstreamPropertySet(IBaseFilter* filter, com_ptr<IKsPropertySet>& found)
{
    found.reset();
    upstream_search search(found);
    return search.enter(*filter) && search.findUpstreamPropertySet(*filter);
}

} // namespace tesmar
