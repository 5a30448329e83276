#pragma once

#include "lib/libhelper/com_ptr.h"

#include <dshow.h>

namespace tesmar {

// A media type that owns its format block and its object. Copying can fail, so it is spelt Set().
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    CMediaType(CMediaType&& other) noexcept : AM_MEDIA_TYPE(other.detach()) {}
    CMediaType& operator=(CMediaType&& other) noexcept;
    ~CMediaType();

    // On failure the type stays as it was.
    HRESULT Set(const AM_MEDIA_TYPE& source);

    // Replaces the format block by one of zeros. On failure the result is null and the type stays as it was.
    BYTE* AllocFormatBuffer(ULONG size);

    // Hands what it owns to the caller and is empty afterwards.
    [[nodiscard]] AM_MEDIA_TYPE detach();
};

inline bool hasFormatBlock(const AM_MEDIA_TYPE& type)
{
    return type.pbFormat != nullptr && type.cbFormat != 0;
}

// In a partial type GUID_NULL stands for any value.
bool isPartial(const AM_MEDIA_TYPE& type);
bool matchesPartial(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE& partial);

// A media type that is itself in task memory, as enumerators and samples hand them out.
struct media_type_deleter {
    void operator()(AM_MEDIA_TYPE* type) const;
};

using media_type_ptr = std::unique_ptr<AM_MEDIA_TYPE, media_type_deleter>;

} // namespace tesmar
