/*
 * Checks the filter's DLL as a host sees it: what it exports, imports and registers, when it may
 * be unloaded, and how its objects behave as COM objects. Most tests work through the module that
 * the fixture holds as m_server, while the unloading test loads the server itself, because it has
 * to see the module go. The registration test writes to the real registry and runs regsvr32 in a
 * process of its own, so the order of registering, using and unregistering matters there. The
 * helpers read back what Windows knows, so the tests compare that and not the server's own word.
 */
#include "tests/support/graph_rig.h"
#include "tests/support/module_imports.h"
#include "tests/support/unhandled_exceptions.h"

#include <set>

namespace tesmar::test {
namespace {

using Server = GraphTest;

// The buffer starts zeroed, so a failed call yields an empty string. The registration test
// compares this path letter by letter with the one in the registry.
std::wstring pathOf(HMODULE module)
{
    wchar_t path[1024] = {};
    GetModuleFileNameW(module, path, 1024);
    return path;
}

// Without a name it reads the key's default value. A missing key, a missing value and a value that
// is not a plain string all come back as "(absent)", which lets a test compare for absence like
// for any text.
std::wstring classValue(const std::wstring& subkey, const wchar_t* name = nullptr)
{
    wchar_t text[1024] = {};
    // RegGetValueW counts in bytes, not in characters, so this is 2048 and not 1024.
    DWORD size = sizeof text;
    const LSTATUS status = RegGetValueW(HKEY_CLASSES_ROOT, (L"CLSID\\" + subkey).c_str(), name, RRF_RT_REG_SZ,
                                        nullptr, text, &size);
    return status == ERROR_SUCCESS ? text : L"(absent)";
}

DWORD regsvr32(const std::wstring& arguments)
{
    // The /s keeps regsvr32 from showing a message box, which would hold up the wait below until
    // someone closed it.
    std::wstring command = L"regsvr32 /s " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Stays 1 if the process cannot be started, so that counts as a failure like a bad exit code.
    DWORD exitCode = 1;
    // CreateProcessW may write into the command line, so it needs the string's own buffer and not
    // a constant one.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return exitCode;
}

// How often the mapper offers the filter as a video-to-video filter of normal merit.
int timesInTheMapper()
{
    com_ptr<IFilterMapper2> mapper;
    must(createInstance(CLSID_FilterMapper2, mapper));
    // One pair of major type and subtype. The query below passes it with a count of 1, once for
    // the input and once for the output.
    const GUID video[] = {MEDIATYPE_Video, subtypeOf("BY8 ")};
    com_ptr<IEnumMoniker> monikers;
    must(mapper->EnumMatchingFilters(monikers.put(), 0, FALSE, MERIT_NORMAL, TRUE, 1, video, nullptr, nullptr,
                                     FALSE, TRUE, 1, video, nullptr, nullptr));
    int count = 0;
    for (com_ptr<IMoniker> moniker; monikers->Next(1, moniker.put(), nullptr) == S_OK;) {
        com_ptr<IPropertyBag> properties;
        must(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, properties.putVoid()));
        VARIANT name{};
        must(properties->Read(L"FriendlyName", &name, nullptr));
        // The property bag allocates the string and leaves it to the caller to free, so it goes
        // straight into an owner. The comparison adds 1 or 0.
        count += bstr_ptr(name.bstrVal).get() == std::wstring(L"TesmarTransform");
    }
    return count;
}

TEST_F(Server, HasItsExportsImportsAndVersion)
{
    const HMODULE module = m_server.module();
    // Raised before each use, so the four names must have ordinals 1 to 4 in just this order.
    // Ordinal 5 must then lead nowhere.
    WORD ordinal = 0;
    for (const char* name :
         {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}) {
        ASSERT_NE(GetProcAddress(module, name), nullptr) << name;
        EXPECT_EQ(GetProcAddress(module, name), GetProcAddress(module, MAKEINTRESOURCEA(++ordinal))) << name;
    }
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(5)), nullptr);

    // A set, because a library can occur once for each function taken from it. The comparison is
    // exact, so a new dependency fails here as much as a lost one.
    std::set<std::string> libraries;
    for (const tImport& import : importsOf(module))
        libraries.insert(import.library);
    EXPECT_EQ(libraries, (std::set<std::string>{"ADVAPI32.dll", "KERNEL32.dll", "msvcrt.dll", "ole32.dll",
                                                "OLEAUT32.dll", "USER32.dll"}));

    // The size is 0 for a module without version data, and the next call then fails the test.
    std::vector<BYTE> version(GetFileVersionInfoSizeW(pathOf(module).c_str(), nullptr));
    ASSERT_TRUE(
        GetFileVersionInfoW(pathOf(module).c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
    void* value = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", &value, &size));
    // The high word is 3 and the low word 3. With 1903 in the lower half the whole version reads
    // 3.3.0.1903.
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionMS, 0x00030003U);
    EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwFileVersionLS, 1903U);
    // The block is named by language and code page: 0409 is US English and 04B0, or 1200, is
    // Unicode. The value points into the version buffer, which must still exist when it is
    // compared.
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\ProductName", &value, &size));
    EXPECT_STREQ(static_cast<wchar_t*>(value), L"TesmarTransform DirectShow Filter");
}

