#include "ScriptRunner.h"

#include "HeldFile.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

void (*g_scriptWrittenHook)(const std::wstring& scriptPath) = NULL;

namespace
{

[[noreturn]] void ThrowScriptError(const char* what, const fs::path& path,
                                   const std::error_code& reason)
{
    throw fs::filesystem_error(what, path, reason);
}

// Takes the reason before anything else can overwrite it.
[[noreturn]] void ThrowLastWindowsError(const char* what, const std::wstring& path)
{
    const DWORD reason = GetLastError();
    ThrowScriptError(what, fs::path(path),
                     std::error_code(reason ? static_cast<int>(reason) : ERROR_GEN_FAILURE,
                                     std::system_category()));
}

// The exit code of the command interpreter that ran the script: the result of its last
// command, so anything but 0 means that a command failed.
class ScriptExitCategory : public std::error_category
{
public:
    const char* name() const noexcept override { return "script exit code"; }
    std::string message(int code) const override
    {
        return "the script ended with exit code " + std::to_string(code);
    }
};

const ScriptExitCategory& ScriptExitCodes()
{
    static const ScriptExitCategory category;
    return category;
}

// Closes a Windows handle however the function that holds it is left.
class HandleHolder
{
public:
    explicit HandleHolder(HANDLE handle) : m_handle(handle) { }
    ~HandleHolder()
    {
        if ( m_handle != NULL && m_handle != INVALID_HANDLE_VALUE )
            CloseHandle(m_handle);
    }
    HANDLE Get() const { return m_handle; }

private:
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;

    HANDLE m_handle;
};

// The path as Windows reads it: made absolute, every "/" a "\\", "." and ".." parts
// resolved, and more. Empty when Windows cannot read it.
std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, NULL, NULL);
    std::wstring full(needed, L'\0');
    const DWORD length = needed ? GetFullPathNameW(path.c_str(), needed, &full[0], NULL) : 0;
    full.resize(length < needed ? length : 0);
    return full;
}

// Renames the file behind the handle to the path, replacing whatever file or link
// stands there as a name: a link is replaced, never followed.
bool RenameOver(HANDLE file, const std::wstring& path)
{
    // An NT path, which takes no "/" for a "\\".
    const std::wstring full = FullPath(path);
    if ( full.empty() )
        return false;
    const std::wstring target = L"\\??\\" + full;

    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    FILE_RENAME_INFO* const rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = NULL;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size()));
}

// The script runs with administrator rights from a folder that every program of the
// user can write to. So it is written into a file that this call creates anew under a
// name of its own, which nobody else can open while it is written, and that file is then
// renamed over whatever stands at the script's path: a planted file, or a link, is
// replaced as a name, never written through, followed or started. A folder or a
// read-only file there is not the installer's to replace.
void WriteNewScript(const std::wstring& path, const char* commands, int32_t length)
{
    const DWORD existing = GetFileAttributesW(path.c_str());
    if ( existing != INVALID_FILE_ATTRIBUTES &&
         (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) )
        ThrowScriptError("cannot replace script", fs::path(path),
                         std::error_code(ERROR_ACCESS_DENIED, std::system_category()));

    const std::wstring newPath = path + L"." + std::to_wstring(GetCurrentProcessId()) +
                                 L"." + std::to_wstring(GetTickCount64()) + L".new";
    const HandleHolder file(CreateFileW(newPath.c_str(), GENERIC_WRITE | DELETE, 0, NULL,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL));
    if ( file.Get() == INVALID_HANDLE_VALUE )
        ThrowLastWindowsError("cannot create script", newPath);

    DWORD written = 0;
    const BOOL wrote = WriteFile(file.Get(), commands, static_cast<DWORD>(length), &written,
                                 NULL);
    if ( !wrote || written != static_cast<DWORD>(length) )
    {
        const DWORD reason = !wrote ? GetLastError() : ERROR_HANDLE_DISK_FULL;
        // Its name may already lead elsewhere: it goes through its own handle.
        DeleteWhenClosed(file.Get());
        ThrowScriptError("cannot write script", fs::path(path),
                         std::error_code(static_cast<int>(reason), std::system_category()));
    }
    if ( !RenameOver(file.Get(), path) )
    {
        const DWORD reason = GetLastError();
        DeleteWhenClosed(file.Get());
        ThrowScriptError("cannot replace script", fs::path(path),
                         std::error_code(static_cast<int>(reason ? reason : ERROR_GEN_FAILURE),
                                         std::system_category()));
    }
}

