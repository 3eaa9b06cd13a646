// diary98 chart: the PDF drawn where the page's layout puts each thing (read
// back through poppler's pdftoppm and pdftotext), PNG and SVG from the same
// drawing, and the command lines it refuses.
#include <cmath>
#include <cstdlib>
#include <regex>

#include "commands_fixture.h"
#include "tools/chart_layout.h"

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
bool is_dark(Pixel p) { return p.r < 80 && p.g < 80 && p.b < 80; }
bool is_light(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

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
    EXPECT_TRUE(is_mark_red(page.at(day_centre(14), temperature_y(36.32))));
    EXPECT_FALSE(is_mark_red(page.at(day_centre(14), temperature_y(36.32) - 4)));
    EXPECT_FALSE(is_mark_red(page.at(day_centre(24), temperature_y(36.32))));
    // The shift: a vertical line just before the 9th, the first high day.
    EXPECT_TRUE(is_mark_red(page.at(day_left(8), temperature_y(37.2))));
    EXPECT_FALSE(is_mark_red(page.at(day_left(7), temperature_y(37.2))));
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

TEST_F(ChartTest, DefaultNameIsTheRangeAndIsPrinted)
{
    Outcome r = run({"chart", "--dir", ".", "2026-11"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "chart-2026-11-2026-12.pdf\n");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "chart-2026-11-2026-12.pdf"));
}

// The README's chart: its three months import whole and show three cycles' shifts.
TEST_F(CommandTest, TheReadmeSampleImportsAndChartsItsThreeShifts)
{
    std::string sample =
        (std::filesystem::path(DIARY98_SOURCE_DIR) / "docs" / "chart-sample.csv").string();
    Outcome imported = run({"import", sample});
    ASSERT_EQ(imported.status, 0) << imported.err;
    Outcome chart = run({"chart", "-o", "sample.pdf"});
    ASSERT_EQ(chart.status, 0) << chart.err;
    std::string text = command_output("pdftotext '" + (dir_ / "sample.pdf").string() + "' -");
    int coverlines = 0;
    for (size_t at = 0; (at = text.find("カバーライン", at)) != std::string::npos; at++)
        coverlines++;
    EXPECT_EQ(coverlines, 3 + 1) << "three labels and the note at the foot\n" << text;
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
