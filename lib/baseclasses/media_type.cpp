/*
 * Moves, copies and releases the two things a media type owns, a format block in task memory and a
 * counted reference in pUnk. The class and the task memory deleter both release them through
 * freeContents, and detach empties a type so that its contents have one owner after a move.
 */
#include "lib/baseclasses/media_type.h"

#include <cstring>

namespace tesmar {
namespace {

void freeContents(AM_MEDIA_TYPE& type)
{
    if (hasFormatBlock(type))
        CoTaskMemFree(type.pbFormat);
    releaseInterface(type.pUnk);
}

} // namespace

CMediaType& CMediaType::operator=(CMediaType&& other) noexcept
{
    // The new contents are detached before the old ones are freed, so a type moved onto itself
    // keeps them.
    AM_MEDIA_TYPE previous = std::exchange<AM_MEDIA_TYPE>(*this, other.detach());
    freeContents(previous);
    return *this;
}

CMediaType::~CMediaType()
{
    freeContents(*this);
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& source)
{
    CMediaType copy;
    static_cast<AM_MEDIA_TYPE&>(copy) = source;
    // The plain assignment shared the source's pointers. The object gets its own reference, and
    // the block pointer is cleared before anything can fail, or the destructor of copy would free
    // the source's block.
    copy.pUnk = com_ptr<IUnknown>(source.pUnk).detach();
    copy.pbFormat = nullptr;
    copy.cbFormat = 0;
    if (hasFormatBlock(source)) {
        if (!copy.AllocFormatBuffer(source.cbFormat))
            return E_OUTOFMEMORY;
        std::memcpy(copy.pbFormat, source.pbFormat, source.cbFormat);
    }
    *this = std::move(copy);
    return S_OK;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG size)
{
    auto* const block = static_cast<BYTE*>(CoTaskMemAlloc(size));
    if (!block)
        return nullptr;
    std::memset(block, 0, size);
    const task_memory_ptr<BYTE> previous(std::exchange(pbFormat, block));
    cbFormat = size;
    return block;
}

AM_MEDIA_TYPE CMediaType::detach()
{
    return std::exchange<AM_MEDIA_TYPE>(*this, {});
}

bool isPartial(const AM_MEDIA_TYPE& type)
{
    return type.majortype == GUID_NULL || type.subtype == GUID_NULL || type.formattype == GUID_NULL;
}

bool matchesPartial(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE& partial)
{
    const auto matches = [](const GUID& value, const GUID& wanted) {
        return wanted == GUID_NULL || value == wanted;
    };
    return matches(type.majortype, partial.majortype) && matches(type.subtype, partial.subtype) &&
           matches(type.formattype, partial.formattype);
}

void media_type_deleter::operator()(AM_MEDIA_TYPE* type) const
{
    freeContents(*type);
    CoTaskMemFree(type);
}

} // namespace tesmar
