// A month that has no file yet, made whole by create_month_file: through a
// file without a name, or a temporary one where the file system makes no
// such files; never over a name that holds something, and nothing left
// when it fails.
#include "month/month_store.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file comes back as an empty string, so comparing with non-empty contents
// also proves that the file is there.
std::string bytes_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

MonthImage image_of(char fill)
{
    MonthImage image;
    image.fill(static_cast<uint8_t>(fill));
    return image;
}

std::string text_of(const MonthImage& image)
{
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

// Hidden names count as well and only "." and ".." are skipped, so a leftover temporary file
// raises the count even when its name starts with a dot.
size_t names_in(const fs::path& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// The file system makes no nameless files: the first creation (the nameless
// one) is refused as such a file system refuses it.
int creations = 0;
// The counter moves only on create calls, since && stops short for the others. The first create
// gets EOPNOTSUPP and the second passes, so creations must be 0 again before each month is
// created.
int no_nameless_files(StoreCall call, size_t*)
{
    return call == StoreCall::create && creations++ == 0 ? EOPNOTSUPP : 0;
}
int full_disk(StoreCall call, size_t*) { return call == StoreCall::write ? ENOSPC : 0; }
// The refused first create comes before the full disk, so the write that fails belongs to the
// second way of creating the file.
int full_disk_without_nameless_files(StoreCall call, size_t* length)
{
    int error = no_nameless_files(call, length);
    return error ? error : full_disk(call, length);
}

// The fault hook and the counter are globals: TearDown clears the hook so that no later test
// inherits a fault. folder_ stands before path_ because path_ is built from it.
class MonthCreateTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        creations = 0;
    }
    void TearDown() override { month_store_fault = nullptr; }
    StoreStatus create(const MonthImage& image)
    {
        return create_month_file(path_.string(), MonthBytes(image), &error_);
    }
    TempFolder folder_{"diary-create"};
    fs::path path_ = folder_.path() / "nore12612.dat";
    StoreError error_;
};

TEST_F(MonthCreateTest, TheMonthAppearsWholeAndPrivateAndNothingElse)
{
    for (StoreFault fault : {StoreFault{nullptr}, StoreFault{no_nameless_files}}) {
        // The first round's month must go, or the second round would meet a name already taken and
        // get StoreStatus::changed.
        fs::remove(path_);
        creations = 0;
        // This mask would let group and others read a file created with 0666, so the owner-only
        // check below cannot pass thanks to a strict mask.
        umask(022);
        month_store_fault = fault;
        ASSERT_EQ(create(image_of('a')), StoreStatus::done) << describe(error_);
        EXPECT_EQ(bytes_of(path_), text_of(image_of('a')));
        EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(names_in(folder_.path()), 1u) << "no temporary file left";
    }
}

TEST_F(MonthCreateTest, ANameThatHoldsAnythingIsLeftAsItIs)
{
    for (StoreFault fault : {StoreFault{nullptr}, StoreFault{no_nameless_files}}) {
        month_store_fault = fault;
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before create runs.
        std::ofstream(path_) << "another copy's month";
        creations = 0;
        EXPECT_EQ(create(image_of('b')), StoreStatus::changed);
        EXPECT_EQ(bytes_of(path_), "another copy's month");
        fs::remove(path_);
        // The link dangles: fs::exists would call its name free, and an open that followed it
        // would create "elsewhere". The name still counts as taken.
        fs::create_symlink("elsewhere", path_);
        creations = 0;
        EXPECT_EQ(create(image_of('b')), StoreStatus::changed);
        EXPECT_TRUE(fs::is_symlink(path_));
        EXPECT_FALSE(fs::exists(folder_.path() / "elsewhere"));
        EXPECT_EQ(names_in(folder_.path()), 1u);
        fs::remove(path_);
    }
}

TEST_F(MonthCreateTest, AFailedWriteLeavesNoMonthAndNoTemporaryFile)
{
    for (StoreFault fault : {StoreFault{full_disk}, StoreFault{full_disk_without_nameless_files}}) {
        month_store_fault = fault;
        creations = 0;
        EXPECT_EQ(create(image_of('c')), StoreStatus::cannot_write);
        EXPECT_EQ(error_.reason, std::strerror(ENOSPC));
        EXPECT_EQ(names_in(folder_.path()), 0u);
    }
    // With the fault off, the failure comes from the real file system, as the folder "missing"
    // does not exist.
    month_store_fault = nullptr;
    path_ = folder_.path() / "missing" / "nore12612.dat";
    EXPECT_EQ(create(image_of('c')), StoreStatus::cannot_write);
}

}  // namespace
