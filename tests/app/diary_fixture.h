// Runs the whole diary on a fixed date in a fresh directory of its own, with
// helpers for month files and keystrokes.
#pragma once

#include "temp_folder.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include "app/diary.h"
#include "host/script/script.h"
#include "month/month_store.h"

constexpr DosDate december_2026{2026, 12, 20};
constexpr const char* december_file = "nore12612.dat";
// The month's lock file, there while a copy of the diary has the month open.
constexpr const char* december_lock = ".nore12612.dat.lock";

// Attributes of the highlight (colour 6, reverse and blinking) and of a cell
// unmarked in colour 6.
constexpr uint8_t marked = 6 * 32 + 7;
constexpr uint8_t unmarked = 6 * 32 + 1;

class DiaryTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(directory_.empty());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override
    {
        reset_all_state();  // closes a month file left open by an unfinished run
        std::filesystem::current_path(previous_);
    }
    TempFolder folder_{"diary-app"};
    const std::filesystem::path& directory_ = folder_.path();
    std::filesystem::path previous_;
};

// The real program from its entry, on `date`, after `setup` ran on the fresh machine.
inline int run_on(const Script& script, DosDate date = december_2026,
                  const std::function<void()>& setup = {})
{
    reset_all_state();
    return run_scripted(script, [&] {
        machine.have_fixed_date = true;
        machine.fixed_date = date;
        if (setup) setup();
        return diary_main();
    });
}

// The real program from its entry with the month the command line chose.
inline int run_opening(const Script& script, const MonthOpening& opening,
                       DosDate date = december_2026)
{
    reset_all_state();
    return run_scripted(script, [&] {
        machine.have_fixed_date = true;
        machine.fixed_date = date;
        return diary_main(opening);
    });
}

inline MonthOpening opening_of(Month month, const char* folder = "", const char* file = "")
{
    MonthOpening opening{};
    opening.named = true;
    opening.month = month;
    std::strcpy(opening.folder, folder);
    std::strcpy(opening.file_path, file);
    return opening;
}

// RETURN opens the cell, the editor settles, the text is typed and accepted.
inline Script& edit_cell(Script& s, const std::string& utf8)
{
    s.stroke(SCAN_RETURN).wait_ms(400).type(utf8).wait_ms(50).stroke(SCAN_RETURN);
    return s;
}

inline Script& strokes(Script& s, std::initializer_list<uint8_t> scans)
{
    for (uint8_t scan : scans) s.stroke(scan);
    return s;
}

inline Script& repeat_stroke(Script& s, uint8_t scan, int times)
{
    for (int i = 0; i < times; i++) s.stroke(scan);
    return s;
}

inline std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string records_image()
{
    return std::string(reinterpret_cast<const char*>(diary.month_records), MONTH_FILE_SIZE);
}

// n bytes that differ from their neighbours and from zero.
inline std::string pattern(size_t n, int seed = 1)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(1 + (i * 7 + seed) % 251);
    return s;
}

inline bool exists(const std::string& path)
{
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// No copy of the diary holds the month at path: the lock file beside it is
// not locked, or where there is none (a folder that took no new file) the
// month file is not. A missing month counts as free.
inline bool month_is_free(const std::string& path)
{
    std::filesystem::path month(path);
    std::filesystem::path lock = month.parent_path() / ("." + month.filename().string() + ".lock");
    int file = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return true;
    bool free = flock(file, LOCK_EX | LOCK_NB) == 0;
    ::close(file);
    return free;
}

inline void set_text(uint8_t* field, const char* text)
{
    std::strcpy(reinterpret_cast<char*>(field), text);
}

// A month image without the bar_end fields, which the graph corrects when it
// draws days 1 to 15; a shorter image is filled with zero bytes.
inline std::string without_bars(std::string image)
{
    image.resize(MONTH_FILE_SIZE, '\0');
    for (int i = 0; i < MONTH_RECORDS; i++) image[56 * i + 54] = image[56 * i + 55] = 0;
    return image;
}
inline std::string records_without_bars() { return without_bars(records_image()); }

// The text at (column, row) of the text screen; Shift JIS takes as many cells as bytes.
inline std::string screen_text(int column, int row, const std::string& utf8)
{
    return text_row(row, column, column + static_cast<int>(to_sjis(utf8).size()) - 1);
}
