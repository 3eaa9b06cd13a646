// The diary in a browser page: the month the address names (?month=YYYY-MM,
// which the page passes as the first argument) or today's, in the page's
// folder /data, on a freshly reset machine.
#include <cstdio>
#include <optional>
#include <string>

#include "app/diary.h"
#include "machine/font.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "month/month_format.h"

namespace {
constexpr const char* data_folder = "/data";
constexpr int cannot_start_status = 2;
}  // namespace

int main(int argc, char** argv)
{
    MonthOpening opening{};
    std::snprintf(opening.folder, sizeof opening.folder, "%s", data_folder);
    if (argc > 1) {
        if (std::optional<Month> month = parse_month(argv[1])) {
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
    host_exit(diary_main(opening));
}