// Opens the written script so that others may read it but nobody can write, delete or
// rename it while the handle lives. The command interpreter opens the script for
// reading only, so it still gets in.
HANDLE HoldScript(const std::wstring& path)
{
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if ( held == INVALID_HANDLE_VALUE )
        ThrowLastWindowsError("cannot hold script", path);
    return held;
}

// Between the close after writing and the hold, another program of the user could
// have changed the file: only the very bytes that were written may run.
void CheckHeldScript(HANDLE held, const std::wstring& path, const char* commands,
                     int32_t length)
{
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    do
    {
        if ( !ReadFile(held, buffer, sizeof(buffer), &got, NULL) )
            ThrowLastWindowsError("cannot read script back", path);
        content.append(buffer, got);
    } while ( got != 0 && content.size() <= static_cast<size_t>(length) );

    if ( content.size() != static_cast<size_t>(length) ||
         memcmp(content.data(), commands, content.size()) != 0 )
        ThrowScriptError("script was changed before it ran", fs::path(path),
                         std::error_code(ERROR_INVALID_DATA, std::system_category()));
}

// The system folder, from which the command interpreter is started and in which it
// runs: only administrators can put files there.
std::wstring SystemFolder(const std::wstring& scriptPath)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if ( length == 0 || length >= MAX_PATH )
        ThrowLastWindowsError("cannot find the system folder", scriptPath);
    return std::wstring(folder, length);
}

[[noreturn]] void ThrowUnsafePath(const InterpreterPath& refused, const std::wstring& scriptPath,
                                  const std::wstring& finalPath)
{
    throw fs::filesystem_error(refused.refusal, fs::path(scriptPath), fs::path(finalPath),
                               std::error_code(static_cast<int>(refused.reason),
                                               std::system_category()));
}

// The held file's own final path: a link or junction on the way to the temporary folder
// that is retargeted after the check cannot make the interpreter read another file. The
// folders on that path cannot be renamed while the file is held.
std::wstring HeldScriptFinalPath(HANDLE held, const std::wstring& scriptPath)
{
    std::wstring finalPath;
    if ( !FinalPathOf(held, finalPath) )
        ThrowLastWindowsError("cannot find the held script", scriptPath);
    return finalPath;
}

// The Windows folder, whose drive is the system drive.
std::wstring WindowsFolder(const std::wstring& scriptPath)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if ( length < 3 || length >= MAX_PATH )
        ThrowLastWindowsError("cannot find the Windows folder", scriptPath);
    return std::wstring(folder, length);
}

// The interpreter's whole environment, made here and taking nothing from the user's: the
// user's own variables would otherwise reach it, and PATH and PATHEXT decide which file
// runs for each REG of the script (without ".EXE" in PATHEXT, the search goes past the
// system folder into the user's folders). The script's commands name no variable, so
// they need nothing more. The names stand in the order that Windows requires: sorted,
// with case ignored.
std::wstring InterpreterEnvironment(const std::wstring& systemFolder,
                                    const std::wstring& windowsFolder)
{
    const std::wstring variables[] = {
        L"ComSpec=" + systemFolder + L"\\cmd.exe",
        L"PATH=" + systemFolder,
        L"PATHEXT=.COM;.EXE;.BAT;.CMD",
        L"SystemDrive=" + windowsFolder.substr(0, 2),
        L"SystemRoot=" + windowsFolder,
        L"windir=" + windowsFolder,
    };
    std::wstring block;
    for ( const std::wstring& variable : variables )
        block += variable + L'\0';
    return block + L'\0';
}

