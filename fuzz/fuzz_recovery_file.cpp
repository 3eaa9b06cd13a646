// A recovery file of arbitrary bytes under a month's recovery name (a cut
// write, an old disk, another program, another version): the month store
// opens the month and either offers the file's edits, having read them as a
// recovery file of that month, or moves the file aside whole and goes on
// under the usual name. The month file never changes, nothing is lost, and
// an edit kept afterwards comes back at the next open. Edits read from a
// file of the current version write back as the same bytes.
//
// The first input byte steers: bit 0 puts the right checksum in the header
// (so that the other fields are explored, not only the checksum), bit 1
// makes the month file the file's own base (the month unchanged since).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "month/month_store.h"
#include "month/recovery_file.h"

namespace {

constexpr size_t longest_file = 2 * sizeof(RecoveryFile);
constexpr Month december{2026, 12};
constexpr char month_name[] = "nore12612.dat";
constexpr char recovery_name[] = ".nore12612.dat.unsaved";

void fail(const char* what)
{
    std::fprintf(stderr, "recovery file fuzz: %s\n", what);
    std::abort();
}

// One fresh folder for the whole run, emptied after every input and removed
// when the fuzzer exits; each input goes there and comes back. In memory
// (/dev/shm), where the store's flushes cost nothing, else in /tmp.
char scratch_name[] = "/dev/shm/diary-fuzz-recovery-XXXXXX";

void remove_scratch() { std::filesystem::remove_all(scratch_name); }

struct ScratchFolder {
    int home;
    ScratchFolder() : home(open(".", O_RDONLY | O_DIRECTORY))
    {
        static bool made =
            (mkdtemp(scratch_name) != nullptr ||
             mkdtemp(std::strcpy(scratch_name, "/tmp/diary-fuzz-recovery-XXXXXX"))) &&
            std::atexit(remove_scratch) == 0;
        if (home < 0 || !made || chdir(scratch_name) != 0) fail("no scratch folder");
    }
    ~ScratchFolder()
    {
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove_all(entry.path());
        if (fchdir(home) != 0) fail("cannot return from the scratch folder");
        close(home);
    }
};

void write_whole(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        fail("cannot write a file");
}

std::string read_whole(const std::string& path)
{
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "(missing)";
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    std::fclose(f);
    return bytes;
}

std::vector<std::string> names_here()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    return names;
}

void put_right_checksum(std::vector<uint8_t>* file)
{
    if (file->size() < 32) return;
    uint32_t hash = 2166136261u;
    for (size_t i = 32; i < file->size(); i++) hash = (hash ^ (*file)[i]) * 16777619u;
    std::memcpy(file->data() + 24, &hash, 4);
}

// A file of the current version, read, is written back the same.
void expect_written_back_the_same(const std::vector<uint8_t>& file, const RecoveredEdits& edits)
{
    if (file.size() != sizeof(RecoveryFile)) return;
    RecoveryFile header;
    std::memcpy(&header, file.data(), sizeof header);
    static RecoveryFile again;
    fill_recovery_file(&again, december,
                       RecoveryBase{edits.base, header.base_length, header.base_modified_ns},
                       edits.image);
    if (std::memcmp(&again, file.data(), sizeof again) != 0)
        fail("a file read does not write back as the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > longest_file + 1) return -1;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) put_right_checksum(&file);
    static RecoveredEdits edits;
    bool readable = read_recovery_file(file.data(), file.size(), december, &edits);
    if (readable) expect_written_back_the_same(file, edits);

    ScratchFolder scratch;
    uint8_t month[MONTH_FILE_SIZE];
    for (size_t i = 0; i < sizeof month; i++) month[i] = static_cast<uint8_t>(i * 7 + 1);
    if ((data[0] & 2) && readable && edits.has_base) std::memcpy(month, edits.base, sizeof month);
    write_whole(month_name, month, sizeof month);
    write_whole(recovery_name, file.data(), file.size());
    const std::string recovery(file.begin(), file.end());

    StoreError error;
    auto store = MonthStore::open(month_name, december, &error);
    if (!store) fail(describe(error).c_str());
    if (std::memcmp(store->loaded().data(), month, sizeof month) != 0) fail("the month misread");
    if (readable) {
        if (store->recovery_note() != RecoveryNote::none) fail("a recovery file not taken");
        // Edits the month file holds already are no edits: their file goes.
        bool offered = store->recovered_edits() != nullptr;
        if (offered != std::filesystem::exists(recovery_name))
            fail("edits offered without their file, or a file of no edits kept");
    } else {
        if (store->recovery_note() != RecoveryNote::moved_aside) fail("no note of a damaged file");
        if (store->recovered_edits()) fail("edits offered from a damaged file");
        std::vector<std::string> names = names_here();
        std::string aside;
        for (const std::string& name : names)
            if (name.rfind(std::string(recovery_name) + ".damaged-", 0) == 0) aside = name;
        if (aside.empty() || read_whole(aside) != recovery) fail("the damaged file not kept whole");
        if (std::filesystem::exists(recovery_name)) fail("the usual name not freed");
    }

    // Recovery goes on: an edit kept now is offered at the next open.
    MonthImage kept;
    for (size_t i = 0; i < kept.size(); i++) kept[i] = static_cast<uint8_t>(i * 13 + 5);
    if (store->write_recovery(kept, &error) != StoreStatus::done) fail(describe(error).c_str());
    store.reset();
    store = MonthStore::open(month_name, december, &error);
    if (!store || !store->recovered_edits() || *store->recovered_edits() != kept)
        fail("the kept edit was lost");
    store->remove_recovery();
    store->close();
    if (read_whole(month_name) != std::string(reinterpret_cast<char*>(month), sizeof month))
        fail("the month file changed");
    return 0;
}
