// Runs the real diary98 binary with a subcommand in a folder of its own, and
// makes and reads the month files there.
#pragma once

#include "temp_folder.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/file.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "month/month_format.h"
#include "month/temperature_scale.h"

#ifndef DIARY98_BINARY
#error "DIARY98_BINARY names the program under test"
#endif

struct Outcome {
    int status = -1;  // the exit status, or -1 when it did not exit
    std::string out, err;
    long peak_memory_kb = 0;  // the largest resident set the run had
};

inline std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// 31 records as the diary keeps them in memory and on disk.
struct MonthRecords {
    DayRecord records[MONTH_RECORDS] = {};

    // The field holds the text, zero after it; a text as long as the field
    // fills it without a terminator.
    template <size_t N> static void set_text(uint8_t (&field)[N], const char* text)
    {
        std::memset(field, 0, N);
        std::memcpy(field, text, std::min(std::strlen(text), N));
    }

    // A month as the diary creates it: its days dated, nothing else.
    explicit MonthRecords(Month m) { stamp_dates(records, m); }
    MonthRecords() = default;

    // A day as the diary leaves it after its cells were edited: the texts as
    // typed (Shift JIS) and the bar end the temperature gives.
    MonthRecords& day(int day, const char* temperature, const char* sex = "",
                      const char* diary = "")
    {
        DayRecord& r = records[day - 1];
        set_text(r.temperature_text, temperature);
        set_text(r.sex_text, sex);
        set_text(r.diary_text, diary);
        bool out_of_range;
        r.bar_end = bar_end_for_temperature(r.temperature_text, &out_of_range);
        return *this;
    }
    std::string bytes() const
    {
        return std::string(reinterpret_cast<const char*>(records), MONTH_FILE_SIZE);
    }
};

// The messages of the program in English, as the tests compare them,
// whatever the locale the suite runs in; its character type and the rest
// stay the suite's (Shift JIS never depends on them). Called in the child
// before the program starts; a test that wants another language sets
// LC_MESSAGES (or LANGUAGE) after it. An empty LC_ALL counts as unset.
inline void use_english_messages()
{
    setenv("LC_ALL", "", 1);
    setenv("LANGUAGE", "", 1);
    setenv("LC_MESSAGES", "C", 1);
}

class CommandTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

    // diary98 with these arguments, started in the test's folder, its
    // messages in English (use_english_messages) unless these variables,
    // added to (or replaced in) the test's environment, say otherwise; in_child
    // runs in the new process just before the program starts (limits, a
    // descriptor closed).
    using Environment = std::vector<std::pair<std::string, std::string>>;
    Outcome run(const std::vector<std::string>& arguments,
                const std::function<void()>& in_child) const
    {
        return run(arguments, {}, in_child);
    }
    Outcome run(const std::vector<std::string>& arguments, const Environment& environment = {},
                const std::function<void()>& in_child = {}) const
    {
        std::filesystem::path out = dir_ / ".stdout", err = dir_ / ".stderr";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            use_english_messages();
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            FILE* o = std::freopen(out.c_str(), "w", stdout);
            FILE* e = std::freopen(err.c_str(), "w", stderr);
            if (!o || !e) _exit(127);
            if (in_child) in_child();
            std::vector<char*> argv{const_cast<char*>(DIARY98_BINARY)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(DIARY98_BINARY, argv.data());
            _exit(127);
        }
        int wait_status = 0;
        rusage usage{};
        wait4(pid, &wait_status, 0, &usage);
        Outcome r;
        r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        r.peak_memory_kb = usage.ru_maxrss;
        r.out = read_bytes(out);
        r.err = read_bytes(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }

    std::filesystem::path month_path(Month m) const { return dir_ / month_file_name(m); }
    void write_month(Month m, const MonthRecords& records) const
    {
        write_bytes(month_path(m), records.bytes());
    }

    TempFolder folder_{"diary98-commands"};
    const std::filesystem::path& dir_ = folder_.path();
};
