// key_to_pixels: what a user waits for, measured from outside the program, in
// the X server itself. A key goes in through XTEST, as from a keyboard, and
// the answer is the first change of the window's pixels the X server reports
// through the DAMAGE extension; nothing of the program's own bookkeeping is
// trusted. Times are CLOCK_MONOTONIC microseconds, stamped as each event is
// read, so they include X input delivery, the program's work, its drawing
// requests and the X server's drawing.
//
//   key_to_pixels taps WINDOW GAP_MS KEY:COUNT...
//       each key tapped in turn (press, answer, release), GAP_MS apart;
//       per tap: "KEY FIRST_US COMPLETE_US PIXELS", the first damage, the end
//       of that burst of damage (the last change less than 2 ms after the one
//       before it) and the area drawn in it, or "KEY none" when nothing
//       changed within a second
//   key_to_pixels hold WINDOW KEY SECONDS
//       the key held down for SECONDS, the X server's auto-repeat pressing
//       it again; per press (the first sent, then each repeat): "KEY MS",
//       the milliseconds from the press to the window's first change, both
//       on the X server's own clock (a repeat is made inside the server, so
//       only its clock knows when), or "KEY none" when the next press came
//       before any change
//   key_to_pixels start COMMAND [ARGS...]
//       runs COMMAND and prints the microseconds from just before its
//       fork to the moment its first window's pixels have all been drawn once
//       (damage covering the whole window); the command is then killed
//   key_to_pixels push WIDTH HEIGHT COUNT
//       a yardstick: a window of that size of its own, a whole new frame
//       pushed into it from shared memory COUNT times; prints the median
//       microseconds from the push to its damage
//   key_to_pixels bare
//       the smallest X program that shows a frame (for "start" as a yardstick):
//       a 640 x 400 window, mapped, one image put, then it waits to be killed
//   key_to_pixels replay WIDTH HEIGHT FILE
//       the X server's own share of the diary's answers (for "taps" as a
//       yardstick): a window of that size answers the n-th key pressed in it
//       with the n-th drawing of FILE, the lines the diary writes with
//       DIARY98_TRACE_RESPONSE=drawing ("... drew copy X,Y,W,H,TO_X,TO_Y ...
//       push X,Y,W,H ..."), drawn as the diary draws: the copies inside the
//       window (graphics exposures on), then the pushes from shared memory
//       and a round trip; prints the window's id once it shows, then answers
//       until it is killed
//
// A C++ tool rather than a script over python3-xlib: the figures it takes are
// tenths of a millisecond, and each event decoded by an interpreter would add
// about as much; here the measuring side sleeps in poll() and costs a few
// microseconds per event.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Damage closer together than this belongs to one answer.
constexpr long long burst_gap_us = 2000;
// An answer that has not begun after this never will.
constexpr long long answer_limit_us = 1'000'000;
constexpr long long start_limit_us = 20'000'000;

struct Probe {
    Display* display = nullptr;
    int damage_event = 0;
};

Probe probe;

long long now_us()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000LL + t.tv_nsec / 1000;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "key_to_pixels: %s\n", what);
    std::exit(2);
}

void open_display()
{
    probe.display = XOpenDisplay(nullptr);
    if (!probe.display) fail("cannot open the display");
    int error_base, major, minor;
    if (!XDamageQueryExtension(probe.display, &probe.damage_event, &error_base))
        fail("the X server has no DAMAGE extension");
    int event_base;
    if (!XTestQueryExtension(probe.display, &event_base, &error_base, &major, &minor))
        fail("the X server has no XTEST extension");
}

// The next event, or false when none came by the deadline.
bool next_event(XEvent* event, long long deadline_us)
{
    for (;;) {
        if (XPending(probe.display)) {
            XNextEvent(probe.display, event);
            return true;
        }
        long long left = deadline_us - now_us();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(probe.display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>((left + 999) / 1000));
    }
}

bool is_damage(const XEvent& event) { return event.type == probe.damage_event + XDamageNotify; }

// Watches a window's pixels: every drawn rectangle is reported.
Damage watch(Window window)
{
    Damage damage = XDamageCreate(probe.display, window, XDamageReportRawRectangles);
    XSync(probe.display, False);
    return damage;
}

