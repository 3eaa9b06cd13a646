// The month store on a real folder: creating, saving and letting go of a
// month, its lock, changes made by other programs, the recovery file, the
// leftovers it removes and the files it refuses to follow or open.
#include "month/month_store.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr Month december{2026, 12};
constexpr Month november{2026, 11};
const std::string month_name = "nore12612.dat";
const std::string recovery_name = ".nore12612.dat.unsaved";
const std::string lock_name = ".nore12612.dat.lock";
// Where the edits go while the usual name is another user's.
const std::string own_recovery_name = recovery_name + "-" + std::to_string(geteuid());

constexpr uid_t plain_user = 65534;  // nobody
constexpr uid_t other_user = 4242;   // a user with no name, owning nothing else

std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string pattern(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(1 + (i * 7 + seed) % 251);
    return s;
}

MonthImage image_of(int seed)
{
    MonthImage image;
    std::string bytes = pattern(MONTH_FILE_SIZE, seed);
    std::memcpy(image.data(), bytes.data(), MONTH_FILE_SIZE);
    return image;
}

std::string text_of(const MonthImage& image)
{
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

std::vector<std::string> names_in(const std::string& folder = ".")
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned mode_of(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

ino_t inode_of(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

bool exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

class MonthStoreTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(directory_.empty());
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    void TearDown() override
    {
        month_store_fault = nullptr;
        fs::current_path(previous_);
    }
    std::unique_ptr<MonthStore> open(const std::string& path = month_name, Month m = december)
    {
        error_ = StoreError{};
        return MonthStore::open(path, m, &error_);
    }
    TempFolder folder_{"diary-store"};
    const fs::path& directory_ = folder_.path();
    fs::path previous_;
    StoreError error_;
};

TEST_F(MonthStoreTest, NewMonthIsPrivateAndGoesAgainWhenLeftEmpty)
{
    umask(022);
    auto store = open();
    ASSERT_TRUE(store) << describe(error_);
    EXPECT_TRUE(store->is_new());
    EXPECT_EQ(text_of(store->loaded()), std::string(MONTH_FILE_SIZE, '\0'));
    EXPECT_EQ(fs::file_size(month_name), 0u);
    EXPECT_EQ(mode_of(month_name), 0600u);
    store->close();
    EXPECT_FALSE(exists(month_name));

    store = open();
    ASSERT_TRUE(store);
    MonthImage image = image_of(3);
    ASSERT_EQ(store->save(image, false, &error_), StoreStatus::done) << describe(error_);
    store->close();
    EXPECT_EQ(bytes_of(month_name), text_of(image));
    EXPECT_EQ(mode_of(month_name), 0600u);
    EXPECT_EQ(names_in(), std::vector<std::string>{month_name});
}

// Only what the diary made goes: an empty file it created, or an empty
// month found under its own name (a first run cut short); never an empty
// file some link led to.
TEST_F(MonthStoreTest, EmptyMonthGoesOnlyWhenTheDiaryMadeIt)
{
    fs::create_directory("data");
    write_bytes("data/draft", "");
    fs::create_symlink("data/draft", month_name);
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->is_new());
    store->close();
    EXPECT_TRUE(exists("data/draft"));
    fs::remove(month_name);

    write_bytes(month_name, "");
    store = open();
    store->close();
    EXPECT_FALSE(exists(month_name)) << "left empty by an earlier run";
}

TEST_F(MonthStoreTest, SaveReplacesTheRecordsAndKeepsTheTailAndTheMode)
{
    const std::string former = pattern(2000, 5);
    write_bytes(month_name, former);
    chmod(month_name.c_str(), 0640);
    ino_t before = inode_of(month_name);
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->is_new());
    EXPECT_EQ(text_of(store->loaded()), former.substr(0, MONTH_FILE_SIZE));
    MonthImage image = image_of(9);
    ASSERT_EQ(store->save(image, false, &error_), StoreStatus::done) << describe(error_);
    EXPECT_EQ(bytes_of(month_name), text_of(image) + former.substr(MONTH_FILE_SIZE));
    EXPECT_EQ(mode_of(month_name), 0640u);
    EXPECT_NE(inode_of(month_name), before) << "replaced, not written over";
    EXPECT_EQ(names_in(), (std::vector<std::string>{lock_name, month_name}));
    // A second save of the same run is no change made elsewhere.
    ASSERT_EQ(store->save(image_of(10), false, &error_), StoreStatus::done) << describe(error_);
    EXPECT_EQ(bytes_of(month_name).substr(0, MONTH_FILE_SIZE), text_of(image_of(10)));
}

