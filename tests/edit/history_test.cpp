// Input histories: the list kept by history_add, the DOS blocks of its nodes,
// and the walk with up and down in the diary's text mode.
#include <vector>

#include "edit_fixture.h"

namespace {

using HistoryTest = EditorTest;

// The texts newest first, checked against the links the other way round.
std::vector<std::string> entries(const InputHistory& h)
{
    std::vector<std::string> forward, backward;
    for (const HistoryNode* n = h.newest; n; n = n->older) forward.push_back(n->text);
    for (const HistoryNode* n = h.oldest; n; n = n->newer)
        backward.insert(backward.begin(), n->text);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.size(), h.count);
    EXPECT_TRUE(!h.newest || !h.newest->newer);
    EXPECT_TRUE(!h.oldest || !h.oldest->older);
    return forward;
}

using Texts = std::vector<std::string>;

std::string numbered(int i)
{
    std::string text = "t";
    text += std::to_string(i);
    return text;
}

TEST_F(HistoryTest, KeepsDistinctTextsNewestFirst)
{
    history_add(&history, "a");
    history_add(&history, "b");
    history_add(&history, "b");
    EXPECT_EQ(entries(history), (Texts{"b", "a"}));

    history_add(&history, "c");
    history_add(&history, "a");  // the oldest back to the front
    EXPECT_EQ(entries(history), (Texts{"a", "c", "b"}));
    history_add(&history, "c");  // one from the middle
    EXPECT_EQ(entries(history), (Texts{"c", "a", "b"}));

    // A first byte left alone at the very end counts as the end of the text.
    history_add(&history, "b\x88");
    EXPECT_EQ(entries(history), (Texts{"b", "c", "a"}));
}

TEST_F(HistoryTest, TheEleventhTextDropsTheOldestAndItsBlocks)
{
    long free_at_start = machine.dos_paragraphs_free;
    for (int i = 0; i < 10; i++) history_add(&history, numbered(i).c_str());
    long per_node = (free_at_start - machine.dos_paragraphs_free) / 10;
    EXPECT_EQ(per_node, static_cast<long>((sizeof(HistoryNode) + 15) / 16));

    history_add(&history, numbered(10).c_str());
    Texts expected;
    for (int i = 10; i >= 1; i--) expected.push_back(numbered(i));
    EXPECT_EQ(entries(history), expected);
    EXPECT_EQ(machine.dos_paragraphs_free, free_at_start - 10 * per_node);

    history_clear(&history);
    EXPECT_EQ(machine.dos_paragraphs_free, free_at_start);
    EXPECT_EQ(history.newest, nullptr);
    EXPECT_EQ(history.oldest, nullptr);
}

TEST_F(HistoryTest, NoMemoryRecordsNothingAndTheEditStillSucceeds)
{
    machine.dos_paragraphs_free = 1;  // less than a node
    Script s = settled();
    s.type("abc").wait_ms(10).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(history.newest, nullptr);
    EXPECT_EQ(machine.dos_paragraphs_free, 1);
    EXPECT_EQ(tones(), 0u);
}

TEST_F(HistoryTest, OsAllocTakesWholeParagraphs)
{
    const std::pair<uint16_t, long> sizes[] = {{1, 1}, {16, 1}, {17, 2}, {65535, 4096}};
    for (auto [size, paragraphs] : sizes) {
        SCOPED_TRACE(size);
        long before = machine.dos_paragraphs_free;
        void* block = os_alloc(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(before - machine.dos_paragraphs_free, paragraphs);
        EXPECT_EQ(os_release(block), 0);
        EXPECT_EQ(machine.dos_paragraphs_free, before);
    }
    EXPECT_EQ(os_alloc(0), nullptr);
    machine.dos_paragraphs_free = 1;
    EXPECT_EQ(os_alloc(17), nullptr);
    EXPECT_EQ(os_release(nullptr), -1);
}

// Recall in the diary: the field shown after each key.
struct Walk {
    const char* name;
    const char* start;
    std::vector<uint8_t> keys;
    Texts shown;
};

TEST_F(HistoryTest, UpAndDownWalkTheEntriesFilteredByTheStartingText)
{
    const Walk walks[] = {
        {"no filter",
         "",
         {SCAN_UP, SCAN_UP, SCAN_UP, SCAN_UP, SCAN_DOWN, SCAN_DOWN, SCAN_DOWN, SCAN_UP},
         // down from the newest empties the field; then a new walk begins
         {"abc2", "xyz", "abc1", "abc1", "xyz", "abc2", "", "abc2"}},
        {"prefix ab",
         "ab",
         {SCAN_UP, SCAN_UP, SCAN_UP, SCAN_DOWN, SCAN_DOWN},
         {"abc2", "abc1", "abc1", "abc2", ""}},
        // Nothing begins with q: nothing shown, yet the walk stands at the newest.
        {"no match", "q", {SCAN_UP, SCAN_DOWN}, {"q", ""}},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        history_clear(&history);
        for (const char* t : {"abc1", "xyz", "abc2"}) history_add(&history, t);
        line_editor.edit_pos = 0;
        Texts shown;
        Script s = settled();
        for (uint8_t key : w.keys) {
            s.stroke(key).check([&] {
                std::string row = screen(6);
                row.erase(row.find_last_not_of(' ') + 1);
                shown.push_back(row);
            });
        }
        s.stroke(SCAN_RETURN);
        int result = edit(s, w.start, 40, EDIT_MODE_TEXT);
        EXPECT_EQ(shown, w.shown);
        EXPECT_EQ(text(), w.shown.back());
        EXPECT_EQ(result, w.shown.back().empty() ? 1 : 0);
        // The cursor follows a recalled text to its end.
        EXPECT_EQ(line_editor.edit_pos, w.shown.back().size());
    }
}

TEST_F(HistoryTest, AnEmptyEntryIsRecalledAsAnEmptyField)
{
    history_add(&history, "abc");
    history_add(&history, "");
    line_editor.edit_pos = 0;
    Script s = settled();
    s.stroke(SCAN_UP).check([this] { EXPECT_EQ(screen(3), "   "); });
    s.stroke(SCAN_UP).check([this] { EXPECT_EQ(screen(3), "abc"); });
    s.stroke(SCAN_UP).stroke(SCAN_ESC);  // the oldest: stays
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 27);
}

