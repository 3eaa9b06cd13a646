/*
 * Has the caller's fill write a temporary file next to the target and moves it into place only
 * once fill has succeeded, so a failure leaves the old output untouched.
 */
#include "tools/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool write_whole_file(
    const std::string& path,
    const std::function<bool(const std::string& temporary, std::string* error)>& fill,
    std::string* error)
{
    std::string temporary = path + ".XXXXXX";
    // mkstemp writes the final name into the string itself; fill reopens the file by that name.
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    bool ok = fill(temporary, error);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool write_bytes_to(const std::string& path, const std::string& bytes, std::string* error)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may only show here.
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok) *error = path + ": " + std::strerror(errno);
    return ok;
}
