// The data folder of --data-home: which folder the environment names, and
// how it is made when missing.
#include "temp_folder.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/common/data_home.h"

namespace {

// Both variables are passed in as arguments, so the process environment is not changed.
TEST(DataHome, XdgDataHomeWhenAbsoluteElseTheHomeFoldersLocalShare)
{
    struct Case {
        const char* xdg_data_home;
        const char* home;
        const char* folder;  // null: none
    };
    // An empty or relative XDG value falls back to home, and an absolute one needs no home. With
    // both relative, as in the last row, there is no folder.
    const Case cases[] = {
        {"/data", "/home/u", "/data/diary98"},
        {nullptr, "/home/u", "/home/u/.local/share/diary98"},
        {"", "/home/u", "/home/u/.local/share/diary98"},
        {"data", "/home/u", "/home/u/.local/share/diary98"},  // relative: ignored
        {"/data", nullptr, "/data/diary98"},
        {nullptr, nullptr, nullptr},
        {"data", "home", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> folder = data_home_folder(c.xdg_data_home, c.home);
        SCOPED_TRACE(std::string(c.xdg_data_home ? c.xdg_data_home : "(unset)") + ", " +
                     (c.home ? c.home : "(unset)"));
        // A null expectation cannot become a std::string, so it is checked as an empty optional.
        if (c.folder)
            EXPECT_EQ(folder, std::optional<std::string>(c.folder));
        else
            EXPECT_FALSE(folder.has_value());
    }
}

class PrivateFolder : public ::testing::Test {
  protected:
    // An empty top would turn the paths below into ones like "/home" at the root; failing here
    // keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(top.empty()); }
    static unsigned mode_of(const std::string& path)
    {
        // Zeroed so that a failed stat returns mode 0. The mask drops the file type: 040700
        // becomes 0700.
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    TempFolder folder_{"diary98-data-home"};
    // Initialised from folder_, so it must stay declared after it.
    const std::string top = folder_.path().string();
};

TEST_F(PrivateFolder, MissingParentsAreMadeReadableByTheUserAlone)
{
    std::string why;
    ASSERT_TRUE(make_private_folder(top + "/home/.local/share/diary98", &why)) << why;
    EXPECT_EQ(mode_of(top + "/home"), 0700u);
    EXPECT_EQ(mode_of(top + "/home/.local/share"), 0700u);
    EXPECT_EQ(mode_of(top + "/home/.local/share/diary98"), 0700u);
}

TEST_F(PrivateFolder, AFolderAlreadyThereKeepsItsMode)
{
    std::string folder = top + "/diary98";
    // The umask applies here: 022 leaves 0755 whole, while 077 would make it 0700.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string why;
    EXPECT_TRUE(make_private_folder(folder + "/", &why)) << why;
    EXPECT_EQ(mode_of(folder), 0755u);
}

TEST_F(PrivateFolder, AFileInTheWayIsReportedByName)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // calls below.
    std::ofstream(top + "/diary98") << "not a folder";
    std::string why;
    EXPECT_FALSE(make_private_folder(top + "/diary98", &why));
    EXPECT_EQ(why, "'" + top + "/diary98': not a folder");
    // Here the file stands where a parent is needed; only its path must appear in the message, not
    // an exact wording.
    EXPECT_FALSE(make_private_folder(top + "/diary98/inside", &why));
    EXPECT_NE(why.find(top + "/diary98"), std::string::npos) << why;
}

}  // namespace
