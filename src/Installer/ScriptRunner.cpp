#include "ScriptRunner.h"

#include "FileWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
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

[[noreturn]] void ThrowScriptError(const char* what, const fs::path& path, int reason)
{
    ThrowScriptError(what, path, std::error_code(reason, std::generic_category()));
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

// The script runs with administrator rights from a folder that every program of the
// user can write to. So whatever stands at its path is removed, and the script is
// written into a file created anew by this call alone: nothing planted there is
// written through, reused or started.
void WriteNewScript(const std::wstring& path, const char* commands, int32_t length)
{
    const fs::path scriptPath(path);
    std::error_code statusError;
    const fs::file_type existing = fs::symlink_status(scriptPath, statusError).type();
    if ( existing == fs::file_type::regular || existing == fs::file_type::symlink )
        fs::remove(scriptPath);
    else if ( existing != fs::file_type::not_found )
        ThrowScriptError("cannot replace script", scriptPath,
                         statusError ? statusError.value() : EEXIST);

    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
    if ( fd == -1 )
        ThrowScriptError("cannot create script", scriptPath, errno);

    FILE* file = _fdopen(fd, "wb");
    if ( !file )
    {
        const int reason = errno;
        _close(fd);
        ThrowScriptError("cannot create script", scriptPath, reason);
    }
    errno = 0;
    if ( !WriteAndClose(file, commands, length) )
        ThrowScriptError("cannot write script", scriptPath, errno ? errno : EIO);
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

bool IsDriveLetterPath(const std::wstring& path)
{
    return path.size() >= 3 &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
           path[1] == L':' && path[2] == L'\\';
}

[[noreturn]] void ThrowUnsafePath(const char* what, const std::wstring& scriptPath,
                                  const std::wstring& finalPath, DWORD reason)
{
    throw fs::filesystem_error(what, fs::path(scriptPath), fs::path(finalPath),
                               std::error_code(static_cast<int>(reason),
                                               std::system_category()));
}

// The path by which the command interpreter reads the script: the final path of the
// held file itself, so that a link or junction on the way to the temporary folder,
// retargeted after the check, cannot make it read another file. The folders on that
// path cannot be renamed while the file is held. The interpreter expands "%" in its
// command line even inside quotes, and a path without a drive letter (a network path)
// is not one that it can be started in safely, so neither is handed to it.
std::wstring HeldScriptPath(HANDLE held, const std::wstring& scriptPath)
{
    const DWORD needed = GetFinalPathNameByHandleW(held, NULL, 0, VOLUME_NAME_DOS);
    if ( needed == 0 )
        ThrowLastWindowsError("cannot find the held script", scriptPath);
    std::wstring finalPath(needed, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(held, &finalPath[0], needed,
                                                   VOLUME_NAME_DOS);
    if ( length == 0 || length >= needed )
        ThrowLastWindowsError("cannot find the held script", scriptPath);
    finalPath.resize(length);

    // "\\?\C:\..." becomes "C:\..."; "\\?\UNC\..." keeps its prefix and is refused.
    const std::wstring longPathPrefix = L"\\\\?\\";
    if ( finalPath.compare(0, longPathPrefix.size(), longPathPrefix) == 0 &&
         IsDriveLetterPath(finalPath.substr(longPathPrefix.size())) )
        finalPath.erase(0, longPathPrefix.size());
    if ( !IsDriveLetterPath(finalPath) )
        ThrowUnsafePath("cannot start script from a path without a drive letter",
                        scriptPath, finalPath, ERROR_BAD_PATHNAME);
    if ( finalPath.find(L'%') != std::wstring::npos )
        ThrowUnsafePath("cannot start script from a path holding %", scriptPath, finalPath,
                        ERROR_INVALID_NAME);
    return finalPath;
}

// Starts the system's command interpreter itself on the script, with the installer's
// administrator rights and no window, and waits for it to end. Started directly rather
// than through the shell, no file association, AutoRun command or other setting of the
// user decides what runs. A start that fails, or a command that fails, is an error.
void RunHeldScript(const std::wstring& scriptPath, const std::wstring& heldPath)
{
    const std::wstring systemFolder = SystemFolder(scriptPath);
    const std::wstring interpreter = systemFolder + L"\\cmd.exe";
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
                         CREATE_NO_WINDOW, NULL, systemFolder.c_str(), &startup, &started) )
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

} // anonymous namespace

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
    RunHeldScript(scriptPath, HeldScriptPath(held.Get(), scriptPath));
}
