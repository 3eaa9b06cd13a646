// What the browser tests compare the page with, made by the script host in
// the same run (tests/web/run.mjs): into FOLDER,
//   first-frame.rgba    the first frame of an empty folder on readme_today
//   scenario.json       the README's month as the timeline of keys and texts
//   filled-month.rgba   the frame when it is typed in
//   nore12612.dat       the month file it saves
// Frames are 640 x 400 RGBA, composed with the blink clock at its start (the
// visible phase), as the page shows them while its test hook holds the blink.
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/diary.h"
#include "host/script/script.h"
#include "snapshots/readme_month.h"

namespace {

std::string folder;

void write_file(const std::string& name, const void* data, size_t size)
{
    FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
}

void write_frame(const std::string& name)
{
    static uint32_t pixels[GRAPHICS_WIDTH * GRAPHICS_HEIGHT];
    compose_frame(pixels, machine.blink.since_us);
    std::vector<unsigned char> rgba;
    for (uint32_t pixel : pixels)
        rgba.insert(rgba.end(), {static_cast<unsigned char>(pixel >> 16),
                                 static_cast<unsigned char>(pixel >> 8),
                                 static_cast<unsigned char>(pixel), 255});
    write_file(name, rgba.data(), rgba.size());
}

std::string utf8_of(const std::string& sjis)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(sjis.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(sjis.data());
    char* o = out.data();
    size_t in_left = sjis.size(), out_left = out.size();
    iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

// The timeline as the page replays it: each event at its time from the start.
std::string timeline_json(const Script& s)
{
    std::string json = "{\"today\": [" + std::to_string(readme_today.year) + ", " +
                       std::to_string(readme_today.month) + ", " +
                       std::to_string(readme_today.day) + "], \"events\": [\n";
    bool first = true;
    for (const ScriptEvent& e : s.events()) {
        std::string item = "{\"at_us\": " + std::to_string(e.at_us) + ", ";
        switch (e.kind) {
        case ScriptEvent::Press: item += "\"press\": " + std::to_string(e.scan); break;
        case ScriptEvent::Release: item += "\"release\": " + std::to_string(e.scan); break;
        case ScriptEvent::Type: item += "\"type\": \"" + utf8_of(e.bytes) + "\""; break;
        case ScriptEvent::Check: item += "\"check\": true"; break;
        default: std::fprintf(stderr, "web_reference: an event the page has no form for\n"); std::exit(1);
        }
        json += (first ? "" : ",\n") + item + "}";
        first = false;
    }
    return json + "\n]}\n";
}

int run_on_readme_today(const Script& s)
{
    return run_scripted(s, [] {
        reset_all_state();
        machine.have_fixed_date = true;
        machine.fixed_date = readme_today;
        return diary_main();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_reference FOLDER\n");
        return 2;
    }
    folder = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(folder + "/months");
    if (chdir((folder + "/months").c_str()) != 0) return 1;

    Script first;
    first.wait_ms(20).check([] { write_frame("first-frame.rgba"); });
    run_on_readme_today(first);
    reset_all_state();

    Script s;
    s.wait_ms(20);
    for (const ReadmeDay& day : readme_days) {
        fill_cell(s, day.temperature);
        fill_cell(s, day.sex);
        fill_cell(s, day.diary);
    }
    s.wait_ms(20).check([] { write_frame("filled-month.rgba"); });
    s.stroke(SCAN_ESC).stroke(SCAN_RETURN);
    int status = run_on_readme_today(s);
    std::string json = timeline_json(s);
    write_file("scenario.json", json.data(), json.size());
    std::filesystem::copy_file("nore12612.dat", folder + "/nore12612.dat",
                               std::filesystem::copy_options::overwrite_existing);
    return status == 0 ? 0 : 1;
}
