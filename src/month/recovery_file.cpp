/*
 * Packs a month's unsaved edits and the month file they started from into one fixed block, and
 * turns such a block back into edits. Filling ends with sealing, which sums every byte after the
 * header, so a later change in place needs a new seal before the block can be read back. Reading
 * checks size, version, month and sum before it copies anything out. Merging then compares base,
 * present file and run day by day.
 */
#include "month/recovery_file.h"

#include <cstring>

namespace {

constexpr char recovery_magic[16] = {'d', 'i', 'a', 'r', 'y', '9', '8', ' ',
                                     'u', 'n', 's', 'a', 'v', 'e', 'd', '\n'};
constexpr uint8_t first_version = 0;
constexpr uint8_t current_version = 2;
// The checksum field lies inside these bytes, so it is not part of its own sum; is_header_of
// compares the other fields directly.
constexpr size_t header_size = 32;
static_assert(offsetof(RecoveryFile, base_length) == header_size);

uint32_t checksum_of(const uint8_t* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The header both versions share, with what follows it checked.
bool is_header_of(const RecoveryFile& header, const uint8_t* bytes, size_t length, Month month)
{
    // length must be at least header_size, or the subtraction below wraps; read_recovery_file lets
    // only two larger sizes through.
    return std::memcmp(header.magic, recovery_magic, sizeof recovery_magic) == 0 &&
           header.year == month.year && header.month == month.month &&
           header.length == MONTH_FILE_SIZE && header.zero == 0 &&
           header.checksum == checksum_of(bytes + header_size, length - header_size);
}

// Day i's record of a month image, which need not be aligned as records are.
DayRecord record_of(const uint8_t* image, int i)
{
    DayRecord record;
    std::memcpy(&record, image + i * sizeof record, sizeof record);
    return record;
}

}  // namespace

void fill_recovery_file(RecoveryFile* file, Month month, const RecoveryBase& base,
                        const uint8_t* image)
{
    std::memset(file, 0, sizeof *file);
    std::memcpy(file->magic, recovery_magic, sizeof recovery_magic);
    file->year = static_cast<uint16_t>(month.year);
    file->month = static_cast<uint8_t>(month.month);
    file->version = current_version;
    file->length = MONTH_FILE_SIZE;
    file->base_length = base.length;
    file->base_modified_ns = base.modified_ns;
    std::memcpy(file->base, base.bytes, MONTH_FILE_SIZE);
    std::memcpy(file->image, image, MONTH_FILE_SIZE);
    // Last, since the sum covers the base and the image copied above.
    seal_recovery_file(file);
}

void seal_recovery_file(RecoveryFile* file)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(file);
    file->checksum = checksum_of(bytes + header_size, sizeof *file - header_size);
}

bool read_recovery_file(const uint8_t* bytes, size_t length, Month month, RecoveredEdits* edits)
{
    if (length != sizeof(RecoveryFile) && length != FIRST_RECOVERY_FILE_SIZE) return false;
    RecoveryFile header;
    // Only the header is filled in; the rest of this struct stays uninitialised and must be read
    // from bytes instead.
    std::memcpy(&header, bytes, header_size);
    // The size decides which version is expected: 3520 bytes must say 2 and 1768 must say 0, or
    // the file is refused with edits untouched.
    uint8_t version = length == sizeof(RecoveryFile) ? current_version : first_version;
    if (header.version != version || !is_header_of(header, bytes, length, month)) return false;
    edits->has_base = version == current_version;
    if (edits->has_base) {
        std::memcpy(edits->base, bytes + offsetof(RecoveryFile, base), MONTH_FILE_SIZE);
        std::memcpy(edits->image, bytes + offsetof(RecoveryFile, image), MONTH_FILE_SIZE);
    } else {
        std::memset(edits->base, 0, MONTH_FILE_SIZE);
        std::memcpy(edits->image, bytes + header_size, MONTH_FILE_SIZE);
    }
    return true;
}

void month_to_offer(const RecoveredEdits& edits, const uint8_t* now, bool now_is_new, Month month,
                    uint8_t* offer, uint32_t* changed_elsewhere)
{
    *changed_elsewhere = 0;
    std::memcpy(offer, edits.image, MONTH_FILE_SIZE);
    if (!edits.has_base) return;
    int days = days_in_month_of(month.year, month.month);
    for (int i = 0; i < days; i++)
        if (!same_day_texts(record_of(edits.base, i), record_of(now, i)))
            *changed_elsewhere |= 1u << i;
    if (*changed_elsewhere == 0) return;

    // Changed elsewhere: the month file as it is now, and of the run only
    // what it typed.
    DayRecord offered[MONTH_RECORDS];
    std::memcpy(offered, now, MONTH_FILE_SIZE);
    if (now_is_new) stamp_dates(offered, month);
    for (int i = 0; i < MONTH_RECORDS; i++) {
        DayRecord run = record_of(edits.image, i);
        // The run wins a day changed on both sides, though its bit stays set: with day 5 at 36.5
        // in the base, 36.6 now and 36.7 in the run, 36.7 is offered and bit 4 reported.
        if (!same_day_texts(record_of(edits.base, i), run)) offered[i] = run;
    }
    std::memcpy(offer, offered, MONTH_FILE_SIZE);
}
