// What the page calls in the program (host.cpp), beside _start.
#pragma once

extern "C" {
// The test hook: the blink clock held at its visible phase (or let go).
void web_hold_blink(int held);
}
