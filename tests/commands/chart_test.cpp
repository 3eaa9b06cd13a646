// diary98 chart: the PDF drawn where the page's layout puts each thing (read
// back through poppler's pdftoppm and pdftotext), PNG and SVG from the same
// drawing, and the command lines it refuses.
#include <cmath>
#include <cstdlib>
#include <regex>

#include "commands/chart_layout.h"
#include "commands_fixture.h"

namespace {

using namespace chart_layout;

constexpr Month september{2026, 9}, october{2026, 10}, november{2026, 11}, december{2026, 12};

// 病院、薬〜 with the wave dash 8160h.
constexpr char hospital[] = "\x95"
                            "a\x89@\x81"
                            "A\x96\xf2\x81`";

struct Pixel {
    int r, g, b;
};

// A page as pdftoppm renders it: binary PPM, "P6 width height 255" then RGB.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    double scale = 0;  // pixels per point

    // The pixel under a point of the page.
    Pixel at(double x, double y) const
    {
        int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
        EXPECT_TRUE(px >= 0 && px < width && py >= 0 && py < height);
        size_t i = 3 * (static_cast<size_t>(py) * width + px);
        auto c = [&](size_t k) { return static_cast<int>(static_cast<unsigned char>(rgb[i + k])); };
        return {c(0), c(1), c(2)};
    }
};

Picture render_first_page(const std::filesystem::path& pdf, int dpi)
{
    std::string prefix = (pdf.parent_path() / "page").string();
    std::string command = "pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + pdf.string() +
                          "' '" + prefix + "'";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << command << " (poppler-utils: scripts/deps --test)";
    std::string ppm = read_bytes(prefix + ".ppm");
    Picture p;
    p.scale = dpi / 72.0;
    int consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &p.width, &p.height, &consumed) == 2)
        p.rgb = ppm.substr(static_cast<size_t>(consumed) + 1);
    EXPECT_EQ(p.rgb.size(), 3u * p.width * p.height) << "no page rendered";
    return p;
}

std::string command_output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe) pclose(pipe);
    return out;
}

bool is_line_blue(Pixel p) { return p.b > 150 && p.r < 90 && p.g < 140; }
bool is_mark_red(Pixel p) { return p.r > 170 && p.g < 100 && p.b < 100; }
bool is_period_red(Pixel p) { return p.r > 120 && p.g < 80 && p.b < 100; }
bool is_dark(Pixel p) { return p.r < 80 && p.g < 80 && p.b < 80; }
bool is_light(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool is_ink(Pixel p) { return p.r < 140 && p.g < 140 && p.b < 140; }

// A straight stretch of the page read pixel by pixel: how many are of the
// kind, and in how many runs (a solid line is one run, a dashed one many).
struct Stretch {
    int samples = 0, marked = 0, runs = 0;
};
Stretch along(const Picture& page, double x1, double y1, double x2, double y2, bool (*is)(Pixel))
{
    Stretch s;
    s.samples = static_cast<int>(std::hypot(x2 - x1, y2 - y1) * page.scale);
    bool before = false;
    for (int i = 0; i < s.samples; i++) {
        double f = (i + 0.5) / s.samples;
        bool marked = is(page.at(x1 + f * (x2 - x1), y1 + f * (y2 - y1)));
        s.marked += marked;
        s.runs += marked && !before;
        before = marked;
    }
    return s;
}

// Whether any pixel of the box is of the kind.
bool any_in(const Picture& page, double left, double top, double right, double bottom,
            bool (*is)(Pixel))
{
    for (double y = top; y < bottom; y += 1 / page.scale)
        if (along(page, left, y, right, y, is).marked > 0) return true;
    return false;
}

// October: 36.23 on days 1..6, 36.32 on day 7, 36.20 on day 8, then twelve
// days at 36.70 and back to 36.25: a shift with its first high day on the 9th
// over the six days 3..8, coverline 36.32, the high phase to the 20th.
MonthRecords october_with_a_shift()
{
    MonthRecords m(october);
    for (int day = 1; day <= 31; day++) {
        const char* t = day <= 6    ? "36.23"
                        : day == 7  ? "36.32"
                        : day == 8  ? "36.2"
                        : day <= 20 ? "36.7"
                                    : "36.25";
        m.day(day, t);
    }
    m.day(9, "36.7", "1", hospital);
    return m;
}

class ChartTest : public CommandTest {
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        write_month(september, MonthRecords(september).day(30, "36.4"));
        write_month(october, october_with_a_shift());
        write_month(november, MonthRecords(november).day(1, "36.3").day(2, "36.35"));
        // Above the scale: drawn on its upper edge, with an arrow.
        write_month(december, MonthRecords(december).day(10, "37.8").day(11, "36.4"));
    }
};