// Swallows whatever is pending until the window has been still for quiet_us.
void settle(long long quiet_us)
{
    XEvent event;
    while (next_event(&event, now_us() + quiet_us)) {}
}

struct Answer {
    long long first_us = -1;     // the first change after the key
    long long complete_us = -1;  // the end of that burst of changes
    long long pixels = 0;        // the area of the rectangles drawn in it
};

// Waits for the window's answer to something sent at sent_us.
Answer await_answer(long long sent_us)
{
    Answer answer;
    XEvent event;
    long long last = -1;
    while (next_event(&event, last < 0 ? sent_us + answer_limit_us : last + burst_gap_us)) {
        long long at = now_us();
        if (!is_damage(event)) continue;
        if (answer.first_us < 0) answer.first_us = at - sent_us;
        const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
        answer.pixels += static_cast<long long>(area.width) * area.height;
        last = at;
    }
    if (last >= 0) answer.complete_us = last - sent_us;
    return answer;
}

void print_answer(const char* key, const Answer& answer)
{
    if (answer.first_us < 0)
        std::printf("%s none\n", key);
    else
        std::printf("%s %lld %lld %lld\n", key, answer.first_us, answer.complete_us, answer.pixels);
    std::fflush(stdout);
}

KeyCode keycode_of(const char* name)
{
    KeySym sym = XStringToKeysym(name);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(probe.display, sym);
    if (code == 0) fail("unknown key name");
    return code;
}

long long send_key(KeyCode code, bool down)
{
    XTestFakeKeyEvent(probe.display, code, down ? True : False, CurrentTime);
    long long at = now_us();
    XFlush(probe.display);
    return at;
}

Window window_argument(const char* text)
{
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

int run_taps(int argc, char** argv)
{
    if (argc < 3) fail("usage: taps WINDOW GAP_MS KEY:COUNT...");
    Window window = window_argument(argv[0]);
    long long gap_us = std::atoll(argv[1]) * 1000;
    watch(window);
    settle(gap_us);
    for (int i = 2; i < argc; i++) {
        std::string key_and_count = argv[i];
        size_t colon = key_and_count.find(':');
        std::string name = key_and_count.substr(0, colon);
        int count = colon == std::string::npos ? 1 : std::atoi(key_and_count.c_str() + colon + 1);
        KeyCode code = keycode_of(name.c_str());
        for (int k = 0; k < count; k++) {
            Answer answer = await_answer(send_key(code, true));
            send_key(code, false);
            print_answer(name.c_str(), answer);
            settle(gap_us);
        }
    }
    return 0;
}

int run_hold(int argc, char** argv)
{
    if (argc != 3) fail("usage: hold WINDOW KEY SECONDS");
    Window window = window_argument(argv[0]);
    KeyCode code = keycode_of(argv[1]);
    long long until = now_us() + static_cast<long long>(std::atof(argv[2]) * 1e6);
    XSelectInput(probe.display, window, KeyPressMask);
    watch(window);
    settle(200'000);
    send_key(code, true);
    // Each press on the server's clock (the one sent, then each repeat), and
    // whether the window has changed since.
    Time pressed = 0;
    bool answered = true;
    XEvent event;
    while (next_event(&event, until)) {
        if (event.type == KeyPress) {
            if (!answered) std::printf("%s none\n", argv[1]);
            pressed = event.xkey.time;
            answered = false;
        } else if (is_damage(event) && !answered) {
            Time drawn = reinterpret_cast<const XDamageNotifyEvent&>(event).timestamp;
            std::printf("%s %lld\n", argv[1], static_cast<long long>(drawn - pressed));
            answered = true;
        }
    }
    if (!answered) std::printf("%s none\n", argv[1]);
    send_key(code, false);
    return 0;
}

// The first window the command creates, and its pixels' damage.
struct Started {
    Window window = 0;
    int width = 0, height = 0;
    long long covered = 0;  // damaged area so far, in pixels
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool frame_complete(Started* s, const XDamageNotifyEvent& damage)
{
    const XRectangle& r = damage.area;
    if (s->covered == 0) {
        s->left = r.x, s->top = r.y, s->right = r.x + r.width, s->bottom = r.y + r.height;
    } else {
        s->left = std::min<int>(s->left, r.x), s->top = std::min<int>(s->top, r.y);
        s->right = std::max(s->right, r.x + r.width),
        s->bottom = std::max(s->bottom, r.y + r.height);
    }
    s->covered += static_cast<long long>(r.width) * r.height;
    return s->left <= 0 && s->top <= 0 && s->right >= s->width && s->bottom >= s->height &&
           s->covered >= static_cast<long long>(s->width) * s->height;
}

int run_start(int argc, char** argv)
{
    if (argc < 1) fail("usage: start COMMAND [ARGS...]");
    Window root = DefaultRootWindow(probe.display);
    XSelectInput(probe.display, root, SubstructureNotifyMask);
    XSync(probe.display, False);
    long long started_at = now_us();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    Started s;
    XEvent event;
    long long answer = -1;
    while (answer < 0 && next_event(&event, started_at + start_limit_us)) {
        if (event.type == CreateNotify && s.window == 0 && !event.xcreatewindow.override_redirect) {
            s.window = event.xcreatewindow.window;
            s.width = event.xcreatewindow.width;
            s.height = event.xcreatewindow.height;
            XDamageCreate(probe.display, s.window, XDamageReportRawRectangles);
        } else if (event.type == ConfigureNotify && event.xconfigure.window == s.window) {
            s.width = event.xconfigure.width;
            s.height = event.xconfigure.height;
        } else if (is_damage(event)) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (damage.drawable == s.window && frame_complete(&s, damage))
                answer = now_us() - started_at;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (answer < 0) fail("the command showed no complete frame");
    std::printf("%lld\n", answer);
    return 0;
}

Window open_window(int width, int height)
{
    Display* d = probe.display;
    Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, 0);
    XSelectInput(d, window, StructureNotifyMask);
    XMapWindow(d, window);
    XEvent event;
    do XNextEvent(d, &event);
    while (event.type != MapNotify);
    return window;
}

XImage* frame_image(int width, int height, uint32_t colour)
{
    Display* d = probe.display;
    auto* pixels = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
    std::fill(pixels, pixels + static_cast<size_t>(width) * height, colour);
    return XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)),
                        ZPixmap, 0, reinterpret_cast<char*>(pixels), width, height, 32, 0);
}