// The lock is a file of its own beside the month, which neither a save nor
// another program's rename over the month replaces, and which goes with
// the month's release.
TEST_F(MonthStoreTest, OneCopyAtATimeHoldsAMonthWhateverReplacesItsFile)
{
    auto first = open();
    ASSERT_TRUE(first);
    EXPECT_EQ(mode_of(lock_name), 0600u);
    EXPECT_FALSE(open());
    EXPECT_EQ(error_.status, StoreStatus::in_use);
    EXPECT_EQ(describe(error_), month_name + ": in use by another copy of the diary");
    EXPECT_TRUE(open("nore12611.dat", november)) << "another month of the folder is free";

    ASSERT_EQ(first->save(image_of(1), false, &error_), StoreStatus::done);
    EXPECT_FALSE(open()) << "still held after the save";
    EXPECT_EQ(error_.status, StoreStatus::in_use);
    ASSERT_EQ(first->write_recovery(image_of(2), &error_), StoreStatus::done);
    write_bytes("new.dat", pattern(MONTH_FILE_SIZE, 7));
    fs::rename("new.dat", month_name);
    EXPECT_FALSE(open()) << "still held after another program's rename over the month";
    EXPECT_EQ(error_.status, StoreStatus::in_use);
    EXPECT_TRUE(exists(recovery_name)) << "the first copy's edits are the first copy's";

    first.reset();
    EXPECT_FALSE(exists(lock_name)) << "removed with the month's release";
    auto second = open();
    ASSERT_TRUE(second) << describe(error_);
    EXPECT_EQ(text_of(second->loaded()), pattern(MONTH_FILE_SIZE, 7));
    ASSERT_NE(second->recovered_edits(), nullptr);
}

// Where the folder takes no new file, no save can be made either; the month
// file itself carries the lock there.
TEST_F(MonthStoreTest, WithoutRoomForALockFileTheMonthFileIsLocked)
{
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    month_store_fault = [](StoreCall call, size_t*) {
        return call == StoreCall::create ? ENOSPC : 0;
    };
    auto first = open();
    ASSERT_TRUE(first) << describe(error_);
    EXPECT_FALSE(exists(lock_name));
    EXPECT_FALSE(open());
    EXPECT_EQ(error_.status, StoreStatus::in_use);
    EXPECT_EQ(first->save(image_of(2), false, &error_), StoreStatus::cannot_write);
    EXPECT_EQ(describe(error_), month_name + ": No space left on device");
    EXPECT_EQ(bytes_of(month_name), pattern(MONTH_FILE_SIZE, 1));
}

