// Everything that an application needs to use the TesmarTransform filter. It needs C++17 and no library.
#pragma once

#include "compat/options.h"

#include <unknwn.h>

namespace tesmar {

inline constexpr GUID CLSID_TesmarTransform = {
    0xCCD56C38, 0xA657, 0x4249, {0x9E, 0x7F, 0xCE, 0x3B, 0x53, 0x0E, 0x29, 0xAE}};
inline constexpr GUID CLSID_TesmarPropertyPage = {
    0x54F461F5, 0x6A95, 0x426E, {0x8C, 0xA4, 0x05, 0x66, 0x8E, 0x2A, 0xB8, 0x99}};
inline constexpr GUID IID_ITesmarTransform = {
    0x13B5346E, 0xD20D, 0x44E1, {0xBA, 0x85, 0xDB, 0xF1, 0x01, 0xCE, 0x12, 0xE9}};
inline constexpr GUID IID_ITesmarTransform2 = {
    0xA0C83B98, 0xF8A0, 0x47A0, {0x94, 0xC0, 0x86, 0xFE, 0x26, 0x01, 0x70, 0xEB}};

// The camera driver's kernel-streaming property set. A real driver's value goes here.
inline constexpr GUID kDevicePropertySet = {
    0x6D938465, 0x0CBB, 0x41D0, {0x81, 0x74, 0x52, 0xFB, 0xE1, 0x1D, 0xC1, 0x6C}};

// The colours of the first two samples of the first line in the source buffer.
enum tPatternIndex : int32_t { ePatternBG, ePatternGB, ePatternGR, ePatternRG };

// Algorithm ids below kAlgorithmCompatibility take the row-kernel engine. All others take the
// compatibility road, where the options mode and not the id chooses the method.
inline constexpr int32_t kAlgorithmEngine = 0;
inline constexpr int32_t kAlgorithmCompatibility = 0x100000;

// Every method may be called on any thread and in any state. A setter stores its value unchecked, and the
// next frame uses it.

struct ITesmarTransform : IUnknown {
    // Sets the pattern from the two flags, and the mode. Marks the filter dirty.
    virtual HRESULT STDMETHODCALLTYPE SetOptions(const tTesmarOptions* options) = 0;
    // While the pattern is outside 0 to 3 it fills only the mode.
    virtual HRESULT STDMETHODCALLTYPE GetOptions(tTesmarOptions* options) = 0;
};

struct ITesmarTransform2 : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetPattern(int32_t pattern) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPattern(int32_t* pattern) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAlgorithm(int32_t id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAlgorithm(int32_t* id) = 0;
    // Asks the camera driver afresh; reserved is 0. VFW_E_NOT_CONNECTED without an input, and E_NOTIMPL
    // while the filter is stopped or no driver answers. It waits for a state change to finish, so it must
    // not be called from inside a sample callback.
    virtual HRESULT STDMETHODCALLTYPE GetDevicePattern(int32_t reserved, int32_t* pattern) = 0;
};

} // namespace tesmar