// An image in memory shared with the X server, as a window drawn by SDL's
// software path pushes its pixels.
XImage* shared_image(int width, int height, XShmSegmentInfo* segment)
{
    Display* d = probe.display;
    XImage* image =
        XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)),
                        ZPixmap, nullptr, segment, width, height);
    if (!image) fail("no MIT-SHM image");
    segment->shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment->shmid < 0) fail("no shared memory");
    segment->shmaddr = image->data = static_cast<char*>(shmat(segment->shmid, nullptr, 0));
    segment->readOnly = False;
    XShmAttach(d, segment);
    XSync(d, False);
    shmctl(segment->shmid, IPC_RMID, nullptr);
    return image;
}

int run_push(int argc, char** argv)
{
    if (argc != 3) fail("usage: push WIDTH HEIGHT COUNT");
    int width = std::atoi(argv[0]), height = std::atoi(argv[1]), count = std::atoi(argv[2]);
    Window window = open_window(width, height);
    GC gc = XCreateGC(probe.display, window, 0, nullptr);
    XShmSegmentInfo segment{};
    XImage* image = shared_image(width, height, &segment);
    watch(window);
    settle(50'000);
    std::vector<long long> times;
    for (int i = 0; i < count; i++) {
        uint32_t colour = i % 2 ? 0x0000AA : 0xAAAAAA;
        for (int y = 0; y < height; y++) {
            auto* row = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
            std::fill(row, row + width, colour);
        }
        long long sent = now_us();
        XShmPutImage(probe.display, window, gc, image, 0, 0, 0, 0, width, height, False);
        XFlush(probe.display);
        Answer answer = await_answer(sent);
        if (answer.first_us >= 0) times.push_back(answer.complete_us);
        settle(5'000);
    }
    if (times.empty()) fail("no damage for the pushed frames");
    std::sort(times.begin(), times.end());
    std::printf("%lld\n", times[times.size() / 2]);
    return 0;
}

// What the diary drew for one answer, in window pixels.
struct Drawing {
    std::vector<std::array<int, 6>> copies;  // x, y, width, height, to x, to y
    std::vector<std::array<int, 4>> pushes;  // x, y, width, height
};

std::vector<Drawing> read_drawings(const char* path)
{
    std::vector<Drawing> drawings;
    FILE* f = std::fopen(path, "r");
    if (!f) fail("cannot read the drawings");
    char line[65536];
    while (std::fgets(line, sizeof line, f)) {
        const char* at = std::strstr(line, " drew");
        if (!at) continue;
        Drawing drawing;
        char kind[8];
        int n = 0;
        for (at += 5; std::sscanf(at, " %7s%n", kind, &n) == 1; at += n) {
            at += n;
            std::array<int, 6> r{};
            if (std::strcmp(kind, "copy") == 0 &&
                std::sscanf(at, " %d,%d,%d,%d,%d,%d%n", &r[0], &r[1], &r[2], &r[3], &r[4], &r[5],
                            &n) == 6)
                drawing.copies.push_back(r);
            else if (std::strcmp(kind, "push") == 0 &&
                     std::sscanf(at, " %d,%d,%d,%d%n", &r[0], &r[1], &r[2], &r[3], &n) == 4)
                drawing.pushes.push_back({r[0], r[1], r[2], r[3]});
            else
                break;
        }
        drawings.push_back(drawing);
    }
    std::fclose(f);
    if (drawings.empty()) fail("no drawings in the file");
    return drawings;
}

int run_replay(int argc, char** argv)
{
    if (argc != 3) fail("usage: replay WIDTH HEIGHT FILE");
    int width = std::atoi(argv[0]), height = std::atoi(argv[1]);
    std::vector<Drawing> drawings = read_drawings(argv[2]);
    Display* d = probe.display;
    Window window = open_window(width, height);
    XSelectInput(d, window, StructureNotifyMask | KeyPressMask);
    XGCValues values{};
    values.graphics_exposures = True;
    GC gc = XCreateGC(d, window, GCGraphicsExposures, &values);
    XShmSegmentInfo segment{};
    XImage* image = shared_image(width, height, &segment);
    for (int y = 0; y < height; y++) {
        auto* row = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; x++) row[x] = static_cast<uint32_t>((x / 8 + y / 16) * 0x010307);
    }
    XShmPutImage(d, window, gc, image, 0, 0, 0, 0, width, height, False);
    XSync(d, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);
    size_t answered = 0;
    for (XEvent event;;) {
        XNextEvent(d, &event);
        if (event.type != KeyPress) continue;
        const Drawing& drawing = drawings[answered++ % drawings.size()];
        for (const auto& c : drawing.copies)
            XCopyArea(d, window, window, gc, c[0], c[1], static_cast<unsigned>(c[2]),
                      static_cast<unsigned>(c[3]), c[4], c[5]);
        XFlush(d);
        for (const auto& p : drawing.pushes)
            XShmPutImage(d, window, gc, image, p[0], p[1], p[0], p[1], static_cast<unsigned>(p[2]),
                         static_cast<unsigned>(p[3]), False);
        XSync(d, False);
    }
}

int run_bare()
{
    Window window = open_window(640, 400);
    GC gc = XCreateGC(probe.display, window, 0, nullptr);
    XPutImage(probe.display, window, gc, frame_image(640, 400, 0x0000AA), 0, 0, 0, 0, 640, 400);
    XSync(probe.display, False);
    pause();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) fail("usage: key_to_pixels taps|hold|start|push|bare|replay ...");
    open_display();
    std::string mode = argv[1];
    if (mode == "taps") return run_taps(argc - 2, argv + 2);
    if (mode == "hold") return run_hold(argc - 2, argv + 2);
    if (mode == "start") return run_start(argc - 2, argv + 2);
    if (mode == "push") return run_push(argc - 2, argv + 2);
    if (mode == "bare") return run_bare();
    if (mode == "replay") return run_replay(argc - 2, argv + 2);
    fail("unknown mode");
}
