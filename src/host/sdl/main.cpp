// diary98 in a desktop window: check that the font and a display are there,
// then run the diary on a freshly reset machine and exit with its status.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>

#include "app/diary.h"
#include "host/sdl/sudden_end.h"
#include "host/sdl/trace.h"
#include "host/sdl/window.h"
#include "machine/font.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tools/subcommands.h"

namespace {
// The program could not start: no font or no display.
constexpr int cannot_start_status = 2;
}  // namespace

int main(int argc, char** argv)
{
    sudden_end_prepare();
    // `diary98 export ...` and the other subcommands: no machine, no window.
    if (argc > 1)
        if (const Subcommand* command = find_subcommand(argv[1]))
            return run_subcommand(*command, argc, argv);
    SDL_SetMainReady();
    trace_open();
    char error[512];
    if (!font_load(error, sizeof error) || !window_open(error, sizeof error)) {
        std::fprintf(stderr, "diary98: %s\n", error);
        return cannot_start_status;
    }
    sudden_end_watch_display();
    machine_reset();
    diary_reset_state();
    int status = diary_main();
    host_exit(status);
}
