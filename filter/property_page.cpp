/*
 * Shows the filter's algorithm and pattern in two combo boxes and whether the driver reports a
 * pattern in a check box. Connecting obtains the filter's interface, activation fills the lists
 * and then selects the current values, and a later selection by the user goes straight to the
 * filter. Pattern rows are themselves the pattern numbers, while algorithm rows are translated
 * through a table in both directions.
 */
#include "filter/property_page.h"

#include "filter/resource.h"

#include <iterator>

namespace tesmar {
namespace {

// The order is that of the pattern indices, because a row number is passed to SetPattern as it is.
constexpr const wchar_t* kPatternNames[] = {L"BG", L"GB", L"GR", L"RG"};

struct tAlgorithmRow {
    const wchar_t* name;
    int32_t id;
};

constexpr tAlgorithmRow kAlgorithmTable[] = {
    {L"Alg0", kAlgorithmEngine},
    {L"(Compatibility) Nearest neighbor", kAlgorithmCompatibility},
    {L"(Compatibility) Bilinear", kAlgorithmCompatibility + 1},
    {L"(Compatibility) Edge sensing", kAlgorithmCompatibility + 2},
};

// Holds only the dialog handle and the control's id and looks the control up for each message, so
// short-lived temporaries will do.
class combo_box {
public:
    combo_box(HWND dialog, int id) : m_dialog(dialog), m_id(id) {}

    // Inserting at a position keeps the order, although the control has the sort style.
    void fill(const auto& rows, auto nameOf) const
    {
        // Without this, activating the page again would add the rows a second time.
        send(CB_RESETCONTENT);
        for (int row = 0; row < std::ssize(rows); ++row)
            send(CB_INSERTSTRING, row, nameOf(rows[row]));
    }

    void enable(bool enabled) const { EnableWindow(GetDlgItem(m_dialog, m_id), enabled); }
    // A row that the list lacks leaves nothing selected.
    void select(int row) const { send(CB_SETCURSEL, row); }
    int selection() const { return static_cast<int>(send(CB_GETCURSEL)); }

private:
    LRESULT send(UINT message, int row = 0, const wchar_t* text = nullptr) const
    {
        return SendDlgItemMessageW(m_dialog, m_id, message, static_cast<WPARAM>(row),
                                   reinterpret_cast<LPARAM>(text));
    }

    HWND m_dialog;
    int m_id;
};

int rowOfAlgorithm(int32_t id)
{
    for (int row = 0; row < std::ssize(kAlgorithmTable); ++row)
        if (kAlgorithmTable[row].id == id)
            return row;
    // CB_ERR is -1, which as a row clears the selection, so an id outside the table shows as no
    // choice.
    return CB_ERR;
}

} // namespace

CUnknown* CTesmarPropertyPage::CreateInstance(IUnknown* outer, HRESULT* result)
{
    return createObject<CTesmarPropertyPage>(outer, result);
}

CTesmarPropertyPage::CTesmarPropertyPage(IUnknown* outer) : CBasePropertyPage(outer, IDD_PROPPAGE, IDS_TITLE)
{
}

HRESULT CTesmarPropertyPage::OnConnect(IUnknown* object)
{
    // The reference is held until OnDisconnect.
    m_pTransform = queryInterface<ITesmarTransform2>(object, IID_ITesmarTransform2);
    return m_pTransform ? S_OK : E_NOINTERFACE;
}

HRESULT CTesmarPropertyPage::OnDisconnect()
{
    m_pTransform.reset();
    return S_OK;
}

HRESULT CTesmarPropertyPage::OnActivate()
{
    if (!m_pTransform)
        return E_FAIL;
    combo_box(dialog(), IDC_PATTERN).fill(kPatternNames, [](const wchar_t* name) { return name; });
    combo_box(dialog(), IDC_ALGORITHM).fill(kAlgorithmTable, [](const tAlgorithmRow& row) {
        return row.name;
    });
    // The lists must be filled by now, since a row can be selected only once it exists.
    refreshControls();
    return S_OK;
}

void CTesmarPropertyPage::refreshControls()
{
    // A setting that cannot be read has its list disabled and its selection left alone. Selecting
    // by message sends no CBN_SELCHANGE, so showing a value does not write it back to the filter.
    const auto show = [&](int control, HRESULT read, int row) {
        const combo_box list(dialog(), control);
        list.enable(SUCCEEDED(read));
        if (SUCCEEDED(read))
            list.select(row);
    };

    int32_t id = 0;
    const HRESULT algorithmRead = m_pTransform->GetAlgorithm(&id);
    show(IDC_ALGORITHM, algorithmRead, rowOfAlgorithm(id));

    int32_t pattern = 0;
    const HRESULT patternRead = m_pTransform->GetPattern(&pattern);
    show(IDC_PATTERN, patternRead, pattern);

    int32_t devicePattern = 0;
    // Only success counts here; the pattern itself is not shown. An unconnected input also leaves
    // the box unchecked.
    const bool driverKnows = SUCCEEDED(m_pTransform->GetDevicePattern(0, &devicePattern));
    SendDlgItemMessageW(dialog(), IDC_DEVICE_PATTERN, BM_SETCHECK, driverKnows ? BST_CHECKED : BST_UNCHECKED,
                        0);
}

void CTesmarPropertyPage::onSelection(int control)
{
    const int row = combo_box(dialog(), control).selection();
    // The row is checked before it indexes the table, as an empty selection gives -1.
    if (control == IDC_ALGORITHM && row >= 0 && row < std::ssize(kAlgorithmTable))
        m_pTransform->SetAlgorithm(kAlgorithmTable[row].id);
    else if (control == IDC_PATTERN && row != CB_ERR)
        m_pTransform->SetPattern(row);
}

INT_PTR CTesmarPropertyPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page can receive messages while no filter is connected. The base class gets the message
    // in either case.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && m_pTransform)
        onSelection(LOWORD(wParam));
    return CBasePropertyPage::OnReceiveMessage(window, message, wParam, lParam);
}

} // namespace tesmar
