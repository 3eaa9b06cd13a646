// Shared by the reliability tests: the diary's run in a fresh directory (from
// the app tests' fixture), the files a directory holds, and a month edited
// and saved the way a person does it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../app/diary_fixture.h"

inline std::vector<std::string> directory_names(const std::string& directory = ".")
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string stdout_text()
{
    return std::string(machine.stdout_log.begin(), machine.stdout_log.end());
}

inline const std::string recovery_file = std::string(".") + december_file + ".unsaved";

inline const std::string write_report =
    "\nERROR CODE 3\n" + to_sjis("ファイルの書き込みに失敗しました．");

// Day 1's temperature typed in the editor.
inline Script& edit_day_one(Script& s)
{
    s.wait_ms(10).stroke(SCAN_RETURN).wait_ms(400).type("36.5").wait_ms(50).stroke(SCAN_RETURN);
    return s;
}

// Day 1 edited, then ESC and "save".
inline Script edit_and_save()
{
    Script s;
    edit_day_one(s).stroke(SCAN_ESC).stroke(SCAN_RETURN);
    return s;
}

// A start that only looks and quits without saving. Unsaved edits of an
// earlier run cut short are offered first: the same keys give them up, and
// then quit.
inline Script look_and_quit()
{
    Script s;
    strokes(s, {SCAN_ESC, SCAN_RIGHT, SCAN_RETURN, SCAN_ESC, SCAN_RIGHT, SCAN_RETURN});
    return s;
}
