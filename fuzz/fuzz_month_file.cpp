// A month file of arbitrary bytes (an old disk, another program, a cut
// download): the diary loads it, draws it, walks the cursor over every day
// and every column, and quits without saving. Nothing may crash or read
// outside the records, and quitting without saving must leave the file as it
// was (an empty file goes, as a month never written does).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// One fresh directory for the whole run, emptied after every input. The
// diary opens its month in the current directory, so each input goes there
// and comes back: the fuzzer's own corpus and crash paths stay relative to
// where it was started.
struct ScratchDirectory {
    int home;
    ScratchDirectory() : home(open(".", O_RDONLY | O_DIRECTORY))
    {
        static char name[] = "/tmp/diary-fuzz-month-XXXXXX";
        static bool made = mkdtemp(name) != nullptr;
        if (home < 0 || !made || chdir(name) != 0) fail("no scratch directory");
    }
    ~ScratchDirectory()
    {
        if (fchdir(home) != 0) fail("cannot return from the scratch directory");
        close(home);
    }
};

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
// the last one, then ESC and the menu's second choice. Each scroll moves the
// graph pixel by pixel on the emulated plane, so the walk goes one way only.
Script walk_and_quit()
{
    Script s;
    for (int i = 0; i < 30; i++) s.stroke(SCAN_DOWN);
    for (int i = 0; i < 3; i++) s.stroke(SCAN_RIGHT);
    s.stroke(SCAN_LEFT);
    s.stroke(SCAN_ESC).stroke(SCAN_RIGHT).stroke(SCAN_RETURN);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > longest_file) return -1;
    ScratchDirectory scratch;
    const MonthChoice& month = months[size % 4];
    if (!write_whole(month.file, data, size)) fail("cannot write the month file");

    static const Script script = walk_and_quit();
    reset_all_state();
    int status = run_scripted(script, [&] {
        machine.have_fixed_date = true;
        machine.fixed_date = month.date;
        return diary_main();
    });
    reset_all_state();
    if (status != 0) fail("the diary did not end normally");

    std::string after;
    long length = read_whole(month.file, &after);
    if (size == 0) {
        if (length != -1) fail("an empty month file was not deleted");
    } else if (length != static_cast<long>(size) || std::memcmp(after.data(), data, size) != 0) {
        fail("quitting without saving changed the month file");
    }
    std::remove(month.file);
    std::string leftover(month.file);
    leftover += ".tmp";
    if (access(leftover.c_str(), F_OK) == 0) fail("a temporary file was left behind");
    return 0;
}
