// A file shown in the desktop's program for its kind, through xdg-open (the
// desktop's own opener where it has one, else the program its MIME settings
// name). In a desktop without an opener of its own, xdg-open runs the
// viewer itself and ends when the viewer is closed: so does this.
#pragma once

#include <string>

enum class Viewing { shown, no_opener, not_shown };
struct ViewerOutcome {
    Viewing viewing;
    // not_shown: xdg-open's exit status, or -1 when a signal ended it;
    // no_opener: the system's error number for running it.
    int status = 0;
};
ViewerOutcome open_in_viewer(const std::string& path);
