/*
 * Test fixtures that reroute the link tests' way from an https address to a browser by editing the
 * registry, each undoing its change in its destructor. RegistryValueOverride saves a string value,
 * writes a new one, and afterwards restores it or deletes it. RecordingBrowser uses one to point
 * the https open command at record_browser.exe and parses the lines that program appends.
 * HttpsAssociationRemoved parks the https class tree under the current user, ShellUnreachable sets
 * a TreatAs key, and BrowserLeftovers checks the same keys for anything they left.
 */
#include "BrowserSwitches.h"
#include "TestSupport.h"

#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

namespace
{

// The paths are relative to whichever root each use passes, and the same paths are spelled out in
// BrowserLeftovers' messages, so a change here belongs there too.
const wchar_t Association[] = L"Software\\Classes\\https";
const wchar_t OpenCommand[] = L"Software\\Classes\\https\\shell\\open\\command";
const wchar_t AssociationCopy[] = L"Software\\VelmoraTests\\https";
const wchar_t ShellWindowsTreatAs[] =
    L"Software\\Classes\\CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\\TreatAs";
const wchar_t NobodysClass[] = L"{7E1D4A5B-0C3F-4E8A-9B2D-5F6A7C8E9D01}";
const wchar_t RecorderName[] = L"record_browser.exe";

// Everything before the last backslash of the running test's path; record_browser.exe is expected
// there, and its record file lands beside it.
std::wstring RecorderPath()
{
    wxString folder = wxStandardPaths::Get().GetExecutablePath().BeforeLast('\\');
    return (folder + L"\\" + RecorderName).ToStdWstring();
}

bool KeyExists(HKEY root, const wchar_t* key)
{
    HKEY opened;
    if ( ::RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS )
        return false;
    ::RegCloseKey(opened);
    return true;
}

// The key's default value, or empty.
std::wstring DefaultValue(HKEY root, const wchar_t* key)
{
    // Empty also when the value is missing or not REG_SZ, or when it needs more than the
    // 1024-character buffer, because RegGetValueW then fails.
    wchar_t value[1024];
    DWORD size = sizeof(value);
    if ( ::RegGetValueW(root, key, L"", RRF_RT_REG_SZ, NULL, value, &size) != ERROR_SUCCESS )
        return std::wstring();
    return value;
}

// Copies a key with all below it to another place, made if missing; true when all of
// it was copied.
bool CopyTree(HKEY fromRoot, const wchar_t* from, HKEY toRoot, const wchar_t* to)
{
    HKEY source, target;
    if ( ::RegOpenKeyExW(fromRoot, from, 0, KEY_READ, &source) != ERROR_SUCCESS )
        return false;
    bool copied = false;
    // RegCopyTreeW adds the source's values and subkeys into a target that may already exist, so a
    // stale target would be merged into rather than replaced.
    if ( ::RegCreateKeyExW(toRoot, to, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &target, NULL)
         == ERROR_SUCCESS )
    {
        copied = ::RegCopyTreeW(source, NULL, target) == ERROR_SUCCESS;
        ::RegCloseKey(target);
    }
    ::RegCloseKey(source);
    return copied;
}

} // anonymous namespace

RegistryValueOverride::RegistryValueOverride(HKEY root, const wchar_t* key,
                                             const wchar_t* name, const std::wstring& value)
    : m_root(root), m_key(key), m_name(name), m_had(false), m_set(false)
{
    wchar_t old[1024];
    DWORD size = sizeof(old);
    // Tells the destructor whether to restore an old value or delete the one it set.
    m_had = ::RegGetValueW(root, key, name, RRF_RT_REG_SZ, NULL, old, &size)
            == ERROR_SUCCESS;
    if ( m_had )
        m_old = old;
    m_set = Set(value);
}

// The key is opened anew: a test may have removed and restored it meanwhile.
RegistryValueOverride::~RegistryValueOverride()
{
    if ( !m_set )
        return;
    if ( m_had )
        Set(m_old);
    else
        ::RegDeleteKeyValueW(m_root, m_key.c_str(), m_name.c_str());
}

