// The month files of a folder, read as the tools read them: never through
// anything but a regular file, never locked or changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "month/month_format.h"

struct FolderMonth {
    Month month;
    std::string path;
};
// Every month file in dir by its name, oldest first; false (with *error
// set) when the folder cannot be read.
bool list_month_files(const std::string& dir, std::vector<FolderMonth>* months, std::string* error);

// "dir/nore12611.dat".
std::string month_file_path(const std::string& dir, Month m);

struct MonthRecords {
    DayRecord records[MONTH_RECORDS];
};
enum class ReadResult { read, missing, failed };
// The file's first 1736 bytes as the diary loads them: a shorter file fills
// the records from the start, the rest stay zero. A path that is no regular
// file fails, with *error set.
ReadResult read_month_file(const std::string& path, MonthRecords* image, std::string* error);
