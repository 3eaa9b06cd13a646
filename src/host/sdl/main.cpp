// diary98 in a desktop window: read the command line, check that the font
// and a display are there, then run the diary on a freshly reset machine and
// exit with its status.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <climits>
#include <cstdio>

#include "app/diary.h"
#include "host/common/cache_folder.h"
#include "host/common/command_line.h"
#include "host/common/data_home.h"
#include "host/common/message_catalog.h"
#include "host/common/subcommand_program.h"
#include "host/common/subcommand_table.h"
#include "host/common/sudden_end.h"
#include "host/sdl/trace.h"
#include "host/sdl/window.h"
#include "host/sdl/x11/display_watch.h"
#include "i18n/i18n.h"
#include "machine/font.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace {
// The program could not start: no font, no display or no data folder.
constexpr int cannot_start_status = 2;

// --help, --version and refusals end here, before SDL or any file of the diary.
int answer_without_diary(const CommandLine& line)
{
    switch (line.action) {
    case CommandLineAction::show_help:
        std::fputs((usage_text() + subcommands_help()).c_str(), stdout);
        return 0;
    case CommandLineAction::show_version: std::fputs(version_text().c_str(), stdout); return 0;
    case CommandLineAction::refuse:
        std::fprintf(stderr, "diary98: %s\n", line.refusal.c_str());
        return REFUSED_STATUS;
    case CommandLineAction::open_diary: break;
    }
    return -1;
}

// The command line's choice as the diary takes it; the command line has
// refused every path too long for it.
static_assert(MONTH_PATH_CAPACITY >= PATH_MAX);
MonthOpening opening_of(const MonthChoice& choice)
{
    MonthOpening opening{};
    opening.named = choice.month.has_value();
    if (choice.month) opening.month = *choice.month;
    std::snprintf(opening.folder, sizeof opening.folder, "%s", choice.folder.c_str());
    std::snprintf(opening.file_path, sizeof opening.file_path, "%s", choice.file.c_str());
    return opening;
}

// The data folder of --data-home is made once the command line stands, so
// that a refused one touches nothing.
bool make_data_folder(const MonthChoice& choice)
{
    std::string why;
    if (!choice.make_folder || make_private_folder(choice.folder, &why)) return true;
    std::fprintf(stderr, _("diary98: cannot make the data folder %s\n"), why.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    use_message_catalog(DIARY98_LOCALE_FROM_PROGRAM);
    // `diary98 export ...` and the other subcommands: no machine, no window;
    // handed over first, with the descriptors as they were given.
    if (argc > 1 && find_subcommand(argv[1])) run_subcommand_program(argv);
    sudden_end_prepare();
    CommandLine line = read_command_line(argc, argv);
    if (line.action != CommandLineAction::open_diary) return answer_without_diary(line);
    if (!make_data_folder(line.choice)) return cannot_start_status;
    SDL_SetMainReady();
    trace_open();
    char error[512];
    font_keep_unpacked_in(make_cache_folder("fonts").c_str());
    bool fonts = font_load(error, sizeof error);
    if (fonts) trace_startup_step("fonts loaded");
    if (!fonts || !window_open(error, sizeof error)) {
        std::fprintf(stderr, "diary98: %s\n", error);
        return cannot_start_status;
    }
    display_watch_start();
    machine_reset();
    diary_reset_state();
    int status = diary_main(opening_of(line.choice));
    host_exit(status);
}
