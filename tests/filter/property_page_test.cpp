#include "tests/support/graph_rig.h"

namespace tesmar::test {
namespace {

using PropertyPage = GraphTest;

constexpr int kAlgorithmList = 1004, kPatternList = 1005, kDriverBox = 1006;
constexpr RECT kArea{10, 20, 370, 280};

// The page for an object, in a frame window of the test's own.
struct tShownPage {
    tShownPage(const loaded_server& server, IUnknown* object)
        : page(server.create<IPropertyPage>(CLSID_TesmarPropertyPage))
    {
        connected = page->SetObjects(1, &object);
        activated = page->Activate(frame, &kArea, FALSE);
    }

    ~tShownPage() { DestroyWindow(frame); }

    HWND dialog() const { return GetWindow(frame, GW_CHILD); }
    HWND control(int id) const { return GetDlgItem(dialog(), id); }
    bool isTicked() const { return IsDlgButtonChecked(dialog(), kDriverBox) == BST_CHECKED; }
    bool isVisible() const { return (GetWindowLongW(dialog(), GWL_STYLE) & WS_VISIBLE) != 0; }

    bool fills(const RECT& area) const
    {
        RECT bounds{};
        GetWindowRect(dialog(), &bounds);
        MapWindowPoints(HWND_DESKTOP, frame, reinterpret_cast<POINT*>(&bounds), 2);
        return EqualRect(&bounds, &area);
    }

    std::wstring text(int id) const
    {
        wchar_t shown[64] = {};
        GetWindowTextW(control(id), shown, 64);
        return shown;
    }

    void press(int id, WPARAM key) const { SendMessageW(control(id), WM_KEYDOWN, key, 0); }

    HWND frame =
        CreateWindowW(L"STATIC", L"", WS_OVERLAPPED, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    com_ptr<IPropertyPage> page;
    HRESULT connected, activated;
};

TEST_F(PropertyPage, ShowsTheFiltersState)
{
    const struct {
        int32_t pattern, algorithm;
        bool running;
        const wchar_t *patternText, *algorithmText;
    } cases[] = {{2, 0x100001, false, L"GR", L"(Compatibility) Bilinear"}, {9, 0x100005, true, L"", L""}};
    tRig rig(m_server);
    rig.runIntoProbe(m_mosaic, tDriver{0, ePatternBG});

    for (const auto& c : cases) {
        must(c.running ? rig.control->Run() : rig.control->Stop());
        rig.settings->SetPattern(c.pattern);
        rig.settings->SetAlgorithm(c.algorithm);
        const tShownPage shown(m_server, rig.filter.get());
        ASSERT_EQ(shown.activated, S_OK);
        EXPECT_EQ(shown.text(kPatternList), c.patternText);
        EXPECT_EQ(shown.text(kAlgorithmList), c.algorithmText);
        EXPECT_EQ(shown.isTicked(), c.running);
        EXPECT_TRUE(IsWindowEnabled(shown.control(kPatternList)) &&
                    IsWindowEnabled(shown.control(kAlgorithmList)));
        EXPECT_FALSE(IsWindowEnabled(shown.control(kDriverBox)));
    }
}

TEST_F(PropertyPage, ASelectionTakesEffectAtOnce)
{
    const tRig rig(m_server);
    const tShownPage shown(m_server, rig.filter.get());
    ASSERT_EQ(shown.activated, S_OK);

    const auto walk = [&](int list, auto getter) {
        std::wstring seen;
        for (const int key : {VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN}) {
            shown.press(list, static_cast<WPARAM>(key));
            int32_t value = -1;
            must((*rig.settings.*getter)(&value));
            seen += shown.text(list) + L"=" + std::to_wstring(value) + L";";
        }
        return seen;
    };
    EXPECT_EQ(walk(kPatternList, &ITesmarTransform2::GetPattern), L"BG=0;GB=1;GR=2;RG=3;");
    EXPECT_EQ(walk(kAlgorithmList, &ITesmarTransform2::GetAlgorithm),
              L"Alg0=0;(Compatibility) Nearest neighbor=1048576;(Compatibility) Bilinear=1048577;"
              L"(Compatibility) Edge sensing=1048578;");
    EXPECT_EQ(shown.page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(shown.page->Apply(), S_OK);

    // The frame may take the filter away while the dialog is still up.
    must(shown.page->SetObjects(0, nullptr));
    shown.press(kPatternList, VK_HOME);
    int32_t pattern = 0;
    must(rig.settings->GetPattern(&pattern));
    EXPECT_EQ(pattern, 3);
}

struct CFailingSettings : CFake<ITesmarTransform2, IID_ITesmarTransform2> {
    STDMETHODIMP SetPattern(int32_t) override { return E_FAIL; }
    STDMETHODIMP GetPattern(int32_t*) override { return E_FAIL; }
    STDMETHODIMP SetAlgorithm(int32_t) override { return E_FAIL; }
    STDMETHODIMP GetAlgorithm(int32_t*) override { return E_FAIL; }
    STDMETHODIMP GetDevicePattern(int32_t, int32_t*) override { return E_FAIL; }
};

TEST_F(PropertyPage, CopesWithAnObjectThatIsNoWorkingFilter)
{
    const tShownPage foreign(m_server, make<CProbeSink>()->GetInner());
    EXPECT_EQ(foreign.connected, E_NOINTERFACE);
    EXPECT_EQ(foreign.activated, E_FAIL);
    EXPECT_EQ(foreign.dialog(), nullptr);

    const tShownPage failing(m_server, make<CFailingSettings>()->GetInner());
    ASSERT_EQ(failing.activated, S_OK);
    EXPECT_FALSE(IsWindowEnabled(failing.control(kPatternList)) ||
                 IsWindowEnabled(failing.control(kAlgorithmList)));
}

TEST_F(PropertyPage, ItsDialogLivesFromActivationToDeactivationOrRelease)
{
    const tRig rig(m_server);
    tShownPage shown(m_server, rig.filter.get());
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.fills(kArea));
    constexpr RECT kResized{0, 0, 300, 200};
    EXPECT_EQ(shown.page->Move(&kResized), S_OK);
    EXPECT_TRUE(shown.fills(kResized));
    EXPECT_EQ(shown.page->Show(SW_HIDE), S_OK);
    EXPECT_FALSE(shown.isVisible());

    PROPPAGEINFO info{};
    must(shown.page->GetPageInfo(&info));
    EXPECT_STREQ(task_memory_ptr<wchar_t>(info.pszTitle).get(), L"Tesmar Transform");
    RECT templateSize{0, 0, 235, 156};
    MapDialogRect(shown.dialog(), &templateSize);
    EXPECT_EQ(std::pair(info.size.cx, info.size.cy), std::pair(templateSize.right, templateSize.bottom));

    EXPECT_EQ(shown.page->Activate(shown.frame, &kArea, FALSE), E_UNEXPECTED);
    EXPECT_EQ(shown.page->Deactivate(), S_OK);
    EXPECT_EQ(shown.dialog(), nullptr);
    EXPECT_EQ(shown.page->Deactivate(), E_UNEXPECTED);
    EXPECT_EQ(shown.page->Activate(shown.frame, &kArea, FALSE), S_OK);
    shown.page.reset();
    EXPECT_EQ(shown.dialog(), nullptr);
}

} // namespace
} // namespace tesmar::test
