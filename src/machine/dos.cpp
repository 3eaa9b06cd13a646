// The DOS services the diary uses: the date, standard output, the exit and
// memory in paragraphs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "machine/host.h"
#include "machine/machine.h"
#include "machine/machine_parts.h"
#include "sjis/shift_jis.h"

// A block's head stands just before the memory handed out, as DOS's memory
// control block does, and links it into the machine's chain of blocks.
struct DosBlock {
    unsigned paragraphs;
    unsigned magic;
    DosBlock* previous;
    DosBlock* next;
};

namespace {

constexpr unsigned block_magic = 0x4D435A42;  // a memory control block's mark

void unlink_block(DosBlock* head)
{
    if (head->previous)
        head->previous->next = head->next;
    else
        machine.dos_blocks = head->next;
    if (head->next) head->next->previous = head->previous;
}

}  // namespace

void free_every_dos_block()
{
    while (DosBlock* head = machine.dos_blocks) dos_free_paragraphs(head + 1);
}

DosDate dos_get_date()
{
    if (machine.have_fixed_date) return machine.fixed_date;
    HostDate today = host_today();
    return DosDate{today.year, today.month, today.day};
}

void dos_write_stdout(const char* sjis)
{
    size_t length = std::strlen(sjis);
    machine.stdout_log.insert(machine.stdout_log.end(), sjis, sjis + length);
    std::fputs(decode_sjis_marking(std::string_view(sjis, length)).c_str(), stdout);
    std::fflush(stdout);
}

void dos_exit(int status)
{
    wait_out_tone_ending_pass();
    std::fflush(stdout);
    host_exit(status);
}

void* dos_alloc_paragraphs(unsigned paragraphs)
{
    if (paragraphs == 0 || paragraphs > static_cast<unsigned long>(machine.dos_paragraphs_free))
        return nullptr;
    auto* head = static_cast<DosBlock*>(std::calloc(1, sizeof(DosBlock) + paragraphs * 16u));
    if (!head) return nullptr;
    head->paragraphs = paragraphs;
    head->magic = block_magic;
    head->next = machine.dos_blocks;
    if (head->next) head->next->previous = head;
    machine.dos_blocks = head;
    machine.dos_paragraphs_free -= paragraphs;
    return head + 1;
}

int dos_free_paragraphs(void* block)
{
    if (!block) return -1;
    DosBlock* head = static_cast<DosBlock*>(block) - 1;
    if (head->magic != block_magic) return -1;
    head->magic = 0;
    unlink_block(head);
    machine.dos_paragraphs_free += head->paragraphs;
    std::free(head);
    return 0;
}
