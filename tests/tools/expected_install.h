/* What an install must leave behind, written out here rather than taken from the
   program, so that a changed byte in the program shows: the bundle's paths and the
   uninstall entry with its five values.

   Plain C, for the in-process tests (C++) and for the benchmark's registry watcher
   (bench/helpers/benchreg.c, C). The Python tests hold the same facts in
   tests/common/expected.py; a change here belongs there too. */
#ifndef VELMORA_EXPECTED_INSTALL_H
#define VELMORA_EXPECTED_INSTALL_H

#include <wchar.h>

#define EXPECTED_BUNDLE_FOLDER \
    L"C:\\Program Files\\Common Files\\VST3\\Velmora_1_2_DEMO.vst3"
#define EXPECTED_MODULE_FILE \
    EXPECTED_BUNDLE_FOLDER L"\\Contents\\x86_64-win\\Velmora_1_2_DEMO.vst3"
#define EXPECTED_UI_DESCRIPTION_FILE \
    EXPECTED_BUNDLE_FOLDER L"\\Contents\\Resources\\editor.uidesc"
#define EXPECTED_UNINSTALL_SCRIPT_FILE EXPECTED_BUNDLE_FOLDER L"\\uninstall.bat"

/* The uninstall entry is the key EXPECTED_UNINSTALL_ENTRY under this key of
   HKEY_LOCAL_MACHINE. */
#define EXPECTED_UNINSTALL_PARENT_KEY \
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define EXPECTED_UNINSTALL_ENTRY L"Tindrel Velmora 1.2 DEMO"

/* One string value of the uninstall entry, as it is stored. */
struct ExpectedRegistryValue
{
    const wchar_t* name;
    const wchar_t* data;
};

static const struct ExpectedRegistryValue ExpectedUninstallValues[] = {
    { L"DisplayName", L"Tindrel Velmora 1.2 DEMO" },
    { L"InstallLocation", EXPECTED_BUNDLE_FOLDER },
    { L"UninstallString", L"\"" EXPECTED_UNINSTALL_SCRIPT_FILE L"\"" },
    { L"Publisher", L"Tindrel" },
    { L"DisplayVersion", L"1.2.2" },
};

enum
{
    ExpectedUninstallValueCount =
        sizeof(ExpectedUninstallValues) / sizeof(ExpectedUninstallValues[0])
};

#endif
