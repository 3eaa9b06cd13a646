// A save cut short at any moment leaves the old month or the new one, byte
// for byte, and nothing the next start could mistake for a month. The cuts
// are real: a child process runs the diary and is killed with SIGKILL before
// each of its file operations in turn, and at spread-out moments of a loop of
// saves; faults are injected at every file operation too.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include "reliability_fixture.h"

namespace {

using InterruptedSaveTest = DiaryTest;

int operations_seen;
int operation_to_cut;  // 0: none

int count_operations(StoreCall, size_t*)
{
    ++operations_seen;
    return 0;
}

int kill_at_operation(StoreCall, size_t*)
{
    if (++operations_seen == operation_to_cut) raise(SIGKILL);
    return 0;
}

// Runs body in a child process; its exit status, or -signal when it was killed.
template <typename Body> int in_child(Body body)
{
    reset_all_state();  // the child must not inherit the last run's hold on the month
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The unsaved edits the next start would offer, as a month image ("" for none).
std::string unsaved_offered()
{
    reset_all_state();
    StoreError error;
    auto store = MonthStore::open(december_file, {2026, 12}, &error);
    if (!store || !store->recovered_edits()) return "";
    return std::string(reinterpret_cast<const char*>(store->recovered_edits()->data()),
                       MONTH_FILE_SIZE);
}

// The month the next start finds: loads it, quits without saving, and says
// what the directory holds then.
std::vector<std::string> names_after_next_start()
{
    EXPECT_EQ(run_on(look_and_quit()), 0);
    return directory_names();
}

struct Month {
    std::string old_bytes, new_bytes;
    int operations;       // file operations of a whole run that edits and saves
    int before_the_save;  // of those, the ones before ESC opened the menu
};

// What an uninterrupted run makes of old_bytes.
Month reference_run(const std::string& old_bytes)
{
    write_file(december_file, old_bytes);
    operations_seen = 0;
    int before_the_save = 0;
    Script s;
    edit_day_one(s).check([&] { before_the_save = operations_seen; });
    s.stroke(SCAN_ESC).stroke(SCAN_RETURN);
    EXPECT_EQ(run_on(s, december_2026, [] { month_store_fault = count_operations; }), 0);
    Month m{old_bytes, file_bytes(december_file), operations_seen, before_the_save};
    EXPECT_FALSE(m.new_bytes == m.old_bytes);
    EXPECT_EQ(m.new_bytes.size(), old_bytes.size());
    return m;
}

TEST_F(InterruptedSaveTest, KilledBeforeAnyFileOperationLeavesTheOldOrTheNewMonth)
{
    // A month of exactly 31 records, and a longer one whose tail is copied.
    for (size_t length : {size_t{MONTH_FILE_SIZE}, size_t{2000}}) {
        SCOPED_TRACE(length);
        Month month = reference_run(pattern(length, 3));
        ASSERT_GT(month.operations, 10);
        int torn = 0, old_kept = 0, new_kept = 0, recovered = 0;
        for (int cut = 1; cut <= month.operations + 1; cut++) {
            SCOPED_TRACE(cut);
            write_file(december_file, month.old_bytes);
            int status = in_child([cut] {
                operation_to_cut = cut;
                operations_seen = 0;
                return run_on(edit_and_save(), december_2026,
                              [] { month_store_fault = kill_at_operation; });
            });
            EXPECT_EQ(status, cut <= month.operations ? -SIGKILL : 0);
            std::string after = file_bytes(december_file);
            if (after == month.old_bytes)
                old_kept++;
            else if (after == month.new_bytes)
                new_kept++;
            else
                torn++;
            // Once the edit was accepted, it is in the month or offered again.
            if (cut > month.before_the_save && after != month.new_bytes) {
                EXPECT_EQ(unsaved_offered(), month.new_bytes.substr(0, MONTH_FILE_SIZE));
                recovered++;
            }
            EXPECT_EQ(names_after_next_start(), std::vector<std::string>{december_file});
            std::string seen = file_bytes(december_file);
            EXPECT_TRUE(seen == month.old_bytes || seen == month.new_bytes);
        }
        EXPECT_EQ(torn, 0);
        EXPECT_GT(old_kept, 0);
        EXPECT_GT(new_kept, 0) << "some cut came after the rename";
        EXPECT_GT(recovered, 0) << "some cut came between the edit and the save's rename";
        std::printf("[ figures  ] %zu-byte month: %d kills at file operations, %d old, %d new, "
                    "%d torn; %d of the old ones offer the accepted edit again\n",
                    length, month.operations + 1, old_kept, new_kept, torn, recovered);
    }
}

// Two images the loop of saves alternates between.
void set_temperature(const char* text) { set_text(diary.month_records[0].temperature_text, text); }

TEST_F(InterruptedSaveTest, KilledAtSpreadOutMomentsOfRepeatedSavesNeverTearsTheMonth)
{
    const std::string old_bytes = pattern(2000, 5);
    // The images the child saves in turn: the old month with day 1 changed.
    std::string first = old_bytes, second = old_bytes;
    std::memcpy(&first[4], "36.1", 5);
    std::memcpy(&second[4], "36.9", 5);
    constexpr int kills = 120;
    int torn = 0, cut_in_flight = 0;
    for (int i = 0; i < kills; i++) {
        SCOPED_TRACE(i);
        write_file(december_file, old_bytes);
        reset_all_state();
        pid_t child = fork();
        if (child == 0) {
            reset_all_state();
            diary.today = {2026, 20, 12};
            open_month_file();
            for (int n = 0;; n++) {
                set_temperature(n % 2 ? "36.9" : "36.1");
                if (save_month_file() != 0) _exit(2);
            }
        }
        // From the child's first moments to well into its loop of saves.
        timespec pause{0, 20'000L + 40'000L * i};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop stopped by itself";
        std::string after = file_bytes(december_file);
        if (after != old_bytes && after != first && after != second) torn++;
        // A kill leaves the month's lock file, unlocked, for the next start to take.
        std::vector<std::string> names = directory_names();
        std::erase(names, december_lock);
        if (names.size() > 1) cut_in_flight++;
        EXPECT_EQ(names_after_next_start(), std::vector<std::string>{december_file});
    }
    EXPECT_EQ(torn, 0);
    std::printf("[ figures  ] timed kills of a save loop: %d, %d with a temporary file left, "
                "%d torn\n",
                kills, cut_in_flight, torn);
}

// An error or a short write at one file operation of the save and the
// shutdown, each in turn: the month is never torn, a failed save is
// reported with the menu back, and the second try saves the new month.
int failing_operation;
bool shorten_instead;

int fail_one_operation(StoreCall service, size_t* length)
{
    if (++operations_seen != failing_operation) return 0;
    if (!shorten_instead) return EIO;
    if (service == StoreCall::write && *length > 1) *length /= 2;
    return 0;
}

TEST_F(InterruptedSaveTest, AFaultAtAnyFileOperationOfTheSaveNeverTearsTheMonth)
{
    Month month = reference_run(pattern(2000, 7));
    ASSERT_GT(month.before_the_save, 0);
    int cases = 0, reported = 0;
    for (bool shorten : {false, true}) {
        for (int n = month.before_the_save + 1; n <= month.operations; n++) {
            SCOPED_TRACE(testing::Message() << "operation " << n << (shorten ? " short" : ""));
            write_file(december_file, month.old_bytes);
            failing_operation = n;
            shorten_instead = shorten;
            Script s = edit_and_save();
            bool failed_save_seen = false;
            s.wait_ms(10).check([&] {
                // The menu is back only after a failed save.
                failed_save_seen = stdout_text() == write_report;
                if (failed_save_seen) {
                    std::string now = file_bytes(december_file);
                    EXPECT_TRUE(now == month.old_bytes || now == month.new_bytes)
                        << "torn before the second try";
                    // The edit is still unsaved, so its recovery file stays.
                    EXPECT_EQ(directory_names(), (std::vector<std::string>{
                                                     december_lock, recovery_file, december_file}));
                }
            });
            s.stroke(SCAN_RETURN);
            operations_seen = 0;
            EXPECT_EQ(run_on(s, december_2026, [] { month_store_fault = fail_one_operation; }), 0);
            EXPECT_TRUE(file_bytes(december_file) == month.new_bytes) << "not saved in the end";
            // A recovery file a fault kept from going holds what was saved:
            // the next start has nothing to offer and removes it.
            EXPECT_EQ(unsaved_offered(), "");
            EXPECT_EQ(names_after_next_start(), std::vector<std::string>{december_file});
            reported += failed_save_seen;
            cases++;
        }
    }
    EXPECT_GT(reported, 5) << "faults inside the save must be reported";
    std::printf("[ figures  ] faults at single file operations of the save: %d, %d reported as "
                "a failed save\n",
                cases, reported);
}

}  // namespace
