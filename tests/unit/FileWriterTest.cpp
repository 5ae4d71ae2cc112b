/*
 * Tests WriteBufferToFile. Each parameterized case can first fill target.bin in a scratch folder
 * with old bytes, then writes the first `length` bytes of `data` and reads the whole file back,
 * expecting exactly those bytes and nothing left of the old content. Two more tests cover failure:
 * a path inside a folder that does not exist, and a path already taken by a directory.
 */
#include "TestSupport.h"

#include "Installer/FileWriter.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

// One row of the parameterized test. `name` becomes the test's name suffix, so each must be unique
// and made only of letters, digits and underscores.
struct WriteCase
{
    const char* name;
    std::string oldContent;   // what stands in the file before; "" with hadFile false: no file
    bool hadFile;
    std::string data;
    int32_t length;           // how much of data to write
};

// WriteBufferToFile takes a narrow char path, so the wide scratch path goes through wxString's
// multibyte conversion.
std::string Narrow(const std::wstring& path)
{
    return std::string(wxString(path).mb_str());
}

class WriteBufferToFileTest : public testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteBufferToFileTest, LeavesExactlyTheNewBytes)
{
    const WriteCase& c = GetParam();
    ScratchFolder folder(L"writer_test");
    const std::wstring path = folder.Path() + L"\\target.bin";
    // Binary mode writes the old bytes without translation, so the seeded file holds exactly
    // oldContent.
    if ( c.hadFile )
        std::ofstream(fs::path(path), std::ios::binary) << c.oldContent;

    // `length` may be shorter than `data`: OnlyTheGivenLength passes "0123456789" with 4, so only
    // "0123" may reach the file.
    EXPECT_TRUE(WriteBufferToFile(Narrow(path).c_str(), c.data.data(), c.length));

    std::string written;
    ASSERT_TRUE(ReadWholeFile(path, written));
    // ShorterOverLongerOldFile needs truncation: 5000 'o' bytes followed by a write of "new" must
    // leave a 3-byte file.
    EXPECT_EQ(written, c.data.substr(0, c.length));
}

// LineEndsStayUntranslated builds its data with the (pointer, 9) string constructor, so the
// embedded NUL and the byte after it are kept.
const WriteCase WriteCases[] =
{
    { "EmptyIntoNewFile", "", false, "", 0 },
    { "EmptyTruncatesOldFile", "old content that must go", true, "", 0 },
    { "ShorterOverLongerOldFile", std::string(5000, 'o'), true, "new", 3 },
    { "LineEndsStayUntranslated", "", false, std::string("a\nb\r\nc\x1a\0d", 9), 9 },
    { "AllByteValues", "", false,
      [] { std::string s; for ( int i = 0; i < 256; i++ ) s += char(i); return s; }(), 256 },
    { "OnlyTheGivenLength", "", false, "0123456789", 4 },
};

// The generator gives each instance its case name, so failures read as
// Cases/WriteBufferToFileTest.LeavesExactlyTheNewBytes/AllByteValues and so on.
INSTANTIATE_TEST_SUITE_P(Cases, WriteBufferToFileTest, testing::ValuesIn(WriteCases),
                         [](const testing::TestParamInfo<WriteCase>& info)
                         { return std::string(info.param.name); });

// The missing folder must not be created along the way, so both the file and its parent are
// checked.
TEST(WriteBufferToFile, MissingFolderCreatesNothingAndSaysSo)
{
    ScratchFolder folder(L"writer_missing");
    const std::wstring path = folder.Path() + L"\\no such folder\\target.bin";

    EXPECT_FALSE(WriteBufferToFile(Narrow(path).c_str(), "data", 4));
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(PathExists(folder.Path() + L"\\no such folder"));
}

// Writing onto a directory must fail and leave the directory in place.
TEST(WriteBufferToFile, FolderInPlaceOfTheFileIsAFailure)
{
    ScratchFolder folder(L"writer_folder");
    const std::wstring path = folder.Path() + L"\\target.bin";
    fs::create_directory(fs::path(path));

    EXPECT_FALSE(WriteBufferToFile(Narrow(path).c_str(), "data", 4));
    EXPECT_TRUE(fs::is_directory(fs::path(path)));
}

} // anonymous namespace
