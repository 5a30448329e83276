#pragma once

#include "lib/baseclasses/input_pin.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tesmar::test {

// A renderer that takes any type and shows what reaches it. It keeps to the protocol, and misbehaves only on
// request: it refuses samples and the end of the stream while stopped or flushing, and adopts a type when a
// sample brings it.
class CProbeSink : public CBaseFilter {
public:
    class CPin final : public CBaseInputPin {
    public:
        explicit CPin(CBaseFilter& filter) : CBaseInputPin(filter, L"In", L"In") {}

        std::function<HRESULT(IMediaSample&)> onSample = [](IMediaSample&) { return S_OK; };
        std::function<HRESULT(AM_MEDIA_TYPE&)> reportType; // in place of the type of the connection
        std::vector<CMediaType> preferredTypes;
        com_ptr<IMemAllocator> offeredAllocator;
        com_ptr<IMemAllocator> agreedAllocator;
        std::string events;

        HRESULT CheckMediaType(const CMediaType* /*type*/) override { return S_OK; }

        HRESULT GetMediaType(int position, CMediaType* type) override
        {
            return position < std::ssize(preferredTypes)
                       ? type->Set(preferredTypes[static_cast<size_t>(position)])
                       : VFW_S_NO_MORE_ITEMS;
        }

        STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override
        {
            return reportType ? reportType(*type) : CBaseInputPin::ConnectionMediaType(type);
        }

        STDMETHODIMP GetAllocator(IMemAllocator** allocator) override
        {
            *allocator = com_ptr(offeredAllocator).detach();
            return *allocator ? S_OK : VFW_E_NO_ALLOCATOR;
        }

        STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL /*readOnly*/) override
        {
            agreedAllocator = com_ptr(allocator);
            return S_OK;
        }

        STDMETHODIMP Receive(IMediaSample* sample) override
        {
            if (const HRESULT admitted = CBaseInputPin::Receive(sample); admitted != S_OK)
                return admitted;
            followTypeOf(*sample);
            return onSample(*sample);
        }

        STDMETHODIMP EndOfStream() override
        {
            const HRESULT admitted = CheckStreaming();
            return admitted == S_OK ? note("end") : admitted;
        }
        STDMETHODIMP BeginFlush() override { return note("flush", CBaseInputPin::BeginFlush()); }
        STDMETHODIMP EndFlush() override { return note("flushed", CBaseInputPin::EndFlush()); }

        STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override
        {
            return note("segment " + std::to_string(start) + "-" + std::to_string(stop) + " x" +
                        std::to_string(std::lround(rate)));
        }

    private:
        HRESULT note(const std::string& event, HRESULT result = S_OK)
        {
            events += event + "; ";
            return result;
        }
    };

    CProbeSink() : CBaseFilter(nullptr, GUID_NULL) {}

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int /*index*/) override { return &pin; }

    CPin pin{*this};
};

} // namespace tesmar::test
