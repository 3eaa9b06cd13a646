// The recovery file of a month's unsaved edits, ".<month file>.unsaved"
// beside the month: the month as a run of the diary had it, and the month
// file that run had loaded (or last saved), its base. The next start offers
// the edits; when the month file has changed since the base, only the days
// the run edited are taken from it, and the days changed elsewhere are named.
//
//   offset  size
//        0    16  "diary98 unsaved\n"
//       16     2  the full year             18  1  the month, 1..12
//       19     1  the format's version: 2   20  4  1736, a month's length
//       24     4  FNV-1a of every byte from offset 32 on
//       28     4  zero
//       32     8  the base's length         40  8  its modification time, ns
//       48  1736  the base's first 1736 bytes (zero past a shorter file's end)
//     1784  1736  the month as the run had it
//     3520        the end
//
// The first version (0 at offset 19) held only the header and the month, 1768
// bytes; its edits are offered whole, as that version offered them.
// Integers are little-endian. Nothing here touches a file or allocates, so a
// signal handler may fill and seal one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "month/month_format.h"

struct RecoveryFile {
    char magic[16];
    uint16_t year;
    uint8_t month;
    uint8_t version;
    uint32_t length;
    uint32_t checksum;
    uint32_t zero;
    int64_t base_length;
    int64_t base_modified_ns;
    uint8_t base[MONTH_FILE_SIZE];
    uint8_t image[MONTH_FILE_SIZE];
};
static_assert(sizeof(RecoveryFile) == 3520);
constexpr size_t FIRST_RECOVERY_FILE_SIZE = 32 + MONTH_FILE_SIZE;

// The month file a run's edits are based on.
struct RecoveryBase {
    const uint8_t* bytes;  // its first MONTH_FILE_SIZE bytes
    int64_t length;
    int64_t modified_ns;
};

void fill_recovery_file(RecoveryFile* file, Month month, const RecoveryBase& base,
                        const uint8_t* image);
// After the image or the base changed in place: the checksum again.
void seal_recovery_file(RecoveryFile* file);

// What a recovery file holds for a month.
struct RecoveredEdits {
    uint8_t image[MONTH_FILE_SIZE];
    bool has_base;  // false for the first version
    uint8_t base[MONTH_FILE_SIZE];
};
// True when bytes are a whole recovery file of month, in either version.
bool read_recovery_file(const uint8_t* bytes, size_t length, Month month, RecoveredEdits* edits);

// The month to offer from edits when the month file now holds `now` (a new,
// empty month when now_is_new): the run's month whole while the month file
// is as the run found it, otherwise `now` with the days the run edited taken
// from the run. *changed_elsewhere gets a bit for each day (bit 0 day 1)
// whose texts the month file changed since the base.
void month_to_offer(const RecoveredEdits& edits, const uint8_t* now, bool now_is_new, Month month,
                    uint8_t* offer, uint32_t* changed_elsewhere);