TEST_F(ChartTest, PdfOfTheLastThreeMonthsDrawsEachThingWhereTheLayoutPutsIt)
{
    Outcome r = run({"chart", "-o", "chart.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Picture page = render_first_page(dir_ / "chart.pdf", 144);
    ASSERT_EQ(page.width, std::lround(page_width * 2));

    // October 3rd's reading, 36.23, on a flat stretch of the line.
    EXPECT_TRUE(is_line_blue(page.at(day_centre(2), temperature_y(36.23))));
    EXPECT_FALSE(is_line_blue(page.at(day_centre(2), temperature_y(36.23) - 4)));
    EXPECT_FALSE(is_line_blue(page.at(day_centre(2), temperature_y(36.23) + 4)));
    // The coverline at 36.32, over the high days too (here the 15th, whose
    // reading is far above), and no further than the high phase.
    double coverline = temperature_y(36.32);
    EXPECT_GT(along(page, day_left(14), coverline, day_left(15), coverline, is_mark_red).marked, 0);
    EXPECT_EQ(
        along(page, day_left(14), coverline - 4, day_left(15), coverline - 4, is_mark_red).marked,
        0);
    EXPECT_EQ(along(page, day_left(23), coverline, day_left(26), coverline, is_mark_red).marked, 0);
    // The shift: a vertical line just before the 9th, the first high day
    // (read above the coverline's label).
    double above_label = temperature_y(36.8);
    Stretch shift = along(page, day_left(8), plot_top + 1, day_left(8), above_label, is_mark_red);
    EXPECT_GT(shift.marked, 0);
    EXPECT_EQ(along(page, day_left(7), plot_top + 1, day_left(7), above_label, is_mark_red).marked,
              0);
    // In black and white both are told from a month boundary by their
    // dashes: many runs where the boundary is one.
    EXPECT_GE(shift.runs, 15) << "the shift line is dashed";
    EXPECT_LT(shift.marked, shift.samples * 3 / 4);
    Stretch cover = along(page, day_left(9), coverline, day_left(19), coverline, is_mark_red);
    EXPECT_GE(cover.runs, 8) << "the coverline is dashed";
    EXPECT_LT(cover.marked, cover.samples * 9 / 10);
    Stretch boundary =
        along(page, day_left(31), plot_top + 1, day_left(31), temperature_y(36.5), is_dark);
    EXPECT_EQ(boundary.runs, 1) << "the month boundary is solid";
    EXPECT_GT(boundary.marked, boundary.samples * 97 / 100);
    // October ends after 31 days: the boundary is there, not a day earlier.
    EXPECT_TRUE(is_dark(page.at(day_left(31), temperature_y(37.325))));
    EXPECT_TRUE(is_light(page.at(day_left(30), temperature_y(37.325))));
    // December 10th, 37.8: on the upper edge with an arrow above it.
    int december_10 = 31 + 30 + 9;
    EXPECT_TRUE(is_line_blue(page.at(day_centre(december_10), plot_top - 3)));
    EXPECT_FALSE(is_line_blue(page.at(day_centre(december_10 + 1), plot_top - 3)));

    std::string text =
        command_output("pdftotext -layout '" + (dir_ / "chart.pdf").string() + "' -");
    for (const char* expected :
         {"基礎体温表", "2026年10月〜2026年12月", "2026年11月", "カバーライン 36.32", "10/09",
          "病院、薬〜", "避妊の方法ではありません"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_EQ(text.find("2026年9月"), std::string::npos) << "September is not among the last three";

    // The scale's labels stand where the readings are drawn: "36.5" is
    // centred on the height of 36.5.
    std::string boxes = command_output("pdftotext -bbox '" + (dir_ / "chart.pdf").string() + "' -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        boxes, m, std::regex("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">36\\.5<")));
    EXPECT_NEAR((std::stod(m[1]) + std::stod(m[2])) / 2, temperature_y(36.5), 1.0);
}

// 生理, 生理4日目, 月経 and 月経2日目; よく眠れた (no period).
constexpr char period[] = "\x90\xb6\x97\x9d";
constexpr char period_day_4[] = "\x90\xb6\x97\x9d"
                                "4\x93\xfa\x96\xda";
constexpr char menses[] = "\x8c\x8e\x8co";
constexpr char menses_day_2[] = "\x8c\x8e\x8co"
                                "2\x93\xfa\x96\xda";
constexpr char slept_well[] = "\x82\xe6\x82\xad\x96\xb0\x82\xea\x82\xbd";

// October charted alone: the period began on September 28th (the month
// before, read for it) and ran into October 1st; the next came on the 26th.
// No reading on the 15th, in the high phase, nor on the 31st.
class CycleChartTest : public CommandTest {
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        write_month(september, MonthRecords(september)
                                   .day(28, "", "", period)
                                   .day(29, "", "", period)
                                   .day(30, "", "", period));
        MonthRecords m = october_with_a_shift();
        m.day(1, "36.23", "", period_day_4).day(2, "36.23", "", slept_well).day(15, "");
        m.day(26, "36.25", "", menses).day(27, "36.25", "", menses_day_2).day(31, "");
        write_month(october, m);
    }

    Picture chart_of_october(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments = {"chart", "2026-10", "2026-10", "-o", "c.pdf"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        Outcome r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        return render_first_page(dir_ / "c.pdf", 144);
    }
    std::string text_of_october() const
    {
        return command_output("pdftotext -layout '" + (dir_ / "c.pdf").string() + "' -");
    }
};

// The box of a day's slot in one of the rows under the plot.
struct Cell {
    double left, top, right, bottom;
};
Cell cell(int slot, double row_top)
{
    return {day_left(slot) + 0.5, row_top, day_left(slot + 1) - 0.5, row_top + row_height - 1};
}
bool any_in(const Picture& page, Cell c, bool (*is)(Pixel))
{
    return any_in(page, c.left, c.top, c.right, c.bottom, is);
}

TEST_F(CycleChartTest, PeriodDaysCycleDaysAndAMissedReadingAreWhereTheLayoutPutsThem)
{
    Picture page = chart_of_october();
    // The line breaks at the 15th: nothing between the 14th and the 16th,
    // both at 36.7, where it runs between the 13th and the 14th.
    double high = temperature_y(36.7);
    EXPECT_TRUE(is_line_blue(page.at(day_left(13), high)));
    for (double x : {day_left(14), day_centre(14), day_left(15)})
        EXPECT_FALSE(is_line_blue(page.at(x, high))) << "the line bridges the 15th at x " << x;
    EXPECT_TRUE(is_line_blue(page.at(day_centre(15), high))) << "it resumes on the 16th";

    // The period row: the 1st, 26th and 27th are marked, the 2nd and 25th not.
    for (int slot : {0, 25, 26})
        EXPECT_TRUE(any_in(page, cell(slot, period_row_top), is_period_red)) << "day " << slot + 1;
    for (int slot : {1, 24})
        EXPECT_FALSE(any_in(page, cell(slot, period_row_top), is_period_red)) << "day " << slot + 1;
    // Every day is in a cycle: a number in each cell of the cycle row, up to
    // the last reading of the last cycle, which has no next period yet.
    for (int slot : {0, 24, 25, 29})
        EXPECT_TRUE(any_in(page, cell(slot, cycle_row_top), is_ink)) << "day " << slot + 1;
    EXPECT_FALSE(any_in(page, cell(30, cycle_row_top), is_ink))
        << "the 31st, after the last reading";

    // Counted from September 28th: October 1st is the cycle's 4th day, the
    // 26th the next cycle's first.
    std::string text = text_of_october();
    EXPECT_TRUE(std::regex_search(text, std::regex("周期日 4 5 6 7 8 9 ")))
        << "the cycle days from the 1st\n"
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("28 1 2 3 4 5\\s*\\n"))) << text;
    // The cycle's length, and its high phase from the 9th (the first high
    // day) to the 25th, the day before the next period.
    EXPECT_TRUE(std::regex_search(text, std::regex("周期 9/28〜10/25\\s+28日\\s+高温期 17日")))
        << text;
    // The last cycle has no next period yet: counted to its last reading,
    // and the rule found no shift in it, which is all that is said.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("周期 10/26〜\\s+5日目（10/30）まで\\s+3 over 6 の上昇なし")))
        << text;
    EXPECT_NE(text.find("月経：日記に「生理」「月経」とある日"), std::string::npos) << text;
}