TEST_F(MonthStoreTest, FileChangedElsewhereIsOnlyOverwrittenWhenAskedTo)
{
    const std::string former = pattern(2000, 2), other = pattern(2000, 7);
    struct Change {
        const char* name;
        void (*make)(const std::string& other);
        bool present;
    } changes[] = {
        // Within one tick of the file system's clock: the time stays.
        {"rewritten in place, same length and time",
         [](const std::string& o) {
             struct stat before {};
             stat(month_name.c_str(), &before);
             std::fstream(month_name, std::ios::in | std::ios::out | std::ios::binary)
                 .write(o.data(), 100);
             timespec times[2] = {before.st_atim, before.st_mtim};
             utimensat(AT_FDCWD, month_name.c_str(), times, 0);
         },
         true},
        {"grown", [](const std::string& o) { write_bytes(month_name, o + "more"); }, true},
        {"replaced by a rename",
         [](const std::string& o) {
             write_bytes("new.dat", o);
             fs::rename("new.dat", month_name);
         },
         true},
        {"removed", [](const std::string&) { fs::remove(month_name); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        write_bytes(month_name, former);
        auto store = open();
        ASSERT_TRUE(store);
        c.make(other);
        const std::string changed = bytes_of(month_name);
        EXPECT_EQ(store->save(image_of(4), false, &error_), StoreStatus::changed);
        EXPECT_EQ(bytes_of(month_name), changed);
        EXPECT_EQ(exists(month_name), c.present);
        ASSERT_EQ(store->save(image_of(4), true, &error_), StoreStatus::done) << describe(error_);
        std::string saved = bytes_of(month_name);
        EXPECT_EQ(saved.substr(0, MONTH_FILE_SIZE), text_of(image_of(4)));
        if (c.present) {
            EXPECT_EQ(saved.substr(MONTH_FILE_SIZE), changed.substr(MONTH_FILE_SIZE));
        }
        EXPECT_EQ(store->save(image_of(5), false, &error_), StoreStatus::done)
            << "the overwritten file is the known one now";
        store.reset();
        fs::remove(month_name);
    }
}

TEST_F(MonthStoreTest, UnsavedEditsAreKeptPrivatelyAndOfferedAtTheNextOpen)
{
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->recovered_edits(), nullptr);
    ASSERT_EQ(store->write_recovery(image_of(2), &error_), StoreStatus::done) << describe(error_);
    EXPECT_EQ(mode_of(recovery_name), 0600u);
    EXPECT_EQ(store->recovery_path(), recovery_name);
    ASSERT_EQ(store->write_recovery(image_of(3), &error_), StoreStatus::done);
    store.reset();
    EXPECT_EQ(names_in(), (std::vector<std::string>{recovery_name, month_name}));

    store = open();
    ASSERT_TRUE(store);
    ASSERT_NE(store->recovered_edits(), nullptr);
    EXPECT_EQ(text_of(*store->recovered_edits()), text_of(image_of(3)));
    store->remove_recovery();
    EXPECT_EQ(store->recovered_edits(), nullptr);
    EXPECT_FALSE(exists(recovery_name));
    store.reset();

    // Kept, then saved, then cut short before the recovery file went: the
    // next open finds nothing to offer and removes it.
    store = open();
    ASSERT_EQ(store->write_recovery(image_of(6), &error_), StoreStatus::done);
    ASSERT_EQ(store->save(image_of(6), false, &error_), StoreStatus::done);
    store.reset();
    store = open();
    EXPECT_EQ(store->recovered_edits(), nullptr);
    EXPECT_FALSE(exists(recovery_name));
}

// The name the store moves a damaged recovery file to: its own time.
std::string damaged_name(const std::string& name, const std::string& stamp)
{
    return name + ".damaged-" + stamp;
}

// 2026-12-20 09:30:00 local time, as a file's modification time.
void set_time_of(const std::string& path)
{
    tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 20;
    local.tm_hour = 9;
    local.tm_min = 30;
    local.tm_isdst = -1;
    timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// One of the user's under the recovery file's name that is no recovery file
// of this month: moved aside under its time, with everything it held, and the
// edits are kept under the usual name from then on.
TEST_F(MonthStoreTest, RecoveryFileThatIsNotThisMonthsIsMovedAsideAndRecoveryGoesOn)
{
    {
        auto november_store = open("nore12611.dat", november);
        ASSERT_EQ(november_store->write_recovery(image_of(8), &error_), StoreStatus::done);
    }
    const std::string of_november = bytes_of(".nore12611.dat.unsaved");
    std::string flipped = of_november;
    flipped[100] ^= 1;
    write_bytes("victim", "a file of the user's");
    enum Kind { bytes, link, fifo, folder, huge };
    struct Case {
        const char* name;
        Kind kind;
        std::string bytes;
    } cases[] = {
        {"of another month", Kind::bytes, of_november},
        {"a flipped byte", Kind::bytes, flipped},
        {"cut short", Kind::bytes, of_november.substr(0, 100)},
        {"empty", Kind::bytes, ""},
        {"no recovery file at all", Kind::bytes, "notes of the user's"},
        {"a link", Kind::link, ""},
        {"a FIFO", Kind::fifo, ""},
        {"a folder", Kind::folder, ""},
        {"2 GB, sparse", Kind::huge, ""},
    };
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    const std::string aside = damaged_name(recovery_name, "20261220-093000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.kind) {
        case Kind::bytes: write_bytes(recovery_name, c.bytes); break;
        case Kind::link: fs::create_symlink("victim", recovery_name); break;
        case Kind::fifo: ASSERT_EQ(mkfifo(recovery_name.c_str(), 0600), 0); break;
        case Kind::folder:
            fs::create_directory(recovery_name);
            write_bytes(recovery_name + "/inside", "kept");
            break;
        case Kind::huge:
            fs::resize_file((write_bytes(recovery_name, ""), recovery_name), 1L << 31);
            break;
        }
        set_time_of(recovery_name);
        write_bytes(aside, "an earlier damaged one");
        auto store = open();
        ASSERT_TRUE(store) << describe(error_);
        EXPECT_EQ(store->recovered_edits(), nullptr);
        EXPECT_EQ(store->recovery_note(), RecoveryNote::moved_aside);
        EXPECT_EQ(store->recovery_report(),
                  recovery_name + ": not this month's unsaved edits; kept as " + aside + "-2");
        EXPECT_FALSE(exists(recovery_name));
        EXPECT_EQ(bytes_of(aside), "an earlier damaged one");
        switch (c.kind) {
        case Kind::bytes: EXPECT_EQ(bytes_of(aside + "-2"), c.bytes); break;
        case Kind::link: EXPECT_EQ(fs::read_symlink(aside + "-2"), "victim"); break;
        case Kind::fifo: EXPECT_TRUE(fs::is_fifo(aside + "-2")); break;
        case Kind::folder: EXPECT_EQ(bytes_of(aside + "-2/inside"), "kept"); break;
        case Kind::huge: EXPECT_EQ(fs::file_size(aside + "-2"), 1UL << 31); break;
        }
        EXPECT_EQ(bytes_of("victim"), "a file of the user's");

        ASSERT_EQ(store->write_recovery(image_of(2), &error_), StoreStatus::done)
            << describe(error_);
        store.reset();
        store = open();
        ASSERT_NE(store->recovered_edits(), nullptr);
        EXPECT_EQ(text_of(*store->recovered_edits()), text_of(image_of(2)));
        EXPECT_EQ(store->recovery_note(), RecoveryNote::none);
        store->remove_recovery();
        store.reset();
        fs::remove_all(aside + "-2");
        fs::remove(aside);
    }
}

// Runs body in a child process as uid (with its own group); true when it
// returned true. For files another user makes, in a folder both may write.
template <typename Body> bool as_user(uid_t uid, Body body)
{
    pid_t child = fork();
    if (child == 0) {
        umask(0);
        if (setgid(uid) != 0 || setuid(uid) != 0) _exit(100);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another user's file under the name is left as it is: the edits go under a
// name of the user's own, which the next open finds first. With that name
// taken too, nothing can be kept, and the store says so.
TEST_F(MonthStoreTest, AnotherUsersRecoveryFileIsLeftAloneAndTheEditsGoUnderTheUsersOwnName)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    chmod(".", 01777);
    auto plant = [](const std::string& name) {
        return as_user(plain_user, [&] {
            std::ofstream(name) << "theirs";
            return chmod(name.c_str(), 0644) == 0;
        });
    };
    ASSERT_TRUE(plant(recovery_name));
    auto store = open();
    ASSERT_TRUE(store) << describe(error_);
    EXPECT_EQ(store->recovery_note(), RecoveryNote::foreign);
    EXPECT_EQ(store->recovery_report(),
              recovery_name +
                  ": another user's file, left as it is; the unsaved edits are kept in " +
                  own_recovery_name);
    ASSERT_EQ(store->write_recovery(image_of(2), &error_), StoreStatus::done) << describe(error_);
    EXPECT_EQ(store->recovery_path(), own_recovery_name);
    EXPECT_EQ(mode_of(own_recovery_name), 0600u);
    store.reset();
    store = open();
    ASSERT_NE(store->recovered_edits(), nullptr) << "found under the user's own name";
    EXPECT_EQ(text_of(*store->recovered_edits()), text_of(image_of(2)));
    store->remove_recovery();
    EXPECT_FALSE(exists(own_recovery_name));
    EXPECT_EQ(bytes_of(recovery_name), "theirs");
    store.reset();

    ASSERT_TRUE(plant(own_recovery_name));
    store = open();
    ASSERT_TRUE(store) << describe(error_);
    EXPECT_EQ(store->recovery_note(), RecoveryNote::cannot_keep);
    EXPECT_EQ(store->write_recovery(image_of(2), &error_), StoreStatus::cannot_write);
    const char* where = nullptr;
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::lost);
    EXPECT_EQ(bytes_of(recovery_name), "theirs");
    EXPECT_EQ(bytes_of(own_recovery_name), "theirs");
}

// FNV-1a, as the first format's header holds it.
uint32_t fnv1a(const std::string& bytes)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    return hash;
}

