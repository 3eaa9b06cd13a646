// The files the subcommands write (a CSV, a chart).
//
// A name that holds a regular file, or nothing yet, gets the output whole or
// not at all: it is written into a new file beside it, private to the user
// as the month files are (0600), through the descriptor that made that file
// (never opened again by its name, which another user of a shared folder
// could meanwhile make a link), flushed to the disk and renamed over the
// name. Ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT meanwhile, the new file
// goes again.
//
// A name that holds anything else is never replaced. A pipe, a terminal or
// another character device (/dev/stdout, /dev/null) is written in place and
// its write errors are reported; a folder, a block device or a symbolic link
// to a regular file (which another user may have planted) is refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes the whole output to fd; false with *error saying why.
using OutputFill = std::function<bool(int fd, std::string* error)>;

// False with *error set (fill's, or "PATH: reason") when the output is not
// there whole.
bool write_whole_file(const std::string& path, const OutputFill& fill, std::string* error);

// All of bytes to fd; false with errno set.
bool write_all(int fd, std::string_view bytes);

// Puts what was written to fd on the disk when fd is a regular file (a pipe
// or a terminal holds nothing to flush); false with errno set.
bool sync_output(int fd);