TEST_F(Server, RegistersSoThatAGraphFindsItUnaided)
{
    const std::wstring filterKey = L"{CCD56C38-A657-4249-9E7F-CE3B530E29AE}";
    const std::wstring pageKey = L"{54F461F5-6A95-426E-8CA4-05668E2AB899}";
    const std::wstring path = pathOf(m_server.module());

    // The path is quoted because it may contain spaces.
    ASSERT_EQ(regsvr32(L'"' + path + L'"'), 0U);
    // Registers a second time, now in this process. It must succeed over the existing entries, and
    // the mapper must still list the filter once.
    ASSERT_EQ(m_server.call("DllRegisterServer"), S_OK);
    EXPECT_EQ(timesInTheMapper(), 1);
    EXPECT_EQ(classValue(filterKey), L"TesmarTransform");
    EXPECT_EQ(classValue(pageKey), L"TesmarTransform PropertyPage");
    for (const std::wstring& key : {filterKey, pageKey}) {
        EXPECT_EQ(classValue(key + L"\\InprocServer32"), path);
        EXPECT_EQ(classValue(key + L"\\InprocServer32", L"ThreadingModel"), L"Both");
    }

    {
        // The rig has a block of its own so that it is destroyed before the server is
        // unregistered.
        tRig rig(m_server);
        // Takes out the filter that the rig added, so that the graph has to find one through the
        // registry.
        must(rig.graph->RemoveFilter(rig.filter.get()));
        rig.camera = make<CSimulatedCamera>(bayerType(m_mosaic), std::nullopt);
        must(rig.graph->AddFilter(rig.camera.get(), nullptr));
        const com_ptr<IBaseFilter> sink = rig.add(CLSID_SampleGrabber);
        rig.grabber = queryInterface<ISampleGrabber>(sink.get());
        // The camera sends Bayer data and the grabber takes RGB32, so a direct connection cannot
        // succeed and Connect must put a converter between them.
        const CMediaType wanted = withBlock(videoType(MEDIASUBTYPE_RGB32, 0, 0), GUID_NULL, 0);
        must(rig.grabber->SetMediaType(&wanted));
        must(rig.grabber->SetBufferSamples(TRUE));

        ASSERT_EQ(rig.graph->Connect(&rig.camera->pin(), pinOf(*sink, L"In").get()), S_OK);
        must(
            rig.graph->Connect(pinOf(*sink, L"Out").get(), pinOf(*rig.add(CLSID_NullRenderer), L"In").get()));
        must(rig.control->Run());
        EXPECT_TRUE(m_asDefault.matches(rig.convert(m_mosaic)));
    }

    ASSERT_EQ(regsvr32(L"/u \"" + path + L'"'), 0U);
    EXPECT_EQ(timesInTheMapper(), 0);
    EXPECT_EQ(classValue(filterKey), L"(absent)");
    EXPECT_EQ(classValue(pageKey), L"(absent)");
    // Unregistering what is already gone must succeed too.
    EXPECT_EQ(m_server.call("DllUnregisterServer"), S_OK);
}