TEST_F(CycleChartTest, ThePeriodWordsAreTheUsersToSet)
{
    // None of the days says 出血: no period days, no cycles.
    Picture page = chart_of_october({"--period-words", "出血"});
    for (int slot : {0, 25, 26}) {
        EXPECT_FALSE(any_in(page, cell(slot, period_row_top), is_period_red)) << slot;
        EXPECT_FALSE(any_in(page, cell(slot, cycle_row_top), is_ink)) << slot;
    }
    std::string text = text_of_october();
    EXPECT_EQ(text.find("周期 "), std::string::npos) << text;
    EXPECT_NE(text.find("月経：日記に「出血」とある日"), std::string::npos) << text;

    // 月経 alone: the period of September is not seen, so the first cycle
    // starts on the 26th and the days before it have no number.
    page = chart_of_october({"--period-words", "月経"});
    EXPECT_FALSE(any_in(page, cell(0, period_row_top), is_period_red));
    EXPECT_FALSE(any_in(page, cell(0, cycle_row_top), is_ink));
    EXPECT_TRUE(any_in(page, cell(25, period_row_top), is_period_red));
    EXPECT_TRUE(any_in(page, cell(25, cycle_row_top), is_ink));
    text = text_of_october();
    EXPECT_EQ(text.find("周期 9/28"), std::string::npos) << text;
    EXPECT_NE(text.find("周期 10/26〜"), std::string::npos) << text;

    // An empty list marks nothing.
    page = chart_of_october({"--period-words", ""});
    EXPECT_FALSE(any_in(page, cell(25, period_row_top), is_period_red));
    EXPECT_NE(text_of_october().find("月経（読む言葉なし）"), std::string::npos);
}

