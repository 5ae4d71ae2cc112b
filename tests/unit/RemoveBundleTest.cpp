#include "TestSupport.h"

#include "Installer/RemoveBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <windows.h>

namespace fs = std::filesystem;

namespace
{

struct HeldCase
{
    const char* name;
    const wchar_t* held;      // below the bundle; "" for the bundle folder itself
    const char* what;         // the operation the error names, with its ": "
    bool namesHeldEntry;      // the error's second path is the held entry
};

// What a user reads when the old bundle cannot go: the operation, the bundle's path
// first, the entry that stayed second (when it is another), the system's reason.
TEST(RemoveBundle, FailureNamesTheBundleThenTheEntryThatStayed)
{
    const HeldCase cases[] =
    {
        { "a file inside, held by a host program", L"\\Contents\\Resources\\editor.uidesc",
          "cannot remove all: ", true },
        { "the bundle folder itself, held", L"", "cannot remove: ", false },
    };
    for ( const HeldCase& c : cases )
    {
        SCOPED_TRACE(c.name);
        ScratchFolder folder(L"remove_bundle_test");
        const std::wstring bundle = folder.Path() + L"\\old.vst3";
        fs::create_directories(fs::path(bundle + L"\\Contents\\Resources"));
        std::ofstream(fs::path(bundle + L"\\Contents\\Resources\\editor.uidesc")) << "ui";
        std::ofstream(fs::path(bundle + L"\\uninstall.bat")) << "script";

        const std::wstring held = bundle + c.held;
        // As a host program holds a loaded plug-in: others may read, nobody may delete.
        const HANDLE hold = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        try
        {
            RemoveBundle(bundle);
            ADD_FAILURE() << "the held entry was removed";
        }
        catch ( const fs::filesystem_error& error )
        {
            EXPECT_NE(std::string(error.what()).find(c.what), std::string::npos)
                << error.what();
            EXPECT_EQ(error.path1().wstring(), bundle);
            EXPECT_EQ(error.path2().wstring(), c.namesHeldEntry ? held : std::wstring());
            EXPECT_EQ(error.code(),
                      std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
        }
        EXPECT_TRUE(PathExists(held));
        CloseHandle(hold);
    }
}

// The folder that the hook below shows as Windows shows a junction or a symbolic link to
// a folder.
std::wstring g_shownAsLink;

unsigned long ShowAsLink(const std::wstring& path, unsigned long attributes)
{
    return path == g_shownAsLink ? attributes | FILE_ATTRIBUTE_REPARSE_POINT : attributes;
}

// A link that Windows shows as one is removed as itself, never entered. Here it is a
// real folder that the system cannot remove as itself while it holds files: the removal
// stops there, and nothing in it is touched.
TEST(RemoveBundle, LinkAsWindowsShowsItIsNeverEntered)
{
    ScratchFolder folder(L"remove_bundle_test");
    const std::wstring bundle = folder.Path() + L"\\old.vst3";
    g_shownAsLink = bundle + L"\\Contents\\Resources";
    fs::create_directories(fs::path(g_shownAsLink + L"\\sub"));
    std::ofstream(fs::path(g_shownAsLink + L"\\a.txt")) << "named by the link";
    std::ofstream(fs::path(g_shownAsLink + L"\\sub\\b.txt")) << "below it";
    g_entryAttributesHook = ShowAsLink;

    EXPECT_THROW(RemoveBundle(bundle), fs::filesystem_error);
    g_entryAttributesHook = NULL;

    std::string content;
    EXPECT_TRUE(ReadWholeFile(g_shownAsLink + L"\\a.txt", content));
    EXPECT_EQ(content, "named by the link");
    EXPECT_TRUE(ReadWholeFile(g_shownAsLink + L"\\sub\\b.txt", content));
    EXPECT_EQ(content, "below it");
}

} // anonymous namespace
