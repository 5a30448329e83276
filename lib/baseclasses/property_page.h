/*
 * Keeps the window, the site and the connection state of a property page, and leaves its content
 * to a derived class through the hooks. The derived class sets m_dirty when the user changes
 * something; IsPageDirty reports it, and Apply acts on it and clears it.
 */
#pragma once

#include "lib/baseclasses/unknown.h"

#include <ocidl.h>

namespace tesmar {

// A property page for one object, made from a dialog and a title among the module's resources.
class CBasePropertyPage : public Offers<CUnknown, IPropertyPage, IID_IPropertyPage> {
public:
    CBasePropertyPage(IUnknown* outer, WORD dialogId, UINT titleId)
        : Offers(outer), m_dialogId(dialogId), m_titleId(titleId)
    {
    }

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT area, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT area) override;
    STDMETHODIMP IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR /*directory*/) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* /*message*/) override { return E_NOTIMPL; }

protected:
    // Gets a non-null object, after OnDisconnect if another was connected. The base class keeps no
    // reference to it. After a failure the page counts as unconnected, and OnDisconnect does not
    // follow.
    virtual HRESULT OnConnect(IUnknown* object) = 0;
    virtual HRESULT OnDisconnect() = 0;
    // Called when dialog() is valid but before Activate moves and shows the window. A failure
    // destroys the window and is returned from Activate.
    virtual HRESULT OnActivate() = 0;
    virtual HRESULT OnDeactivate() = 0;
    virtual HRESULT OnApplyChanges() = 0;
    // As a dialog procedure: FALSE leaves the message to the dialog manager.
    virtual INT_PTR OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Null while the page is inactive, and still null during WM_INITDIALOG.
    HWND dialog() const { return m_dialog.get(); }

    bool m_dirty = false;

private:
    struct window_deleter {
        void operator()(HWND window) const;
    };
    using window_ptr = std::unique_ptr<std::remove_pointer_t<HWND>, window_deleter>;

    static INT_PTR CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    window_ptr createDialog(HWND parent, CBasePropertyPage* listener) const;

    const WORD m_dialogId;
    const UINT m_titleId;
    com_ptr<IPropertyPageSite> m_site;
    bool m_connected = false;
    window_ptr m_dialog;
};

} // namespace tesmar
