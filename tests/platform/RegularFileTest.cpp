// What is not a regular file is neither read nor written: the check every
// open makes before it reads, the ini files read through it, and the save's
// own refusal of the same names.

#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "tests/support/PipeRelease.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace regular_file_test {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, PipesFoldersAndDevicesAreNeitherReadNorWritten)
{
    kbtest::TTempDir dir;
    const std::string pipe = dir.File("pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.ini");
    fs::create_directory(folder);
    const std::string device = dir.File("device.ini");
    fs::create_symlink("/dev/null", device);
    const kbtest::TPipeRelease release({pipe});
    const struct {
        std::string File;
        std::string Is;
        fs::file_type Type; // after links, untouched by the save
    } cases[] = {
        {pipe, "a named pipe, not a regular file", fs::file_type::fifo},
        {folder, "a folder, not a file", fs::file_type::directory},
        {device, "a device, not a regular file", fs::file_type::character},
        {"/dev/null", "a device, not a regular file", fs::file_type::character},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(NotARegularFile(c.File), "Cannot open file \"" + c.File + "\": it is " + c.Is + ".");
        EXPECT_TRUE(TIniFile(c.File).ReadSections().empty());
        EXPECT_TRUE(ExistsButUnreadable(c.File));
        const std::string refused = WriteFileAtomically(c.File, "[S]\nK=1\n");
        EXPECT_NE(refused.find("it is not a regular file"), std::string::npos) << refused;
        EXPECT_EQ(fs::status(c.File).type(), c.Type);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 3);

    // A regular file, directly or through a link, and a missing name: no
    // objection (a missing file is for the open to report).
    const std::string plain = dir.File("plain.ini");
    kbtest::WriteFileText(plain, "[S]\nK=1\n");
    fs::create_symlink(plain, dir.File("link.ini"));
    for (const std::string& name : {plain, dir.File("link.ini"), dir.File("missing.ini")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NotARegularFile(name), "");
        EXPECT_FALSE(ExistsButUnreadable(name));
    }
    EXPECT_EQ(TIniFile(dir.File("link.ini")).ReadInteger("S", "K", 0), 1);
    EXPECT_FALSE(release.Released());
}

} // namespace
} // namespace regular_file_test