// A recovery file as the first version wrote it: the header and the month,
// no base. Its edits are offered whole, as that version offered them.
TEST_F(MonthStoreTest, RecoveryFileOfTheFirstVersionIsOfferedWhole)
{
    const std::string image = text_of(image_of(3));
    std::string first(32, '\0');
    std::memcpy(first.data(), "diary98 unsaved\n", 16);
    const uint16_t year = 2026;
    const uint32_t length = MONTH_FILE_SIZE, checksum = fnv1a(image);
    std::memcpy(&first[16], &year, 2);
    first[18] = 12;
    std::memcpy(&first[20], &length, 4);
    std::memcpy(&first[24], &checksum, 4);
    write_bytes(recovery_name, first + image);
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_NE(store->recovered_edits(), nullptr);
    EXPECT_EQ(text_of(*store->recovered_edits()), image);
    EXPECT_EQ(store->days_changed_elsewhere(), 0u);
    EXPECT_EQ(store->recovery_note(), RecoveryNote::none);
}

// Day 1 edited in a run that was cut short, day 5 then changed by another
// program: the next open offers the month file with the run's day 1, and
// says day 5 changed.
TEST_F(MonthStoreTest, AfterAnOutsideChangeOnlyTheDaysTheRunEditedAreOffered)
{
    MonthImage base = image_of(1);
    write_bytes(month_name, text_of(base));
    MonthImage run = base;
    std::memcpy(run.data() + 4, "36.5", 5);
    {
        auto store = open();
        ASSERT_EQ(store->write_recovery(run, &error_), StoreStatus::done);
    }
    std::string changed = text_of(base);
    std::memcpy(&changed[4 * 56 + 13], "\x93\xfa", 3);  // day 5's diary: 日
    write_bytes(month_name, changed);
    auto store = open();
    ASSERT_NE(store->recovered_edits(), nullptr);
    std::string offered = text_of(*store->recovered_edits());
    EXPECT_EQ(offered.substr(0, 56), text_of(run).substr(0, 56)) << "the run's day 1";
    EXPECT_EQ(offered.substr(56), changed.substr(56)) << "the month file's other days";
    EXPECT_EQ(store->days_changed_elsewhere(), 1u << 4);
}