TEST_F(ChartTest, ALongRangeTakesAPageForEachThreeMonths)
{
    Outcome r = run({"chart", "2026-09", "2026-12", "-o", "long.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string info = command_output("pdfinfo '" + (dir_ / "long.pdf").string() + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    std::string text = command_output("pdftotext '" + (dir_ / "long.pdf").string() + "' -");
    EXPECT_TRUE(std::regex_search(text, std::regex("2\\s*/\\s*2"))) << "page 2 of 2";
    EXPECT_NE(text.find("2026年9月"), std::string::npos);
}

TEST_F(ChartTest, TenYearsAreTheLongestRange)
{
    Outcome r = run({"chart", "2017-01", "2026-12", "-o", "ten.pdf"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string info = command_output("pdfinfo '" + (dir_ / "ten.pdf").string() + "'");
    EXPECT_NE(info.find("Pages:           40"), std::string::npos) << info;
}

TEST_F(ChartTest, PngAndSvgComeFromTheSameDrawing)
{
    Outcome png = run({"chart", "2026-10", "2026-10", "-o", "chart.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "") << "one page keeps the name it was given";
    std::string bytes = read_bytes(dir_ / "chart.png");
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), std::lround(page_width * png_scale));
    EXPECT_EQ(be32(20), std::lround(page_height * png_scale));

    Outcome svg = run({"chart", "2026-10", "-o", "chart.svg"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    std::string drawing = read_bytes(dir_ / "chart.svg");
    EXPECT_NE(drawing.find("<svg"), std::string::npos);
    EXPECT_NE(drawing.find("width=\"841.89pt\""), std::string::npos);
    // From October to the last month with a file: one page high.
    EXPECT_NE(drawing.find("height=\"595.28pt\""), std::string::npos);
}

// Every day written, a period of four days every three weeks: a page of
// texts after each chart page, since five cycles take two rows under it.
class PngPagesTest : public CommandTest {
  protected:
    void write_months(Month first, int months) const
    {
        int day_count = 0;
        std::optional<Month> m = first;
        for (int i = 0; i < months; i++, m = next_month(*m)) {
            MonthRecords records(*m);
            for (int day = 1; day <= days_in_month_of(m->year, m->month); day++, day_count++)
                records.day(day, day_count % 21 < 14 ? "36.25" : "36.7", "",
                            day_count % 21 < 4 ? period : slept_well);
            write_month(*m, records);
        }
    }
};

bool is_png_of_a_page(const std::string& bytes)
{
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    return bytes.size() > 32 && bytes.starts_with("\x89PNG\r\n\x1a\n") &&
           be32(16) == std::lround(page_width * png_scale) &&
           be32(20) == std::lround(page_height * png_scale) &&
           bytes.substr(bytes.size() - 8, 4) == "IEND";
}

TEST_F(PngPagesTest, FiftyPagesAreAPngEachNamedOnStandardOutput)
{
    write_months({2020, 1}, 75);
    Outcome r = run({"chart", "2020-01", "2026-03", "-o", "c.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string names;
    for (int page = 1; page <= 50; page++) {
        std::string name = "c-" + std::to_string(page) + ".png";
        names += name + "\n";
        EXPECT_TRUE(is_png_of_a_page(read_bytes(dir_ / name))) << name;
    }
    EXPECT_EQ(r.out, names);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c-51.png"));
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().extension() == ".dat")
            << entry.path() << " left behind";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool address_sanitizer = false;
#endif

// A page is drawn and written before the next: ten years take no more
// memory than one year, as PNG and as PDF.
TEST_F(PngPagesTest, TenYearsTakeTheMemoryOfOne)
{
    if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer keeps what is freed for a while";
    write_months({2017, 1}, 120);
    for (const char* ending : {".png", ".pdf"}) {
        Outcome year = run({"chart", "2026-01", "2026-12", "-o", std::string("year") + ending});
        Outcome all = run({"chart", "2017-01", "2026-12", "-o", std::string("all") + ending});
        ASSERT_EQ(year.status, 0) << year.err;
        ASSERT_EQ(all.status, 0) << all.err;
        EXPECT_LT(all.peak_memory_kb, year.peak_memory_kb * 3 / 2)
            << ending << ": 120 months took " << all.peak_memory_kb << " KB, 12 months "
            << year.peak_memory_kb << " KB";
    }
}

TEST_F(ChartTest, DefaultNameIsTheRangeAndIsPrinted)
{
    Outcome r = run({"chart", "--dir", ".", "2026-11"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "chart-2026-11-2026-12.pdf\n");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "chart-2026-11-2026-12.pdf"));
}

// The README's chart: its three months import whole and show three cycles' shifts.
TEST_F(CommandTest, TheReadmeSampleImportsAndChartsItsThreeShiftsAndCycles)
{
    std::filesystem::path docs = std::filesystem::path(DIARY98_SOURCE_DIR) / "docs";
    Outcome imported = run({"import", (docs / "chart-sample.csv").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    Outcome chart = run({"chart", "-o", "sample.pdf"});
    ASSERT_EQ(chart.status, 0) << chart.err;
    std::string text = command_output("pdftotext '" + (dir_ / "sample.pdf").string() + "' -");
    int coverlines = 0;
    for (size_t at = 0; (at = text.find("カバーライン", at)) != std::string::npos; at++)
        coverlines++;
    EXPECT_EQ(coverlines, 3 + 2) << "three labels, the legend and the note at the foot\n" << text;
    std::string layout =
        command_output("pdftotext -layout '" + (dir_ / "sample.pdf").string() + "' -");
    for (const char* cycle :
         {"周期 10/01〜10/29\\s+29日\\s+高温期 14日", "周期 10/30〜11/27\\s+29日\\s+高温期 14日",
          "周期 11/28〜\\s+34日目（12/31）まで\\s+高温期 18日目まで"})
        EXPECT_TRUE(std::regex_search(layout, std::regex(cycle))) << cycle << " in\n" << layout;

    // The README shows what the program draws now, as the README says to
    // make it (pixels differing by more than a trace of anti-aliasing are
    // counted).
    Outcome png = run({"chart", "-o", "sample.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    std::string compare = "compare -metric AE -fuzz 25% '" + (docs / "chart-sample.png").string() +
                          "' '" + (dir_ / "sample.png").string() + "' null: 2>&1";
    std::string differing = command_output(compare);
    ASSERT_TRUE(std::regex_search(differing, std::regex("^[0-9]")))
        << compare << ": " << differing << " (ImageMagick: scripts/deps --test)";
    long pixels = std::lround(page_width * png_scale) * std::lround(page_height * png_scale);
    EXPECT_LT(std::atof(differing.c_str()), pixels / 1000.0)
        << compare << ": " << differing
        << " (make it again: diary98 chart --dir sample -o docs/chart-sample.png)";
}

// Under a Japanese locale fontconfig names the family IPAexゴシック first;
// the chart still finds it, and without it says so before any file is made.
TEST_F(ChartTest, TheFontIsFoundUnderEveryLocaleAndItsAbsenceIsSaidFirst)
{
    const Environment locales[] = {{{"LANG", "ja_JP.UTF-8"}},
                                   {{"LC_ALL", "ja_JP.UTF-8"}},
                                   {{"FC_LANG", "ja"}},
                                   {{"LANG", "C"}}};
    for (const Environment& environment : locales) {
        SCOPED_TRACE(environment[0].first + "=" + environment[0].second);
        Outcome r = run({"chart", "-o", "c.pdf"}, environment);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string fonts = command_output("pdffonts '" + (dir_ / "c.pdf").string() + "'");
        EXPECT_NE(fonts.find("IPAexGothic"), std::string::npos) << fonts;
        std::filesystem::remove(dir_ / "c.pdf");
    }
    write_bytes(dir_ / "no-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    Outcome r =
        run({"chart", "-o", "c.pdf"},
            {{"FONTCONFIG_FILE", (dir_ / "no-fonts.conf").string()}, {"LANG", "ja_JP.UTF-8"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the font IPAexGothic is missing (Debian's fonts-ipaexfont-gothic)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c.pdf"));
}

TEST_F(ChartTest, WrongRangesNamesAndFoldersAreRefusedAndNothingIsWritten)
{
    std::filesystem::create_directory(dir_ / "empty");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"chart", "2026-12", "2026-10", "-o", "c.pdf"}, 2, "2026-10 comes before 2026-12"},
        {{"chart", "abc", "-o", "c.pdf"}, 2, "abc: not a month"},
        {{"chart", "2026-10", "2026-11", "2026-12", "-o", "c.pdf"}, 2, "at most two months"},
        {{"chart", "-o", "c.gif"}, 2, "c.gif: the name must end in .pdf, .png or .svg"},
        {{"chart", "1900-01", "9999-12", "-o", "c.pdf"},
         2,
         "1900-01 to 9999-12 is 97200 months; a chart covers at most 120 (chart them in parts)"},
        {{"chart", "2016-12", "2026-12", "-o", "c.pdf"}, 2, "is 121 months"},
        {{"chart", "1990-01", "-o", "c.pdf"}, 2, "1990-01 to 2026-12 is 444 months"},
        {{"chart", "--frobnicate"}, 2, "unrecognized option"},
        {{"chart", "-o", "c.pdf", "--period-words"}, 2, "requires an argument"},
        {{"chart", "--dir", "empty", "-o", "c.pdf"}, 1, "no month files in empty"},
        {{"chart", "--dir", "missing", "-o", "c.pdf"}, 1, "missing: No such file or directory"},
        {{"chart", "-o", "no/such/folder/c.pdf"},
         1,
         "no/such/folder/c.pdf: No such file or directory"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "c.pdf")) << c.message;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "c.gif")) << c.message;
    }
}

}  // namespace
