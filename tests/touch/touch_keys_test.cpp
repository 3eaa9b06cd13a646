// The page's touch row: every key it shows reaches the program as the PC-98
// key of that name, through the keyboard's own table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "host/common/pc98_keys.h"
#include "machine/machine.h"

namespace {

// One row of the key list. The code goes to pc98_scan_of_key_code, and editor_only tells whether
// the row carries the optional "editor": true.
struct TouchKey {
    std::string code;
    bool editor_only;
};

std::string touch_keys_file()
{
    // A file that cannot be opened reads as an empty string, so the tests fail later, on the row
    // count or on the "repeat" search.
    std::ifstream in(std::string(DIARY98_SOURCE_DIR) + "/web/pwa/touch_keys.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows of the keys' list, by label.
std::map<std::string, TouchKey> touch_keys()
{
    std::string text = touch_keys_file();
    // Spacing and member order must match exactly; a row written otherwise is skipped without an
    // error. Group 3 is optional, so whether it matched gives editor_only.
    const std::regex row(R"re(\{ "label": "([^"]+)", "code": "([^"]+)"(, "editor": true)? \})re");
    std::map<std::string, TouchKey> keys;
    // The iterator points into text and row, so both must be named and outlive the loop. A
    // repeated label overwrites the earlier row and leaves the map smaller.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
         it != std::sregex_iterator(); ++it)
        keys[(*it)[1]] = {(*it)[2], (*it)[3].matched};
    return keys;
}

TEST(TouchKeysTest, EachKeyIsThePc98KeyOfItsName)
{
    struct Want {
        const char* label;
        uint8_t scan;
        bool editor_only;
    };
    const Want wanted[] = {
        {"↑", SCAN_UP, false},
        {"↓", SCAN_DOWN, false},
        {"←", SCAN_LEFT, false},
        {"→", SCAN_RIGHT, false},
        {"RETURN", SCAN_RETURN, false},
        {"ESC", SCAN_ESC, false},
        {"ROLL UP", SCAN_ROLL_UP, false},
        {"ROLL DOWN", SCAN_ROLL_DOWN, false},
        {"HOME", SCAN_HOME_CLR, false},
        {"BS", SCAN_BS, true},
        {"DEL", SCAN_DEL, true},
        {"INS", SCAN_INS, true},
    };
    std::map<std::string, TouchKey> keys = touch_keys();
    // Not fatal, so the loop below still runs and names the label that is missing.
    EXPECT_EQ(keys.size(), std::size(wanted)) << "a row the test cannot read, or one too many";
    for (const Want& want : wanted) {
        SCOPED_TRACE(want.label);
        auto key = keys.find(want.label);
        ASSERT_NE(key, keys.end());
        EXPECT_EQ(pc98_scan_of_key_code(key->second.code.c_str()), want.scan);
        EXPECT_EQ(key->second.editor_only, want.editor_only);
    }
}

TEST(TouchKeysTest, AHeldKeyRepeatsAfterHalfASecond)
{
    // The match keeps iterators into text, so text must live as long as m is read.
    std::smatch m;
    std::string text = touch_keys_file();
    ASSERT_TRUE(std::regex_search(
        text, m, std::regex(R"("repeat": \{ "delay_ms": (\d+), "interval_ms": (\d+) \})")));
    // As the line editor's own repeat, which starts after 300 of its passes.
    EXPECT_EQ(std::stoi(m[1]), std::lround(300 * EDITOR_PASS_US / 1000.0));
    EXPECT_GT(std::stoi(m[2]), 0);
    EXPECT_LT(std::stoi(m[2]), std::stoi(m[1]));
}

}  // namespace
