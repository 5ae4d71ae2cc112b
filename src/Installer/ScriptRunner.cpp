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
#include <shellapi.h>

namespace fs = std::filesystem;

namespace
{

[[noreturn]] void ThrowScriptError(const char* what, const fs::path& path, int reason)
{
    throw fs::filesystem_error(what, path,
                               std::error_code(reason, std::generic_category()));
}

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

} // anonymous namespace

void RunElevatedScript(const char* commands)
{
    // The path stays wide from the query to the start, so a temporary folder named in
    // any script works; the ANSI calls would look for another path.
    const fs::path tempFolder = fs::temp_directory_path();
    const std::wstring scriptPath = tempFolder.wstring() + L"/temp_tindrel_" L"test" L".bat";
    const int32_t length = static_cast<int32_t>(strlen(commands));

    WriteNewScript(scriptPath, commands, length);

    ShellExecuteW(NULL, L"runas", scriptPath.c_str(), NULL, NULL, SW_HIDE);
}
