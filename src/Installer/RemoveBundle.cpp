#include "RemoveBundle.h"

#include "HeldFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

unsigned long (*g_entryAttributesHook)(const std::wstring& path, unsigned long attributes) =
    NULL;

namespace
{

const char EmptyingFailed[] = "cannot remove all";
const char RemovalFailed[] = "cannot remove";

// Paths go to the system with this prefix, so that a name the system would otherwise
// trim (one ending in a dot or a blank) still means that entry and no other.
std::wstring LongPath(const std::wstring& path)
{
    return L"\\\\?\\" + path;
}

class Removal
{
public:
    explicit Removal(const std::wstring& bundle) : m_bundle(bundle) { }

    void Run();

private:
    // One entry, opened as itself: a link is opened as the link, not as what it names,
    // wherever the system allows it.
    class Entry
    {
    public:
        Entry(const Removal& removal, const std::wstring& path, const char* what);
        ~Entry() { CloseHandle(m_handle); }

        bool IsFolder() const { return m_attributes & FILE_ATTRIBUTE_DIRECTORY; }
        bool IsLink() const { return m_attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
        HANDLE Handle() const { return m_handle; }
        std::wstring FinalPath() const;
        void Delete() const;

    private:
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        const Removal& m_removal;
        const std::wstring& m_path;
        const char* m_what;
        HANDLE m_handle;
        DWORD m_attributes;
    };

    void Remove(const std::wstring& path, const std::wstring& expectedFinalPath,
                const char* what);
    void Empty(const Entry& folder, const std::wstring& path,
               const std::wstring& finalPath);
    [[noreturn]] void Fail(const char* what, const std::wstring& entry, DWORD reason) const;

    const std::wstring m_bundle;
};

Removal::Entry::Entry(const Removal& removal, const std::wstring& path, const char* what)
    : m_removal(removal), m_path(path), m_what(what), m_attributes(0)
{
    m_handle = CreateFileW(LongPath(path).c_str(),
                           DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if ( m_handle == INVALID_HANDLE_VALUE )
        m_removal.Fail(what, path, GetLastError());

    BY_HANDLE_FILE_INFORMATION information;
    if ( !GetFileInformationByHandle(m_handle, &information) )
    {
        const DWORD reason = GetLastError();
        CloseHandle(m_handle);
        m_removal.Fail(what, path, reason);
    }
    m_attributes = information.dwFileAttributes;
    if ( g_entryAttributesHook )
        m_attributes = g_entryAttributesHook(path, m_attributes);
}

// Compared only with another such name, so its form does not matter.
std::wstring Removal::Entry::FinalPath() const
{
    std::wstring finalPath;
    if ( !FinalPathOf(m_handle, finalPath) )
        m_removal.Fail(m_what, m_path, GetLastError());
    return finalPath;
}

// Through the handle that was looked at, so that what goes is what was checked, even if
// another entry took its name meanwhile. It goes when the handle is closed.
void Removal::Entry::Delete() const
{
    if ( !DeleteWhenClosed(m_handle) )
        m_removal.Fail(m_what, m_path, GetLastError());
}

void Removal::Run()
{
    const size_t slash = m_bundle.find_last_of(L'\\');
    const std::wstring parent = m_bundle.substr(0, slash);

    // Opened as the system finds it, links and all: the VST3 folder and the folders
    // above it may be links on purpose.
    const HANDLE parentHandle = CreateFileW(LongPath(parent).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE |
                                            FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if ( parentHandle == INVALID_HANDLE_VALUE )
    {
        const DWORD reason = GetLastError();
        if ( reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND )
            return;
        Fail(RemovalFailed, m_bundle, reason);
    }
    std::wstring parentFinalPath;
    const bool found = FinalPathOf(parentHandle, parentFinalPath);
    const DWORD reason = GetLastError();
    CloseHandle(parentHandle);
    if ( !found )
        Fail(RemovalFailed, m_bundle, reason);

    // Of the entry itself, not of what a link there names.
    if ( GetFileAttributesW(LongPath(m_bundle).c_str()) == INVALID_FILE_ATTRIBUTES )
    {
        const DWORD missing = GetLastError();
        if ( missing == ERROR_FILE_NOT_FOUND || missing == ERROR_PATH_NOT_FOUND )
            return;
        Fail(RemovalFailed, m_bundle, missing);
    }
    Remove(m_bundle, parentFinalPath + m_bundle.substr(slash), RemovalFailed);
}

// An entry is a link when either of two things shows it, and each shows what the other
// cannot. On Windows a symbolic link or junction opened as itself carries
// FILE_ATTRIBUTE_REPARSE_POINT, and its own final path is where it stands. Under Wine a
// link of the host's file system is opened as what it names even when the link itself
// was asked for, carries no such attribute, and only its final path, which is that of
// what it names, gives it away. Such a link cannot be removed as a link: the system
// would remove what it names, or move it. So it is left as it was, and the removal
// stops there, with the reason that the system does not support removing it.
void Removal::Remove(const std::wstring& path, const std::wstring& expectedFinalPath,
                     const char* what)
{
    const Entry entry(*this, path, what);
    const std::wstring finalPath = entry.FinalPath();
    if ( CompareStringOrdinal(finalPath.c_str(), static_cast<int>(finalPath.size()),
                              expectedFinalPath.c_str(),
                              static_cast<int>(expectedFinalPath.size()),
                              TRUE) != CSTR_EQUAL )
        Fail(what, path, ERROR_NOT_SUPPORTED);

    if ( entry.IsFolder() && !entry.IsLink() )
        Empty(entry, path, finalPath);
    entry.Delete();
}

// Lists the folder through the handle that was checked, so that the names are those of
// this folder, whatever took its path meanwhile, then removes each of them.
void Removal::Empty(const Entry& folder, const std::wstring& path,
                    const std::wstring& finalPath)
{
    std::vector<std::wstring> names;
    std::vector<LONGLONG> buffer(8192);
    FILE_INFO_BY_HANDLE_CLASS from = FileFullDirectoryRestartInfo;
    while ( GetFileInformationByHandleEx(folder.Handle(), from, buffer.data(),
                                         static_cast<DWORD>(buffer.size() *
                                                            sizeof(buffer[0]))) )
    {
        from = FileFullDirectoryInfo;
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for ( ;; )
        {
            const FILE_FULL_DIR_INFO* found = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
            const std::wstring name(found->FileName, found->FileNameLength / sizeof(wchar_t));
            if ( name != L"." && name != L".." )
                names.push_back(name);
            if ( found->NextEntryOffset == 0 )
                break;
            at += found->NextEntryOffset;
        }
    }
    const DWORD reason = GetLastError();
    if ( reason != ERROR_NO_MORE_FILES )
        Fail(EmptyingFailed, path, reason);

    for ( const std::wstring& name : names )
        Remove(path + L"\\" + name, finalPath + L"\\" + name, EmptyingFailed);
}

// The bundle first, then the entry that failed when it is another one.
void Removal::Fail(const char* what, const std::wstring& entry, DWORD reason) const
{
    const std::error_code code(static_cast<int>(reason ? reason : ERROR_GEN_FAILURE),
                               std::system_category());
    if ( entry == m_bundle )
        throw fs::filesystem_error(what, fs::path(m_bundle), code);
    throw fs::filesystem_error(what, fs::path(m_bundle), fs::path(entry), code);
}

} // anonymous namespace

void RemoveBundle(const std::wstring& path)
{
    Removal(path).Run();
}