bool RegistryValueOverride::Set(const std::wstring& value)
{
    HKEY key;
    // Creating the key rather than opening it lets a value be set or restored even after a test
    // removed the key.
    if ( ::RegCreateKeyExW(m_root, m_key.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &key,
                           NULL) != ERROR_SUCCESS )
        return false;
    // The size counts the terminator: a three-character value is written as (3 + 1) * 2 = 8 bytes.
    const bool set = ::RegSetValueExW(key, m_name.c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)))
                     == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return set;
}

// The shell puts the address in place of %1; quoting both keeps a path or address with spaces as
// one argument. A record from earlier is deleted so Starts reports only starts since this object
// was made.
RecordingBrowser::RecordingBrowser()
    : m_record(RecorderPath() + L".opened.txt"),
      m_command(HKEY_LOCAL_MACHINE, OpenCommand, L"", L"\"" + RecorderPath() + L"\" \"%1\"")
{
    ::DeleteFileW(m_record.c_str());
}

RecordingBrowser::~RecordingBrowser()
{
    ::DeleteFileW(m_record.c_str());
}

std::vector<RecordingBrowser::Start> RecordingBrowser::Starts() const
{
    std::vector<Start> starts;
    std::string content;
    if ( !ReadWholeFile(m_record, content) )
        return starts;
    // The only delimiter is whitespace, so the tokenizer skips empty tokens and a final newline
    // yields no empty start. A line "A<tab>P" gives address A and parent P; a line without a tab
    // gives A and an empty parent.
    wxStringTokenizer lines(wxString::FromUTF8(content), "\n");
    while ( lines.HasMoreTokens() )
    {
        const wxString line = lines.GetNextToken();
        starts.push_back({ line.BeforeFirst('\t'), line.AfterFirst('\t') });
    }
    return starts;
}

HttpsAssociationRemoved::HttpsAssociationRemoved()
    : m_saved(false)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, AssociationCopy);
    // The old copy is deleted first because CopyTree merges into what is there. The machine's key
    // is deleted only after the copy succeeded, so a failed copy removes nothing.
    m_saved = CopyTree(HKEY_LOCAL_MACHINE, Association, HKEY_CURRENT_USER, AssociationCopy);
    if ( m_saved )
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, Association);
}

HttpsAssociationRemoved::~HttpsAssociationRemoved()
{
    // The user's copy goes only once it was copied back, so a failed restore leaves it for
    // BrowserLeftovers to report.
    if ( m_saved &&
         CopyTree(HKEY_CURRENT_USER, AssociationCopy, HKEY_LOCAL_MACHINE, Association) )
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AssociationCopy);
}

bool HttpsAssociationRemoved::IsRemoved() const
{
    // HKEY_CLASSES_ROOT merges machine and user classes, so a per-user https class also makes this
    // false.
    return m_saved && !KeyExists(HKEY_CLASSES_ROOT, L"https");
}

ShellUnreachable::ShellUnreachable()
    : m_set(false)
{
    HKEY key;
    if ( ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, ShellWindowsTreatAs, 0, NULL, 0,
                           KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS )
        return;
    // The size counts the terminator: 38 characters plus one, 78 bytes.
    m_set = ::RegSetValueExW(key, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(NobodysClass),
                             sizeof(NobodysClass)) == ERROR_SUCCESS;
    ::RegCloseKey(key);
}

ShellUnreachable::~ShellUnreachable()
{
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, ShellWindowsTreatAs);
}

std::string BrowserLeftovers()
{
    std::string found;
    if ( !KeyExists(HKEY_LOCAL_MACHINE, Association) )
        found += "HKLM\\Software\\Classes\\https is missing (a test removed the https "
                 "association)\n";
    if ( DefaultValue(HKEY_LOCAL_MACHINE, OpenCommand).find(RecorderName)
         != std::wstring::npos )
        found += "HKLM\\Software\\Classes\\https\\shell\\open\\command still starts a "
                 "test's recording browser\n";
    if ( KeyExists(HKEY_CURRENT_USER, AssociationCopy) )
        found += "HKCU\\Software\\VelmoraTests\\https holds a copy of the https "
                 "association that a test removed and did not put back\n";
    if ( KeyExists(HKEY_LOCAL_MACHINE, ShellWindowsTreatAs) )
        found += "HKLM\\Software\\Classes\\CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}"
                 "\\TreatAs is set (a test made the desktop's shell unreachable)\n";
    return found;
}
