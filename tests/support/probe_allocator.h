#pragma once

#include "tests/support/com_fake.h"

#include "lib/baseclasses/media_type.h"

#include <dshow.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tesmar::test {

// A renderer's own allocator, over the platform's. It can ask for a new format by attaching it to the next
// buffer, once; it can grant more than it is asked for; it can hold up the thread that takes a buffer; and
// it shows what the filter asks of it.
struct CProbeAllocator : CFake<IMemAllocator, IID_IMemAllocator> {
    CProbeAllocator()
    {
        if (FAILED(createInstance(CLSID_MemoryAllocator, buffers)))
            throw std::runtime_error("no memory allocator");
    }

    com_ptr<IMemAllocator> buffers;
    std::optional<CMediaType> wanted;
    LONG extraBytes = 0;              // in each buffer, beyond the request
    std::vector<DWORD> requestFlags;  // of each GetBuffer
    std::function<void()> onBuffer;   // on the thread that has just taken a buffer
    std::function<void()> onDecommit; // on the thread that decommits

    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                           DWORD flags) override
    {
        requestFlags.push_back(flags);
        const HRESULT result = buffers->GetBuffer(sample, start, end, flags);
        if (SUCCEEDED(result) && wanted) {
            (*sample)->SetMediaType(&*wanted);
            wanted.reset();
        }
        if (SUCCEEDED(result) && onBuffer)
            onBuffer();
        return result;
    }
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* granted) override
    {
        ALLOCATOR_PROPERTIES generous = *request;
        generous.cbBuffer += extraBytes;
        return buffers->SetProperties(&generous, granted);
    }
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* agreed) override
    {
        return buffers->GetProperties(agreed);
    }
    STDMETHODIMP Commit() override { return buffers->Commit(); }
    STDMETHODIMP Decommit() override
    {
        if (onDecommit)
            onDecommit();
        return buffers->Decommit();
    }
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override { return buffers->ReleaseBuffer(sample); }
};

} // namespace tesmar::test
