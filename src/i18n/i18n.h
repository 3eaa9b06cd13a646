// The program's messages in the user's language, through gettext: every
// text a person reads on a terminal (refusals, reports, --help) is written
// in English in the source and marked with _(); po/ja.po holds its Japanese.
// The catalogue is the program's (use_message_catalog in
// host/common/message_catalog.h); a program that never chose one, as the
// tests that run the diary in their own process, gets the English.
//
// A message with values in it is one whole sentence with printf's
// conversions, so that a translation can put them where its language wants
// them (%2$s before %1$s): formatted(_("%s: no such month file"), path).
#pragma once

#include <libintl.h>

#include <string>

#define _(text) gettext(text)
// A text marked for the catalogue where it is defined (a table), and
// translated with _() where it is shown.
#define N_(text) text

// The text printf would write for format and the values after it.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