TEST_F(MonthStoreTest, OnlyThisMonthsOwnLeftoversAreRemoved)
{
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    write_bytes("victim", "kept");
    const std::vector<std::string> ours = {".nore12612.dat.tmp-Ab3dEf",
                                           ".nore12612.dat.tmp-000000"};
    const std::vector<std::string> not_ours = {
        ".nore12612.dat.tmp-Ab3dE",  ".nore12612.dat.tmp-Ab3dEfg", "nore12612.dat.tmp",
        ".nore12611.dat.tmp-Ab3dEf", ".nore12612.dat.tmp-Ab.dEf",
    };
    for (const std::string& name : ours) write_bytes(name, "torn");
    for (const std::string& name : not_ours) write_bytes(name, "someone's");
    // Another user's file of the pattern, and a link of it to a file elsewhere.
    write_bytes(".nore12612.dat.tmp-Zz9yXw", "theirs");
    ASSERT_EQ(chown(".nore12612.dat.tmp-Zz9yXw", other_user, other_user), 0);
    fs::create_symlink("victim", ".nore12612.dat.tmp-Xx9yYz");
    auto store = open();
    ASSERT_TRUE(store);
    for (const std::string& name : ours) EXPECT_FALSE(exists(name)) << name;
    for (const std::string& name : not_ours) EXPECT_TRUE(exists(name)) << name;
    EXPECT_EQ(bytes_of(".nore12612.dat.tmp-Zz9yXw"), "theirs");
    EXPECT_TRUE(fs::is_symlink(".nore12612.dat.tmp-Xx9yYz"));
    EXPECT_EQ(bytes_of("victim"), "kept");
}

