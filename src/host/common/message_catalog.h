// The message catalogue of a front end (diary98, diary98-tools): messages in
// the language the user's locale names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG,
// as gettext reads them), English where the catalogue has none.
//
// Only the locale's messages and character type are taken from the
// environment: numbers stay written and read with a '.' (36.5 in a month
// file, a CSV or a chart is the same in every locale), and dates in the C
// locale's form. Shift JIS is converted by its own names through iconv and
// never depends on the locale.
#pragma once

// Chooses the catalogue "diary98": in a build, the locale folder beside the
// program; installed, installed_from_program (the path from the program's
// folder to the installed locale folder, such as "../share/locale").
void use_message_catalog(const char* installed_from_program);
