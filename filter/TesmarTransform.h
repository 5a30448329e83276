// The filter: 8-bit Bayer video in, RGB32 or RGB24 out.
#pragma once

#include "filter/device_access.h"
#include "filter/interfaces.h"
#include "filter/patterns.h"
#include "filter/profiler.h"
#include "lib/baseclasses/transform_filter.h"
#include "lib/libhelper/refcount_ptr.h"

#include <ocidl.h>

#include <atomic>

namespace tesmar {

struct tFrame;

// Transform handles one frame at a time: it takes the geometry from the output type, lets
// m_algorithm choose the conversion, and only then sets the sample's properties and length.
class CTesmarTransform final : public Implements<CTransformFilter, ITesmarTransform, ISpecifyPropertyPages,
                                                 IPersistStream, ITesmarTransform2> {
public:
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
    explicit CTesmarTransform(IUnknown* outer) : Implements(outer, CLSID_TesmarTransform) {}

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** face) override;

    // Registration goes through DllRegisterServer, and not through IAMovieSetup.
    const tFilterSetup* GetSetupData() override { return nullptr; }

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // ITesmarTransform
    STDMETHODIMP SetOptions(const tTesmarOptions* options) override;
    STDMETHODIMP GetOptions(tTesmarOptions* options) override;

    // ITesmarTransform2
    STDMETHODIMP SetPattern(int32_t pattern) override;
    STDMETHODIMP GetPattern(int32_t* pattern) override;
    STDMETHODIMP SetAlgorithm(int32_t id) override;
    STDMETHODIMP GetAlgorithm(int32_t* id) override;
    STDMETHODIMP GetDevicePattern(int32_t reserved, int32_t* pattern) override;

    // IPersistStream
    STDMETHODIMP GetClassID(CLSID* clsid) override { return CTransformFilter::GetClassID(clsid); }
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

private:
    HRESULT Transform(IMediaSample* input, IMediaSample* output) override;
    HRESULT CheckInputType(const CMediaType* input) override;
    HRESULT CheckTransform(const CMediaType* input, const CMediaType* output) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT StartStreaming() override;
    HRESULT StopStreaming() override;

    // Returns false if the output type has no bitmap header. The height keeps its sign, from which
    // convertByEngine tells the line order.
    bool readGeometry(tFrame& frame) const;
    HRESULT convertByEngine(const tFrame& frame);
    // The pattern is settled in layers, and the later one wins: ePatternBG, then what GetOptions
    // fills in, then the device's pattern if there is one.
    HRESULT convertByCompat(const tFrame& frame);
    holder_ref<drovix_acc> currentDevice();
    void saveOptionsToRegistry();

    CProfileFilter m_profiler;

    // The settings. Any thread writes them, and each frame reads each of them once.
    static_assert(std::atomic<int32_t>::is_always_lock_free);
    // Each setting is atomic by itself only, so a frame may see a new pattern together with the
    // old algorithm.
    std::atomic<int32_t> m_pattern = ePatternGB;
    // Values from kAlgorithmCompatibility up lead to convertByCompat, lower ones to
    // convertByEngine.
    std::atomic<int32_t> m_algorithm = kAlgorithmEngine;
    std::atomic<int32_t> m_mode = tTesmarOptions::eEdgeSensing;
    std::atomic<bool> m_dirty = false;

    // The camera driver. These change only under both the filter lock and the receive lock.
    com_ptr<IKsPropertySet> m_pKsPropertySet;
    // The accessor is built on the plain pointer from m_pKsPropertySet, so StopStreaming empties
    // this holder before it releases the property set.
    holder_ref<drovix_acc> m_pDevice = makeHolder<drovix_acc>();
    // Read once in StartStreaming and then used for each frame. StopStreaming leaves it as it is,
    // and the next start resets it before it looks for a driver.
    int32_t m_devicePattern = kNoDevicePattern;
};

} // namespace tesmar
