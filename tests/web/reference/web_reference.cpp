// What the browser tests compare the page with, made by the script host in
// the same run (scripts/web --test): into FOLDER,
//   first-frame.rgba    the first frame of an empty folder on readme_today
//   scenario.json       the README's month as the timeline of keys and texts
//   filled-month.rgba   the frame when it is typed in
//   nore12612.dat       the month file it saves
//   reopened.rgba       the first frame of that month opened again
//   recovery.json       36.5 accepted on day 1, then the run cut short
//   offer.rgba          the next start's offer of that edit
//   restored.rgba       the month once RETURN took it (復元する)
//   second-copy.rgba    the month opened while another copy has it
//   november.rgba       2026-11 named (the page's ?month=2026-11)
//   rolled-up.rgba      the month ROLL UP steps to from there
// Frames are 640 x 400 RGBA, composed with the blink clock at its start (the
// visible phase), as the page shows them while its test hook holds the blink.
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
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
void write_timeline(const std::string& name, const Script& s)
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
        default:
            std::fprintf(stderr, "web_reference: an event the page has no form for\n");
            std::exit(1);
        }
        json += (first ? "" : ",\n") + item + "}";
        first = false;
    }
    json += "\n]}\n";
    write_file(name, json.data(), json.size());
}

int run_on_readme_today(const Script& s)
{
    int status = run_scripted(s, [] {
        reset_all_state();
        machine.have_fixed_date = true;
        machine.fixed_date = readme_today;
        return diary_main();
    });
    reset_all_state();
    return status;
}

// A start that shows its first frame and stops there.
void first_frame_into(const std::string& name)
{
    Script s;
    s.wait_ms(20).check([name] { write_frame(name); });
    run_on_readme_today(s);
}

bool make_empty_folder(const std::string& name)
{
    std::filesystem::remove_all(folder + "/" + name);
    std::filesystem::create_directories(folder + "/" + name);
    return chdir((folder + "/" + name).c_str()) == 0;
}

bool readme_month()
{
    if (!make_empty_folder("readme")) return false;
    first_frame_into("first-frame.rgba");
    Script s;
    s.wait_ms(20);
    for (const ReadmeDay& day : readme_days) {
        fill_cell(s, day.temperature);
        fill_cell(s, day.sex);
        fill_cell(s, day.diary);
    }
    s.wait_ms(20).check([] { write_frame("filled-month.rgba"); });
    s.stroke(SCAN_ESC).stroke(SCAN_RETURN);
    if (run_on_readme_today(s) != 0) return false;
    write_timeline("scenario.json", s);
    std::filesystem::copy_file("nore12612.dat", folder + "/nore12612.dat",
                               std::filesystem::copy_options::overwrite_existing);
    first_frame_into("reopened.rgba");
    return true;
}

bool recovery()
{
    if (!make_empty_folder("recovery")) return false;
    Script edit;
    edit.wait_ms(20).stroke(SCAN_RETURN).wait_ms(400).type("36.5").wait_ms(60).stroke(SCAN_RETURN);
    edit.wait_ms(200);
    if (run_on_readme_today(edit) != SCRIPT_ENDED) return false;
    write_timeline("recovery.json", edit);
    Script offered;
    offered.wait_ms(20).check([] { write_frame("offer.rgba"); });
    offered.stroke(SCAN_RETURN).wait_ms(20).check([] { write_frame("restored.rgba"); });
    return run_on_readme_today(offered) == SCRIPT_ENDED;
}

// Another copy holds the month's lock (its own open of the lock file).
bool second_copy()
{
    if (!make_empty_folder("second")) return false;
    int other = open(".nore12612.dat.lock", O_RDWR | O_CREAT, 0600);
    if (other < 0 || flock(other, LOCK_EX | LOCK_NB) != 0) return false;
    Script s;
    s.wait_ms(20).check([] { write_frame("second-copy.rgba"); });
    int status = run_on_readme_today(s);
    close(other);
    return status != 0 && status != SCRIPT_ENDED;
}

bool rolled_up_from_november()
{
    if (!make_empty_folder("roll")) return false;
    Script s;
    s.wait_ms(20).check([] { write_frame("november.rgba"); });
    s.stroke(SCAN_ROLL_UP).wait_ms(200).check([] { write_frame("rolled-up.rgba"); });
    int status = run_scripted(s, [] {
        reset_all_state();
        machine.have_fixed_date = true;
        machine.fixed_date = readme_today;
        MonthOpening opening{};
        opening.named = true;
        opening.month = Month{2026, 11};
        return diary_main(opening);
    });
    reset_all_state();
    return status == SCRIPT_ENDED;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_reference FOLDER\n");
        return 2;
    }
    folder = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(folder);
    if (!readme_month() || !recovery() || !second_copy() || !rolled_up_from_november()) {
        std::fprintf(stderr, "web_reference: the script host's run did not go as planned\n");
        return 1;
    }
    return 0;
}
