#pragma once

#include "filter/interfaces.h"
#include "lib/baseclasses/property_page.h"

namespace tesmar {

// A selection reaches the filter at once, so the page is never dirty and has nothing to apply.
class CTesmarPropertyPage final : public CBasePropertyPage {
public:
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
    explicit CTesmarPropertyPage(IUnknown* outer);

private:
    HRESULT OnConnect(IUnknown* object) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override { return S_OK; }
    HRESULT OnApplyChanges() override { return S_OK; }
    INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void refreshControls();
    void onSelection(int control);

    com_ptr<ITesmarTransform2> m_pTransform;
};

} // namespace tesmar
