// The diary in a browser page: the month the address names (?month=YYYY-MM,
// which the page passes as an argument) or today's, in the page's folder
// /data, on a freshly reset machine. --hold-blink is the tests' hook: the
// blink clock held at its visible phase from the first frame on.
#include <cstdio>
#include <optional>
#include <string>

#include "app/diary.h"
#include "host/web/exports.h"
#include "machine/font.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "month/month_format.h"

namespace {
constexpr const char* data_folder = "/data";
constexpr int cannot_start_status = 2;
}  // namespace

// wasi-libc's entry to main with the page's arguments.
extern "C" int __main_void();

// The program as a reactor, not a command: wasm-ld would wrap every export
// of a command in the static constructors and destructors, and the page
// calls exports while the program waits. The page calls _initialize once,
// then this.
extern "C" __attribute__((export_name("web_start"))) void web_start() { host_exit(__main_void()); }

int main(int argc, char** argv)
{
    MonthOpening opening{};
    std::snprintf(opening.folder, sizeof opening.folder, "%s", data_folder);
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--hold-blink") {
            web_hold_blink(1);
        } else if (std::optional<Month> month = parse_month(argv[i])) {
            opening.named = true;
            opening.month = *month;
        }
    }
    char error[256];
    if (!font_load(error, sizeof error)) {
        std::fprintf(stderr, "diary98: %s\n", error);
        host_exit(cannot_start_status);
    }
    machine_reset();
    diary_reset_state();
    return diary_main(opening);
}
