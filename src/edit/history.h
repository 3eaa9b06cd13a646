// Per-column input histories: accepted texts and those ESC or TAB emptied,
// newest first, no duplicates.
#pragma once

#include <cstdint>

struct HistoryNode {
    HistoryNode* newer;
    HistoryNode* older;
    char* text;  // the entry's own copy
};

struct InputHistory {
    uint16_t capacity;
    uint16_t count;
    HistoryNode* newest;
    HistoryNode* oldest;
    bool operator==(const InputHistory&) const = default;
};

void history_add(InputHistory* history, const char* text);
// Releases every entry (for a fresh start of the program's state).
void history_clear(InputHistory* history);

// DOS memory outside the heap, in whole paragraphs.
void* os_alloc(uint16_t size);
int16_t os_release(void* block);