struct EmptiedCase {
    const char* name;
    std::string text;  // Shift JIS
    int16_t mode;
    uint16_t kept_pos;
    bool insert_mode;
    std::vector<uint8_t> keys;  // after the settle; the last one ends the edit
    int result;
    Texts recorded;
};

// What ESC or TAB empties goes into the field's history whole, as if it had
// been entered; ESC at the start empties nothing and records nothing.
TEST_F(HistoryTest, WhatEscapeOrTabEmptiesIsRecorded)
{
    const std::string hare = to_sjis("晴れ");
    const EmptiedCase cases[] = {
        {"ESC, the diary's kept cursor at the end",
         hare,
         EDIT_MODE_TEXT,
         4,
         true,
         {SCAN_ESC},
         27,
         {hare}},
        {"ESC mid-text overwriting: all of it",
         "abcdef",
         EDIT_MODE_TEXT,
         2,
         false,
         {SCAN_ESC},
         27,
         {"abcdef"}},
        {"ESC after deletions: what is left",
         "abcdef",
         EDIT_MODE_TEXT,
         6,
         true,
         {SCAN_BS, SCAN_BS, SCAN_ESC},
         27,
         {"abcd"}},
        {"TAB inside the text", "abc", EDIT_MODE_TEXT, 2, true, {SCAN_TAB}, 27, {"abc"}},
        {"ESC in the temperature after a step right",
         "36.5",
         EDIT_MODE_NUMERIC,
         0,
         true,
         {SCAN_RIGHT, SCAN_ESC},
         27,
         {"36.5"}},
        {"ESC at the start cancels", "abc", EDIT_MODE_TEXT, 0, true, {SCAN_ESC}, 2, {}},
        {"TAB at the start", "abc", EDIT_MODE_TEXT, 0, true, {SCAN_TAB}, 9, {}},
    };
    for (const EmptiedCase& c : cases) {
        SCOPED_TRACE(c.name);
        history_clear(&history);
        line_editor.edit_pos = c.kept_pos;
        line_editor.insert_mode = c.insert_mode;
        Script s = settled();
        for (uint8_t key : c.keys) arrow(s, key);
        int16_t maximum = c.mode == EDIT_MODE_TEXT ? 40 : 5;
        EXPECT_EQ(edit(s, c.text, maximum, c.mode), c.result);
        EXPECT_EQ(entries(history), c.recorded);
        EXPECT_EQ(text(), c.result == 27 ? "" : c.text);
    }
}

// The diary text ESC emptied comes back with up in the emptied cell, first
// even when it was an older entry, which moved to the front.
TEST_F(HistoryTest, UpInTheEmptiedCellBringsTheTextBack)
{
    const std::string hare = to_sjis("晴れ");
    for (const std::string& t : {hare, std::string("b"), std::string("a")})
        history_add(&history, t.c_str());
    line_editor.edit_pos = 4;
    Script esc = settled();
    esc.stroke(SCAN_ESC);
    EXPECT_EQ(edit(esc, hare, 40, EDIT_MODE_TEXT), 27);
    EXPECT_EQ(entries(history), (Texts{hare, "a", "b"}));
    EXPECT_EQ(screen(4), "    ");

    Script up = settled();
    up.stroke(SCAN_UP).check([&] { EXPECT_EQ(screen(4), hare); }).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(up, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), hare);
    EXPECT_EQ(entries(history), (Texts{hare, "a", "b"}));
}

}  // namespace
