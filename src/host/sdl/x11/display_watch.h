// A lost display connection ends the run through the sudden end
// (host/common/sudden_end.h) instead of inside Xlib, which would exit
// without keeping the edits.
#pragma once

// After the window is open.
void display_watch_start();