// Starts the system's command interpreter itself on the script, with the installer's
// administrator rights, an environment of its own and no window, and waits for it to
// end. Started directly rather than through the shell, no file association, AutoRun
// command or other setting of the user decides what runs. A start that fails, or a
// command that fails, is an error.
void RunHeldScript(const std::wstring& scriptPath, const std::wstring& heldPath)
{
    const std::wstring systemFolder = SystemFolder(scriptPath);
    const std::wstring interpreter = systemFolder + L"\\cmd.exe";
    std::wstring environment = InterpreterEnvironment(systemFolder,
                                                      WindowsFolder(scriptPath));
    // /D: no AutoRun command first. /V:OFF: a "!" in the path stays as it is. /S /C
    // with an outer pair of quotes that the interpreter strips, so the path keeps its
    // own quotes whatever characters it holds.
    std::wstring commandLine = L"\"" + interpreter + L"\" /D /V:OFF /S /C \"\"" +
                               heldPath + L"\"\"";

    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started;
    ZeroMemory(&started, sizeof(started));
    // The current folder is the system folder: the interpreter looks a command up
    // there first, and the installer's own folder (a download folder, say) is not.
    if ( !CreateProcessW(interpreter.c_str(), &commandLine[0], NULL, NULL, FALSE,
                         CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, &environment[0],
                         systemFolder.c_str(), &startup, &started) )
        ThrowLastWindowsError("cannot start script", scriptPath);
    CloseHandle(started.hThread);
    const HandleHolder process(started.hProcess);

    DWORD exitCode = 0;
    if ( WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0 ||
         !GetExitCodeProcess(process.Get(), &exitCode) )
        ThrowLastWindowsError("cannot wait for script", scriptPath);
    if ( exitCode != 0 )
        ThrowScriptError("script failed", fs::path(scriptPath),
                         std::error_code(static_cast<int>(exitCode), ScriptExitCodes()));
}

bool IsDriveLetterPath(const std::wstring& path)
{
    return path.size() >= 3 &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
           path[1] == L':' && path[2] == L'\\';
}

bool HasNameEndingInDotOrBlank(const std::wstring& path)
{
    for ( size_t end = path.find(L'\\'); end != std::wstring::npos;
          end = path.find(L'\\', end + 1) )
    {
        if ( end > 0 && (path[end - 1] == L'.' || path[end - 1] == L' ') )
            return true;
    }
    return !path.empty() && (path.back() == L'.' || path.back() == L' ');
}

InterpreterPath Refused(const char* refusal, unsigned long reason)
{
    InterpreterPath refused = { std::wstring(), refusal, reason };
    return refused;
}

} // anonymous namespace

InterpreterPath PathForInterpreter(const std::wstring& finalPath)
{
    // "\\?\C:\..." becomes "C:\..."; "\\?\UNC\..." and "\\?\Volume{...}\..." keep
    // their prefix and are refused below.
    const std::wstring longPathPrefix = L"\\\\?\\";
    std::wstring path = finalPath;
    if ( path.compare(0, longPathPrefix.size(), longPathPrefix) == 0 &&
         IsDriveLetterPath(path.substr(longPathPrefix.size())) )
        path.erase(0, longPathPrefix.size());

    // A network path is not one that the interpreter can be started in safely.
    if ( !IsDriveLetterPath(path) )
        return Refused("cannot start script from a path without a drive letter",
                       ERROR_BAD_PATHNAME);
    // The interpreter expands "%" in its command line even inside quotes.
    if ( path.find(L'%') != std::wstring::npos )
        return Refused("cannot start script from a path holding %", ERROR_INVALID_NAME);
    // Without its prefix the path is read the way Windows reads any path: a folder name
    // that ends in "." or a blank may lose it, and so may any part that Windows
    // normalises, and the interpreter would read a file in another folder, one that was
    // never held or checked.
    if ( HasNameEndingInDotOrBlank(path) || FullPath(path) != path )
        return Refused("cannot start script from a path that Windows reads as another path",
                       ERROR_BAD_PATHNAME);

    InterpreterPath accepted = { path, NULL, ERROR_SUCCESS };
    return accepted;
}

void RunElevatedScript(const char* commands)
{
    // The path stays wide from the query to the start, so a temporary folder named in
    // any script works; the ANSI calls would look for another path.
    const fs::path tempFolder = fs::temp_directory_path();
    const std::wstring scriptPath = tempFolder.wstring() + L"/temp_tindrel_" L"test" L".bat";
    const int32_t length = static_cast<int32_t>(strlen(commands));

    WriteNewScript(scriptPath, commands, length);
    if ( g_scriptWrittenHook )
        g_scriptWrittenHook(scriptPath);

    // Held from before the check until the script has ended, so that what was checked
    // is what runs.
    const HandleHolder held(HoldScript(scriptPath));
    CheckHeldScript(held.Get(), scriptPath, commands, length);
    const std::wstring finalPath = HeldScriptFinalPath(held.Get(), scriptPath);
    const InterpreterPath interpreterPath = PathForInterpreter(finalPath);
    if ( interpreterPath.refusal )
        ThrowUnsafePath(interpreterPath, scriptPath, finalPath);
    RunHeldScript(scriptPath, interpreterPath.path);
}