TEST_F(Server, StaysLoadedWhileAnythingOfItIsInUse)
{
    com_ptr<IClassFactory> factory;
    // The first request names a class that the server does not offer, the second a known class
    // with an interface that its factory lacks. The two errors must stay distinct.
    EXPECT_EQ(m_server.getClassObject(CLSID_FilterGraph, IID_IClassFactory, factory.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(m_server.getClassObject(CLSID_TesmarTransform, IID_IBaseFilter, factory.putVoid()),
              E_NOINTERFACE);
    for (const BOOL lock : {TRUE, FALSE}) {
        must(m_server.getClassObject(CLSID_TesmarPropertyPage, IID_IClassFactory, factory.putVoid()));
        factory->LockServer(lock);
        // With the factory released, the lock alone decides: the first turn leaves it set and gets
        // S_FALSE, the second takes it back and gets S_OK.
        factory.reset();
        EXPECT_EQ(m_server.canUnloadNow(), lock ? S_FALSE : S_OK);
    }

    // An enumerator keeps its pin, and the pin its filter.
    com_ptr<IEnumMediaTypes> types;
    // The filter and the pin are temporaries that go at the end of this statement, so from here on
    // the enumerator alone must keep the module in use.
    must(pinOf(*m_server.create<IBaseFilter>(CLSID_TesmarTransform), L"Out")->EnumMediaTypes(types.put()));
    EXPECT_EQ(m_server.canUnloadNow(), S_FALSE);
    EXPECT_EQ(types->Skip(1), S_FALSE);
}

TEST_F(Server, FilterHasOneIdentityBehindAllItsFaces)
{
    const auto outer = make<CProbeSink>();
    // One turn creates the filter on its own, the other as part of an outer object. In the second,
    // inner is the filter's private IUnknown and the outer object is the identity.
    for (IUnknown* const owner : {static_cast<IUnknown*>(nullptr), outer->GetInner()}) {
        const auto inner = m_server.create<IUnknown>(CLSID_TesmarTransform, owner);
        IUnknown* const identity = owner ? owner : inner.get();
        const ULONG references = referencesOn(*identity);

        for (const IID& iid :
             {IID_IBaseFilter, IID_IMediaFilter, IID_IPersist, IID_IAMovieSetup, IID_IPersistStream,
              IID_ISpecifyPropertyPages, IID_ITesmarTransform, IID_ITesmarTransform2}) {
            EXPECT_EQ(inner->QueryInterface(iid, nullptr), E_POINTER);
            const auto face = queryInterface<IUnknown>(inner.get(), iid);
            ASSERT_TRUE(face);
            // Each face must count on the identity, which in the aggregated turn is the outer
            // object. A face that counted on the filter itself would let the outer object die too
            // early.
            EXPECT_EQ(referencesOn(*identity), references + 1);
            EXPECT_EQ(queryInterface<IUnknown>(face.get()).get(), identity);
        }
        for (const IID& iid : {GUID_NULL, IID_IPin}) {
            // Starts out as a pointer other than null, so the check below proves that a refused
            // query clears it.
            void* face = &face;
            EXPECT_EQ(inner->QueryInterface(iid, &face), E_NOINTERFACE);
            EXPECT_EQ(face, nullptr);
        }

        // A pin has no count of its own, so holding one adds a single reference to the identity.
        const com_ptr<IPin> pin = pinOf(*queryInterface<IBaseFilter>(inner.get()), L"In");
        EXPECT_EQ(referencesOn(*identity), references + 1);
    }
}

TEST_F(Server, FilterNamesItselfItsPinsAndItsPage)
{
    const tRig rig(m_server);
    CLSID clsid{};
    must(queryInterface<IPersistStream>(rig.filter.get())->GetClassID(&clsid));
    EXPECT_EQ(clsid, CLSID_TesmarTransform);
    EXPECT_EQ(queryInterface<IAMovieSetup>(rig.filter.get())->Register(), S_FALSE);

    CAUUID pages{};
    must(queryInterface<ISpecifyPropertyPages>(rig.filter.get())->GetPages(&pages));
    ASSERT_EQ(pages.cElems, 1U);
    EXPECT_EQ(*task_memory_ptr<GUID>(pages.pElems), CLSID_TesmarPropertyPage);

    FILTER_INFO info{};
    must(rig.filter->QueryFilterInfo(&info));
    EXPECT_STREQ(info.achName, L"Tesmar");
    EXPECT_EQ(queryInterface<IGraphBuilder>(info.pGraph), rig.graph);
    releaseInterface(info.pGraph);

    com_ptr<IEnumPins> pins, clone;
    must(rig.filter->EnumPins(pins.put()));
    must(pins->Skip(1));
    // The clone is made behind the first pin, and the Reset that follows must not move it. It
    // therefore yields the output pin at the end.
    must(pins->Clone(clone.put()));
    must(pins->Reset());
    IPin* found[3] = {};
    ULONG count = 0;
    // Without a place for the count, more than one pin may not be asked for. The refusal must not
    // move the enumerator, since the next call still finds both pins.
    EXPECT_EQ(pins->Next(3, found, nullptr), E_INVALIDARG);
    EXPECT_EQ(pins->Next(3, found, &count), S_FALSE);
    ASSERT_EQ(count, 2U);
    ASSERT_EQ(clone->Next(1, &found[2], nullptr), S_OK);

    std::wstring described;
    for (IPin*& pin : found) {
        PIN_INFO pinInfo{};
        LPWSTR id = nullptr;
        must(pin->QueryPinInfo(&pinInfo));
        must(pin->QueryId(&id));
        described += pinInfo.achName + std::wstring(pinInfo.dir == PINDIR_INPUT ? L"<" : L">") +
                     task_memory_ptr<wchar_t>(id).get() + L";";
        // QueryPinInfo hands out a reference on the filter, and the enumerators hand out one on
        // each pin.
        releaseInterface(pinInfo.pFilter);
        releaseInterface(pin);
    }
    EXPECT_EQ(described, L"XForm In<In;XForm Out>Out;XForm Out>Out;");
    EXPECT_EQ(rig.filter->FindPin(L"Input", &found[0]), VFW_E_NOT_FOUND);
}

TEST_F(Server, ReportsThatMemoryIsShort)
{
    com_ptr<IClassFactory> factory;
    com_ptr<IUnknown> object;
    for (const CLSID& clsid : {CLSID_TesmarTransform, CLSID_TesmarPropertyPage}) {
        must(m_server.getClassObject(clsid, IID_IClassFactory, factory.putVoid()));
        // The factory is fetched before the watch begins, so the shortage strikes CreateInstance
        // and nothing earlier.
        const heap_watch watch(m_server.module(), 0);
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.putVoid()), E_OUTOFMEMORY);
    }
}

