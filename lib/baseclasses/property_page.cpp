/*
 * Runs the life of a property page: SetObjects connects the object, Activate creates the dialog,
 * Deactivate destroys it, and Apply hands changes to the derived class. Object and window are
 * independent, one tracked by m_connected and the other by m_dialog, and calls that need one of
 * them fail with E_UNEXPECTED without it. The window finds its page through a pointer in
 * DWLP_USER, and dialogProcedure forwards messages only while that is set.
 */
#include "lib/baseclasses/property_page.h"

#include "lib/baseclasses/com_server.h"

#include <iterator>
#include <tuple>

namespace tesmar {

// A page that is released while active is half destroyed by now, and must not hear of the window's end.
void CBasePropertyPage::window_deleter::operator()(HWND window) const
{
    SetWindowLongPtrW(window, DWLP_USER, 0);
    DestroyWindow(window);
}

INT_PTR CALLBACK CBasePropertyPage::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    // Messages that come before WM_INITDIALOG find no pointer yet, and the sample window of
    // GetPageInfo is never given one. The dialog manager handles both.
    auto* const page = reinterpret_cast<CBasePropertyPage*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!page)
        return FALSE;

    const INT_PTR result = page->OnReceiveMessage(window, message, wParam, lParam);
    // The window went down with its parent, and its handle may soon be somebody else's.
    if (message == WM_NCDESTROY)
        std::ignore = page->m_dialog.release();
    return result;
}

INT_PTR CBasePropertyPage::OnReceiveMessage(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/,
                                            LPARAM /*lParam*/)
{
    return FALSE;
}

CBasePropertyPage::window_ptr CBasePropertyPage::createDialog(HWND parent, CBasePropertyPage* listener) const
{
    return window_ptr(CreateDialogParamW(moduleHandle(), MAKEINTRESOURCEW(m_dialogId), parent,
                                         dialogProcedure, reinterpret_cast<LPARAM>(listener)));
}

STDMETHODIMP CBasePropertyPage::SetPageSite(IPropertyPageSite* site)
{
    // A second site is refused until the first has been cleared with null.
    if (site && m_site)
        return E_UNEXPECTED;
    m_site = com_ptr(site);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (count > 1)
        return E_UNEXPECTED;
    if (count == 1 && (!objects || !objects[0]))
        return E_POINTER;

    // The flag is cleared before OnDisconnect runs, so an object is disconnected once even if that
    // call fails. When a new object follows, only the result of connecting it is returned.
    const HRESULT disconnected = std::exchange(m_connected, false) ? OnDisconnect() : S_OK;
    if (count == 0)
        return disconnected;
    const HRESULT connected = OnConnect(objects[0]);
    m_connected = SUCCEEDED(connected);
    return connected;
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info)
        return E_POINTER;

    // Dialog units depend on the font, so the size in pixels is taken from a hidden instance.
    RECT bounds{};
    // The sample window lasts for this statement only, while bounds keeps its size. If the dialog
    // cannot be created, GetWindowRect fails on the null handle, so one test covers both errors.
    if (const window_ptr sample = createDialog(GetDesktopWindow(), nullptr);
        !GetWindowRect(sample.get(), &bounds))
        return E_FAIL;
    wchar_t title[256] = {};
    LoadStringW(moduleHandle(), m_titleId, title, static_cast<int>(std::size(title)));

    *info = {};
    info->cb = sizeof *info;
    info->size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    return answerWithString(&info->pszTitle, title);
}

STDMETHODIMP CBasePropertyPage::Activate(HWND parent, LPCRECT area, BOOL /*modal*/)
{
    if (!area)
        return E_POINTER;
    if (m_dialog)
        return E_UNEXPECTED;
    // WM_INITDIALOG is sent before this returns, so OnReceiveMessage gets it while dialog() is
    // still null and must use the window it is passed.
    m_dialog = createDialog(parent, this);
    if (!m_dialog)
        return E_FAIL;

    // This lets the frame's Tab key reach the page's controls.
    SetWindowLongW(dialog(), GWL_EXSTYLE, GetWindowLongW(dialog(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    if (const HRESULT result = OnActivate(); FAILED(result)) {
        m_dialog.reset();
        return result;
    }
    Move(area);
    return Show(SW_SHOWNORMAL);
}

STDMETHODIMP CBasePropertyPage::Deactivate()
{
    if (!m_dialog)
        return E_UNEXPECTED;
    // OnDeactivate comes first, while the controls still exist and can be read.
    const HRESULT result = OnDeactivate();
    m_dialog.reset();
    return result;
}

STDMETHODIMP CBasePropertyPage::Show(UINT command)
{
    if (!m_dialog)
        return E_UNEXPECTED;
    if (command != SW_SHOW && command != SW_SHOWNORMAL && command != SW_HIDE)
        return E_INVALIDARG;
    ShowWindow(dialog(), static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT area)
{
    if (!area)
        return E_POINTER;
    if (!m_dialog)
        return E_UNEXPECTED;
    MoveWindow(dialog(), area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Apply()
{
    if (!m_connected)
        return E_UNEXPECTED;
    // A page without changes succeeds at once. After a failure it stays dirty, so that Apply can
    // be tried again.
    const HRESULT result = m_dirty ? OnApplyChanges() : S_OK;
    if (SUCCEEDED(result))
        m_dirty = false;
    return result;
}

} // namespace tesmar