int folder_listings = 0;
int count_listings(StoreCall call, size_t*)
{
    folder_listings += call == StoreCall::list;
    return 0;
}

TEST_F(MonthStoreTest, OneListingServesManyOpensEachRemovingItsOwnLeftovers)
{
    const std::string november_name = "nore12611.dat";
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    write_bytes(november_name, pattern(MONTH_FILE_SIZE, 2));
    write_bytes("victim", "kept");
    const std::vector<std::string> decembers = {".nore12612.dat.tmp-Ab3dEf",
                                                ".nore12612.dat.tmp-000000"};
    const std::string novembers = ".nore12611.dat.tmp-Ab3dEf";
    const std::vector<std::string> not_ours = {".nore12612.dat.tmp-Ab3dE", "nore12612.dat.tmp",
                                               ".nore12612.dat.tmp-Ab.dEf", ".tmp-Ab3dEf"};
    for (const std::string& name : decembers) write_bytes(name, "torn");
    write_bytes(novembers, "torn");
    for (const std::string& name : not_ours) write_bytes(name, "someone's");
    write_bytes(".nore12612.dat.tmp-Zz9yXw", "theirs");
    ASSERT_EQ(chown(".nore12612.dat.tmp-Zz9yXw", other_user, other_user), 0);
    fs::create_symlink("victim", ".nore12612.dat.tmp-Xx9yYz");

    FolderLeftovers leftovers;
    folder_listings = 0;
    month_store_fault = count_listings;
    auto store = MonthStore::open(month_name, december, &error_, &leftovers);
    ASSERT_TRUE(store) << describe(error_);
    for (const std::string& name : decembers) EXPECT_FALSE(exists(name)) << name;
    EXPECT_TRUE(exists(novembers)) << "November's wait for November's lock";
    for (const std::string& name : not_ours) EXPECT_TRUE(exists(name)) << name;
    EXPECT_EQ(bytes_of(".nore12612.dat.tmp-Zz9yXw"), "theirs");
    EXPECT_TRUE(fs::is_symlink(".nore12612.dat.tmp-Xx9yYz"));
    EXPECT_EQ(bytes_of("victim"), "kept");
    store.reset();

    // Made after the listing: left to the month's next open of its own.
    write_bytes(".nore12612.dat.tmp-Late00", "torn");
    for (Month m : {november, december}) {
        auto again = MonthStore::open(month_file_name(m), m, &error_, &leftovers);
        ASSERT_TRUE(again) << describe(error_);
    }
    EXPECT_FALSE(exists(novembers));
    EXPECT_TRUE(exists(".nore12612.dat.tmp-Late00"));
    EXPECT_EQ(folder_listings, 1) << "the folder read once for three opens";

    // A month in another folder, through a link, reads its own folder.
    fs::create_directory("elsewhere");
    write_bytes("elsewhere/nore12610.dat", pattern(MONTH_FILE_SIZE, 3));
    write_bytes("elsewhere/.nore12610.dat.tmp-Ab3dEf", "torn");
    fs::create_symlink("elsewhere/nore12610.dat", "nore12610.dat");
    auto linked = MonthStore::open("nore12610.dat", {2026, 10}, &error_, &leftovers);
    ASSERT_TRUE(linked) << describe(error_);
    EXPECT_FALSE(exists("elsewhere/.nore12610.dat.tmp-Ab3dEf"));
    EXPECT_EQ(folder_listings, 2);
    linked.reset();

    EXPECT_TRUE(open()) << describe(error_);
    EXPECT_FALSE(exists(".nore12612.dat.tmp-Late00")) << "an open of its own lists the folder";
}

