// The month the README shows, typed in as a person would: the snapshots
// type it through the script host, the browser tests through the page.
#pragma once

#include "host/script/script.h"
#include "machine/machine.h"

struct ReadmeDay {
    const char* temperature;
    const char* sex;
    const char* diary;  // UTF-8
};

// Twenty days of a cycle: low phase, the dip, the high phase.
inline constexpr ReadmeDay readme_days[] = {
    {"36.3", "", "生理一日目"},
    {"36.2", "", ""},
    {"36.3", "", "少しだるい"},
    {"36.2", "", ""},
    {"36.4", "1", ""},
    {"36.3", "", "晴れ"},
    {"36.2", "", ""},
    {"36.3", "", ""},
    {"36.4", "1", "散歩した"},
    {"36.3", "", ""},
    {"36.2", "", ""},
    {"36.4", "", ""},
    {"36.0", "1", "体温が下がった"},
    {"36.6", "", ""},
    {"36.7", "", "高温期に入る"},
    {"36.8", "", ""},
    {"36.7", "1", ""},
    {"36.8", "", ""},
    {"36.9", "", "元気"},
    {"36.8", "", ""},
};

// The day the month is typed on.
inline constexpr DosDate readme_today{2026, 12, 20};

// RETURN opens the cell; what is typed is accepted with RETURN, which moves
// on to the next cell. An empty cell is passed with →.
inline void fill_cell(Script& s, const char* utf8)
{
    if (!*utf8) {
        s.stroke(SCAN_RIGHT);
        return;
    }
    s.stroke(SCAN_RETURN).wait_ms(400).type(utf8).wait_ms(60).stroke(SCAN_RETURN).wait_ms(60);
}