// The server is declared before the rig and so destroyed after it: every object of the rig is gone
// when the module is let go.
void loadConvertAndUnload()
{
    const loaded_server server;
    const tMosaic mosaic = randomMosaic(8, 4, Content::eNoisy, 1);
    tRig rig(server);
    rig.runIntoProbe(mosaic);
    for (const int32_t road : {kAlgorithmEngine, kAlgorithmCompatibility}) {
        rig.settings->SetAlgorithm(road);
        rig.convert(mosaic);
    }
}

DWORD firstFreeTlsSlot()
{
    // The slot is given back at once, as its number is all that counts. If the server kept a slot,
    // the number would differ after another round.
    const DWORD slot = TlsAlloc();
    TlsFree(slot);
    return slot;
}

TEST(Unloading, LeavesNothingBehindInTheHost)
{
    const com_scope com(COINIT_MULTITHREADED);
    // A first round comes before the measurement, so that slots which system libraries take once
    // and keep do not look like a leak.
    loadConvertAndUnload();
    const DWORD freeSlot = firstFreeTlsSlot();
    loadConvertAndUnload();
    ASSERT_EQ(GetModuleHandleW(L"TesmarTransform.dll"), nullptr);
    EXPECT_EQ(firstFreeTlsSlot(), freeSlot);

    // A handler that stayed installed would be called now, at an address that is no longer mapped.
    const unhandled_exceptions unhandled;
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    EXPECT_EQ(unhandled.codes(), std::vector<DWORD>{EXCEPTION_ACCESS_VIOLATION});
}

} // namespace
} // namespace tesmar::test
