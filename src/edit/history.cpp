// Per-column input histories: a doubly linked list of accepted texts, newest
// first, no two equal, at most `capacity`. Nodes come from DOS memory outside
// the heap, their texts from the heap. The line editor walks the list
// (typed_input.cpp).
#include "edit/history.h"

#include <cstdlib>
#include <cstring>

#include "machine/jis.h"
#include "machine/machine.h"

namespace {

// Where a text's next character starts, or null at its end; a lead byte
// standing alone at the very end counts as the end.
const uint8_t* next_character(const uint8_t* p)
{
    if (p[0] == 0) return nullptr;
    if (is_sjis_lead(p[0])) return p[1] == 0 ? nullptr : p + 2;
    return p + 1;
}

bool same_text(const char* a, const char* b)
{
    auto* p = reinterpret_cast<const uint8_t*>(a);
    auto* q = reinterpret_cast<const uint8_t*>(b);
    for (;;) {
        const uint8_t* p_next = next_character(p);
        const uint8_t* q_next = next_character(q);
        if (!p_next || !q_next) return !p_next && !q_next;
        if (p_next - p != q_next - q || std::memcmp(p, q, static_cast<size_t>(p_next - p)) != 0)
            return false;
        p = p_next;
        q = q_next;
    }
}

void move_to_front(InputHistory* history, HistoryNode* node)
{
    if (node == history->oldest) {
        history->oldest = node->newer;
    } else {
        node->older->newer = node->newer;
    }
    node->newer->older = node->older;
    node->newer = nullptr;
    node->older = history->newest;
    history->newest->newer = node;
    history->newest = node;
}

void release_entry(HistoryNode* node)
{
    std::free(node->text);
    os_release(node);
}

void drop_oldest(InputHistory* history)
{
    HistoryNode* node = history->oldest;
    history->oldest = node->newer;
    history->oldest->older = nullptr;
    history->count--;
    release_entry(node);
}

}  // namespace

void history_add(InputHistory* history, const char* text)
{
    for (HistoryNode* node = history->newest; node; node = node->older) {
        if (!same_text(node->text, text)) continue;
        if (node != history->newest) move_to_front(history, node);
        return;
    }
    auto* node = static_cast<HistoryNode*>(os_alloc(sizeof(HistoryNode)));
    if (!node) return;
    node->text = strdup(text);
    if (!node->text) {
        os_release(node);
        return;
    }
    node->newer = nullptr;
    node->older = history->newest;
    if (history->newest) {
        history->newest->newer = node;
    } else {
        history->oldest = node;
    }
    history->newest = node;
    history->count++;
    if (history->count > history->capacity) drop_oldest(history);
}

void history_clear(InputHistory* history)
{
    HistoryNode* node = history->newest;
    while (node) {
        HistoryNode* older = node->older;
        release_entry(node);
        node = older;
    }
    history->count = 0;
    history->newest = nullptr;
    history->oldest = nullptr;
}

void* os_alloc(uint16_t size)
{
    if (size == 0) return nullptr;
    return dos_alloc_paragraphs((size + 15u) / 16u);
}

int16_t os_release(void* block)
{
    if (!block) return -1;
    return dos_free_paragraphs(block) == 0 ? 0 : -1;
}
