// Stands in for a camera's capture filter and its driver.
#pragma once

#include "lib/baseclasses/output_pin.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tesmar {

// A VideoInfo type of unpadded lines, and the subtype of a four-character code.
CMediaType videoType(const GUID& subtype, int32_t width, int32_t height, int bitsPerPixel = 8);
GUID subtypeOf(const char (&code)[5]);

// What the driver answers. A property without a value cannot be read.
struct tDriver {
    std::optional<int32_t> capabilities = std::nullopt;
    std::optional<int32_t> pattern = std::nullopt;
};

// A live source without a thread: whoever calls capture() is its streaming thread.
class CSimulatedCamera : public Implements<CBaseFilter, IKsPropertySet> {
public:
    // Without a driver the filter has no IKsPropertySet.
    CSimulatedCamera(CMediaType type, std::optional<tDriver> answers);

    // A sample that holds the frame, or nothing while the camera is stopped.
    com_ptr<IMediaSample> expose(std::span<const uint8_t> frame);
    HRESULT capture(std::span<const uint8_t> frame);

    CBaseOutputPin& pin() { return m_pin; }

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int /*index*/) override { return &m_pin; }
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;

    // IKsPropertySet
    STDMETHODIMP Get(REFGUID set, DWORD id, void* instance, DWORD instanceSize, void* data, DWORD dataSize,
                     DWORD* returned) override;
    STDMETHODIMP Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }

    std::optional<tDriver> driver;

private:
    class CCapturePin final : public CBaseOutputPin {
    public:
        CCapturePin(CBaseFilter& filter, CMediaType type)
            : CBaseOutputPin(filter, L"Capture", L"Capture"), m_offered(std::move(type))
        {
        }

        HRESULT CheckMediaType(const CMediaType* type) override;
        HRESULT GetMediaType(int position, CMediaType* type) override;
        HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

    private:
        CMediaType m_offered;
    };

    CCapturePin m_pin;
};

} // namespace tesmar