TEST_F(MonthStoreTest, OnlyARegularFileIsAMonth)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory("folder");
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"fifo", "a FIFO, not a month file"},
        {"socket", "a socket, not a month file"},
        {"/dev/null", "a device, not a month file"},
        {"folder", "a folder, not a month file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::create_symlink(c.path, month_name);  // the user's own link: followed
        EXPECT_FALSE(open());
        EXPECT_EQ(error_.status, StoreStatus::cannot_open);
        EXPECT_EQ(error_.reason, c.reason);
        fs::remove(month_name);
    }
    close(listening);
    EXPECT_FALSE(open("folder/"));
    EXPECT_EQ(error_.status, StoreStatus::cannot_open);
}

// Runs open in a child process as uid (with its own group), for a user who
// is not root; the child's status is the StoreStatus it got.
StoreStatus open_as(uid_t uid, const std::string& path)
{
    pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0) _exit(100);
        StoreError error;
        auto store = MonthStore::open(path, december, &error);
        _exit(static_cast<int>(store ? StoreStatus::done : error.status));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<StoreStatus>(WIFEXITED(status) ? WEXITSTATUS(status) : 200);
}

// Another user plants a link of the month's name in a shared folder, to a
// file of the user's (existing, empty or yet to be made): the diary must not
// write, create or remove anything there. Run as root and as a plain user.
TEST_F(MonthStoreTest, LinksAreFollowedOnlyWhenTheUserOwnsThemAndWhatTheyName)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to own files for two users";
    chmod(".", 0755);
    fs::create_directory("shared");
    chmod("shared", 0777);
    for (uid_t user : {uid_t{0}, plain_user}) {
        SCOPED_TRACE(user == 0 ? "as root" : "as a plain user");
        uid_t attacker = user == 0 ? plain_user : other_user;
        fs::create_directory("victim");
        write_bytes("victim/draft", "draft of a letter");
        write_bytes("victim/draft.tmp", "kept");
        write_bytes("victim/empty", "");
        for (const char* path : {"victim", "victim/draft", "victim/draft.tmp", "victim/empty"})
            ASSERT_EQ(chown(path, user, user), 0);
        const std::string link = "shared/" + month_name;
        auto planted = [&](const std::string& target, uid_t owner) {
            fs::remove(link);
            fs::create_symlink(directory_ / target, link);
            ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
        };
        auto open_link = [&] {
            return user == 0 ? (open(link) ? StoreStatus::done : error_.status)
                             : open_as(user, link);
        };
        for (const char* target : {"victim/draft", "victim/empty", "victim/missing"}) {
            SCOPED_TRACE(target);
            planted(target, attacker);
            EXPECT_EQ(open_link(), StoreStatus::cannot_open);
        }
        // The user's own link to a file of another user is refused as well,
        // and a chain is as good as its worst link.
        write_bytes("victim/theirs", "theirs");
        ASSERT_EQ(chown("victim/theirs", attacker, attacker), 0);
        planted("victim/theirs", user);
        EXPECT_EQ(open_link(), StoreStatus::cannot_open);
        fs::create_symlink(directory_ / "victim/draft", "shared/relay");
        ASSERT_EQ(lchown("shared/relay", attacker, attacker), 0);
        planted("shared/relay", user);
        EXPECT_EQ(open_link(), StoreStatus::cannot_open);

        EXPECT_EQ(bytes_of("victim/draft"), "draft of a letter");
        EXPECT_EQ(bytes_of("victim/draft.tmp"), "kept");
        EXPECT_TRUE(exists("victim/empty"));
        EXPECT_EQ(fs::file_size("victim/empty"), 0u);
        EXPECT_FALSE(exists("victim/missing"));
        EXPECT_EQ(bytes_of("victim/theirs"), "theirs");
        EXPECT_EQ(names_in("victim"),
                  (std::vector<std::string>{"draft", "draft.tmp", "empty", "theirs"}));

        // The user's own link to the user's own file is followed.
        planted("victim/draft", user);
        EXPECT_EQ(open_link(), StoreStatus::done);
        fs::remove_all("victim");
        fs::remove("shared/relay");
        fs::remove(link);
    }
}

