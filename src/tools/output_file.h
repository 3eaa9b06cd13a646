// The files the subcommands write (a CSV, a chart) appear whole or not at
// all: written into a new file beside the output, private to the user as the
// month files are (0600), then renamed over it.
#pragma once

#include <functional>
#include <string>

// fill writes the whole output to the path it is given; false with *error
// set when it cannot. Nothing is left behind when fill or the rename fails.
bool write_whole_file(
    const std::string& path,
    const std::function<bool(const std::string& temporary, std::string* error)>& fill,
    std::string* error);

// fill for bytes already made.
bool write_bytes_to(const std::string& path, const std::string& bytes, std::string* error);
