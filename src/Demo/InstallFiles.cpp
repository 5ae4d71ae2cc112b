#include "MyFrame.h"

#include "Payload.h"
#include "../Installer/FileWriter.h"
#include "../Installer/RemoveBundle.h"
#include "../Installer/ScriptRunner.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Every path and command is a fixed text, put together here at compile time.
#define BUNDLE_FOLDER "C:\\Program Files\\Common Files\\VST3\\Velmora_1_2_DEMO.vst3"
#define MODULE_FOLDER BUNDLE_FOLDER "\\Contents\\x86_64-win"
#define RESOURCES_FOLDER BUNDLE_FOLDER "\\Contents\\Resources"
#define UNINSTALL_SCRIPT BUNDLE_FOLDER "\\uninstall.bat"
#define UNINSTALL_KEY \
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" \
    "Tindrel Velmora 1.2 DEMO"
#define REG_ADD "REG ADD \"" UNINSTALL_KEY "\" /t REG_SZ /v "

namespace
{

const char ModuleFile[] = MODULE_FOLDER "\\Velmora_1_2_DEMO.vst3";
const char UiDescriptionFile[] = RESOURCES_FOLDER "\\editor.uidesc";

const char UninstallScript[] =
    "REG DELETE \"" UNINSTALL_KEY "\" /f\n"
    "@RD /S /Q \"" BUNDLE_FOLDER "\"";

// The second blank after "/v" in commands 2 to 5 only separates arguments.
const char RegistrationCommand[] =
    " " REG_ADD "DisplayName /d \"Tindrel Velmora 1.2 DEMO\" /f"
    " & " REG_ADD " InstallLocation /d \"" BUNDLE_FOLDER "\" /f"
    " & " REG_ADD " UninstallString /d \"\\\"" UNINSTALL_SCRIPT "\\\"\" /f"
    " & " REG_ADD " Publisher /d \"Tindrel\" /f"
    " & " REG_ADD " DisplayVersion /d \"1.2.2\" /f";

static_assert(sizeof(UninstallScript) - 1 == 180, "the uninstall script is 180 bytes");
static_assert(sizeof(RegistrationCommand) - 1 == 887,
              "the registration command is 887 characters");

// A file that cannot be written stops the installation like a failed folder step,
// so a bundle with a missing or short file is never registered.
void WriteBundleFile(const char* path, const void* data, int32_t length)
{
    errno = 0;
    if ( !WriteBufferToFile(path, data, length) )
    {
        const int reason = errno ? errno : EIO;
        throw fs::filesystem_error("cannot write file", fs::path(path),
                                   std::error_code(reason, std::generic_category()));
    }
}

} // anonymous namespace

void MyFrame::InstallFiles()
{
    // A link in the old bundle goes as a link: with administrator rights, following it
    // would delete whatever it names.
    RemoveBundle(L"" BUNDLE_FOLDER);
    fs::create_directories(MODULE_FOLDER);
    fs::create_directories(RESOURCES_FOLDER);

    WriteBundleFile(ModuleFile, PluginModuleData, PluginModuleSize);
    WriteBundleFile(UiDescriptionFile, UiDescriptionData, UiDescriptionSize);
    WriteBundleFile(UNINSTALL_SCRIPT, UninstallScript, sizeof(UninstallScript) - 1);

    // Last, so that only a complete bundle is ever registered.
    RunElevatedScript(RegistrationCommand);
}