int fail_renames(StoreCall call, size_t*) { return call == StoreCall::rename ? EIO : 0; }

TEST_F(MonthStoreTest, SuddenEndWritesTheKeptEditsAgainWhenTheirKeepFailed)
{
    const char* where = nullptr;
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::nothing_unsaved);
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::nothing_unsaved);
    month_store_fault = fail_renames;
    EXPECT_EQ(store->write_recovery(image_of(4), &error_), StoreStatus::cannot_write);
    EXPECT_EQ(describe(error_), recovery_name + ": Input/output error");
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::lost);
    month_store_fault = nullptr;
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::kept);
    EXPECT_STREQ(where, recovery_name.c_str());
    store.reset();
    store = open();
    ASSERT_NE(store->recovered_edits(), nullptr);
    EXPECT_EQ(text_of(*store->recovered_edits()), text_of(image_of(4)));
    store->remove_recovery();
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::nothing_unsaved);
    EXPECT_EQ(names_in(), (std::vector<std::string>{lock_name, month_name}));
}

// What the caller holds at the sudden end, as its live function gives it.
MonthImage live_image;
void live_month(uint8_t* image) { std::memcpy(image, live_image.data(), MONTH_FILE_SIZE); }

// A sudden end keeps what the diary holds then (the text of a cell not yet
// accepted included), and says "kept" only for a file that is there and
// whole: one removed by someone else is written again, one that cannot be
// written again (its folder gone) is said to be lost.
TEST_F(MonthStoreTest, SuddenEndKeepsWhatTheDiaryHoldsAndSaysKeptOnlyWhenItIs)
{
    write_bytes(month_name, pattern(MONTH_FILE_SIZE, 1));
    auto store = open();
    ASSERT_TRUE(store);
    std::memcpy(live_image.data(), store->loaded().data(), MONTH_FILE_SIZE);
    live_image[54] ^= 1;  // a bar the graph corrected: no text changed
    store->write_recovery_at_sudden_end(live_month);
    const char* where = nullptr;
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::nothing_unsaved);
    EXPECT_FALSE(exists(recovery_name));

    std::memcpy(live_image.data() + 4, "36", 3);  // typed, not accepted
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::kept);
    EXPECT_STREQ(where, recovery_name.c_str());
    EXPECT_EQ(mode_of(recovery_name), 0600u);
    ino_t written = inode_of(recovery_name);
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::kept);
    EXPECT_EQ(inode_of(recovery_name), written) << "there and whole: not written again";
    fs::remove(recovery_name);
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::kept);
    EXPECT_TRUE(exists(recovery_name)) << "written again";
    store.reset();
    store = open();
    ASSERT_NE(store->recovered_edits(), nullptr);
    EXPECT_EQ(text_of(*store->recovered_edits()), text_of(live_image));

    store->write_recovery_at_sudden_end(live_month);
    fs::current_path(previous_);
    fs::remove_all(directory_);
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::lost) << "its folder is gone";
    store.reset();
    fs::create_directory(directory_);
}

}  // namespace
