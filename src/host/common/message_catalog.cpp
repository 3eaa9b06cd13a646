#include "host/common/message_catalog.h"

#include <libintl.h>
#include <sys/stat.h>

#include <clocale>
#include <string>

#include "host/common/own_program.h"

namespace {

constexpr char domain[] = "diary98";

bool is_folder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The build puts the compiled catalogues in locale/ beside its programs;
// installed, the programs lie in bin and libexec and the catalogues under
// share. (/usr/bin/locale is the locale program, no folder.)
std::string locale_folder(const char* installed_from_program)
{
    std::string folder = own_folder();
    if (is_folder(folder + "/locale")) return folder + "/locale";
    return folder + "/" + installed_from_program;
}

}  // namespace

void use_message_catalog(const char* installed_from_program)
{
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(domain, locale_folder(installed_from_program).c_str());
    textdomain(domain);
}
