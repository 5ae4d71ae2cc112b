#include "ShellOpen.h"

#include <wx/msw/wrapwin.h>
#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace
{

// Holds one interface pointer and releases it when it goes.
template <class T>
class ComRef
{
public:
    ComRef() : m_ptr(NULL) {}
    ~ComRef()
    {
        if ( m_ptr )
            m_ptr->Release();
    }

    T* operator->() const { return m_ptr; }
    T* Get() const { return m_ptr; }
    T** Out() { return &m_ptr; }
    void** OutVoid() { return reinterpret_cast<void**>(&m_ptr); }

private:
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* m_ptr;
};

// A VARIANT, empty or holding a number or a string, cleared (its string freed) when it
// goes.
class Variant
{
public:
    Variant() { ::VariantInit(&m_value); }

    explicit Variant(long number)
    {
        ::VariantInit(&m_value);
        m_value.vt = VT_I4;
        m_value.lVal = number;
    }

    explicit Variant(const wchar_t* text)
    {
        ::VariantInit(&m_value);
        m_value.vt = VT_BSTR;
        m_value.bstrVal = ::SysAllocString(text);
    }

    ~Variant() { ::VariantClear(&m_value); }

    VARIANT& Get() { return m_value; }

    // Empty when a string could not be allocated.
    bool IsOk() const { return m_value.vt != VT_BSTR || m_value.bstrVal; }

private:
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT m_value;
};

ShellOpenResult Opened()
{
    const ShellOpenResult result = { true, NULL, S_OK };
    return result;
}

// A call that answered S_OK but gave no interface failed all the same.
ShellOpenResult Failed(const char* call, HRESULT hr)
{
    const ShellOpenResult result = { false, call, hr == S_OK ? E_POINTER : hr };
    return result;
}

// Only S_OK with the interface asked for counts: FindWindowSW answers S_FALSE when it
// finds no desktop, and the shell's ShellExecute (under Wine at least) when it opened
// nothing.
bool Gave(HRESULT hr, const void* got)
{
    return hr == S_OK && got;
}

// The system's description of the result, or empty where it has none.
wxString SystemText(HRESULT hr)
{
    wchar_t* text = NULL;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                          FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                          NULL, static_cast<DWORD>(hr), 0,
                                          reinterpret_cast<wchar_t*>(&text), 0, NULL);
    if ( length == 0 )
        return wxString();
    wxString description(text, length);
    ::LocalFree(text);
    return description.Trim();
}

} // anonymous namespace

wxString ShellOpenResult::Reason() const
{
    wxString reason = wxString::Format("%s returned 0x%08lX", failedCall,
                                       static_cast<unsigned long>(result));
    if ( FAILED(result) )
    {
        const wxString text = SystemText(result);
        if ( !text.empty() )
            reason += ": " + text;
    }
    return reason;
}

// The desktop's own window, reached through the list of the shell's windows, leads to the
// shell's automation object, which belongs to the desktop's process: what it opens is
// started by that process, as the signed-in user.
ShellOpenResult OpenThroughDesktopShell(const wxString& address)
{
    ComRef<IShellWindows> windows;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellWindows, NULL, CLSCTX_ALL, IID_IShellWindows,
                                    windows.OutVoid());
    if ( !Gave(hr, windows.Get()) )
        return Failed("CoCreateInstance(ShellWindows)", hr);

    Variant desktopFolder(static_cast<long>(CSIDL_DESKTOP));
    Variant noRoot;
    LONG desktopWindow = 0;
    ComRef<IDispatch> desktop;
    hr = windows->FindWindowSW(&desktopFolder.Get(), &noRoot.Get(), SWC_DESKTOP,
                               &desktopWindow, SWFO_NEEDDISPATCH, desktop.Out());
    if ( !Gave(hr, desktop.Get()) )
        return Failed("IShellWindows::FindWindowSW", hr);

    ComRef<IServiceProvider> services;
    hr = desktop->QueryInterface(IID_IServiceProvider, services.OutVoid());
    if ( !Gave(hr, services.Get()) )
        return Failed("QueryInterface(IServiceProvider)", hr);

    ComRef<IShellBrowser> browser;
    hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid());
    if ( !Gave(hr, browser.Get()) )
        return Failed("IServiceProvider::QueryService(STopLevelBrowser)", hr);

    ComRef<IShellView> view;
    hr = browser->QueryActiveShellView(view.Out());
    if ( !Gave(hr, view.Get()) )
        return Failed("IShellBrowser::QueryActiveShellView", hr);

    ComRef<IDispatch> background;
    hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid());
    if ( !Gave(hr, background.Get()) )
        return Failed("IShellView::GetItemObject", hr);

    ComRef<IShellFolderViewDual> folderView;
    hr = background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid());
    if ( !Gave(hr, folderView.Get()) )
        return Failed("QueryInterface(IShellFolderViewDual)", hr);

    ComRef<IDispatch> application;
    hr = folderView->get_Application(application.Out());
    if ( !Gave(hr, application.Get()) )
        return Failed("IShellFolderViewDual::get_Application", hr);

    ComRef<IShellDispatch2> shell;
    hr = application->QueryInterface(IID_IShellDispatch2, shell.OutVoid());
    if ( !Gave(hr, shell.Get()) )
        return Failed("QueryInterface(IShellDispatch2)", hr);

    Variant file(address.wc_str());
    Variant noArguments(L"");
    Variant noFolder(L"");
    Variant verb(L"open");
    Variant show(static_cast<long>(SW_SHOWNORMAL));
    if ( !file.IsOk() || !noArguments.IsOk() || !noFolder.IsOk() || !verb.IsOk() )
        return Failed("SysAllocString", E_OUTOFMEMORY);
    hr = shell->ShellExecute(file.Get().bstrVal, noArguments.Get(), noFolder.Get(),
                             verb.Get(), show.Get());
    if ( hr != S_OK )
        return Failed("IShellDispatch2::ShellExecute", hr);
    return Opened();
}
