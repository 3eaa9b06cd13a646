// A month file of arbitrary bytes (an old disk, another program, a cut
// download): the diary loads it, draws it, walks the cursor over every day
// and every column, and either quits without saving or edits day 1 and
// saves. Nothing may crash or read outside the records; quitting without
// saving must leave the file as it was (an empty file goes, as a month never
// written does); a save must write exactly the records in memory and keep
// every byte past them. Either way nothing else is left in the folder.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/diary.h"
#include "host/script/script.h"

namespace {

constexpr size_t longest_file = 4000;

// The month decides how many days are shown: one of each length.
struct MonthChoice {
    DosDate date;
    const char* file;
};
constexpr MonthChoice months[4] = {
    {{2026, 2, 10}, "nore12602.dat"},   // 28 days
    {{2028, 2, 10}, "nore12802.dat"},   // 29 days
    {{2026, 11, 10}, "nore12611.dat"},  // 30 days
    {{2026, 12, 10}, "nore12612.dat"},  // 31 days
};

void fail(const char* what)
{
    std::fprintf(stderr, "month file fuzz: %s\n", what);
    std::abort();
}

// One fresh directory for the whole run, emptied after every input and
// removed when the fuzzer exits. The diary opens its month in the current
// directory, so each input goes there and comes back: the fuzzer's own
// corpus and crash paths stay relative to where it was started.
char scratch_name[] = "/tmp/diary-fuzz-month-XXXXXX";

void remove_scratch() { std::filesystem::remove_all(scratch_name); }

struct ScratchDirectory {
    int home;
    ScratchDirectory() : home(open(".", O_RDONLY | O_DIRECTORY))
    {
        static bool made = mkdtemp(scratch_name) != nullptr && std::atexit(remove_scratch) == 0;
        if (home < 0 || !made || chdir(scratch_name) != 0) fail("no scratch directory");
    }
    ~ScratchDirectory()
    {
        if (fchdir(home) != 0) fail("cannot return from the scratch directory");
        close(home);
    }
};

// The names in the current directory.
std::vector<std::string> names_here()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    return names;
}

bool write_whole(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The file's length, or -1 when it is gone.
long read_whole(const char* path, std::string* bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    char chunk[4096];
    size_t n;
    bytes->clear();
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, n);
    std::fclose(f);
    return static_cast<long>(bytes->size());
}

// Down over every day (the last ones scroll in) and across the columns of
// the last one, then ESC and the menu's second choice; or first day 1's
// temperature edited (a digit typed over whatever it holds) and at the end
// the menu's first choice. Each scroll moves the graph pixel by pixel on the
// emulated plane, so the walk goes one way only.
Script walk_and_leave(bool save)
{
    Script s;
    if (save) s.wait_ms(10).stroke(SCAN_RETURN).wait_ms(400).type("1").stroke(SCAN_RETURN);
    for (int i = 0; i < 30; i++) s.stroke(SCAN_DOWN);
    for (int i = 0; i < 3; i++) s.stroke(SCAN_RIGHT);
    s.stroke(SCAN_LEFT);
    s.stroke(SCAN_ESC);
    if (!save) s.stroke(SCAN_RIGHT);
    s.stroke(SCAN_RETURN);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > longest_file) return -1;
    ScratchDirectory scratch;
    const MonthChoice& month = months[size % 4];
    const bool save = (size / 4) % 2 == 1;
    if (!write_whole(month.file, data, size)) fail("cannot write the month file");

    static const Script quit_script = walk_and_leave(false), save_script = walk_and_leave(true);
    reset_all_state();
    int status = run_scripted(save ? save_script : quit_script, [&] {
        machine.have_fixed_date = true;
        machine.fixed_date = month.date;
        return diary_main();
    });
    if (status != 0) fail("the diary did not end normally");

    std::string after;
    long length = read_whole(month.file, &after);
    if (save) {
        if (length != static_cast<long>(std::max<size_t>(size, MONTH_FILE_SIZE)))
            fail("the saved month has the wrong length");
        if (std::memcmp(after.data(), diary.month_records, MONTH_FILE_SIZE) != 0)
            fail("the saved month is not the records in memory");
        if (size > MONTH_FILE_SIZE &&
            std::memcmp(after.data() + MONTH_FILE_SIZE, data + MONTH_FILE_SIZE,
                        size - MONTH_FILE_SIZE) != 0)
            fail("the bytes past the records were not kept");
    } else if (size == 0) {
        if (length != -1) fail("an empty month file was not deleted");
    } else if (length != static_cast<long>(size) || std::memcmp(after.data(), data, size) != 0) {
        fail("quitting without saving changed the month file");
    }
    reset_all_state();
    std::vector<std::string> names = names_here();
    if (names.size() > (length >= 0 ? 1u : 0u)) fail("something else was left in the folder");
    std::remove(month.file);
    return 0;
}
