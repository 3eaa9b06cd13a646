// The page has no message catalogues: what the program would write to a
// terminal in the user's language stays in the English it is written in.
#pragma once

inline const char* gettext(const char* text) { return text; }
