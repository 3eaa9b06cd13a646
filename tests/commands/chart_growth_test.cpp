// The chart's cost per month stays the same as the chart grows: counted in
// the processor's instructions (which a busy machine does not change, as it
// changes time), drawing 12 months and 240, every day filled in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "commands/chart.h"

namespace {

// A counter of the instructions this thread runs in user space; none where
// the kernel or the machine offers none.
class InstructionCounter {
  public:
    InstructionCounter()
    {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter()
    {
        if (fd_ >= 0) close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool works() const { return fd_ >= 0; }
    template <typename Work> uint64_t count(const Work& work)
    {
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
        work();
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        uint64_t instructions = 0;
        if (read(fd_, &instructions, sizeof instructions) != sizeof instructions) return 0;
        return instructions;
    }

  private:
    int fd_;
};

// Months from 2000-01 with every day's reading, SEX and diary text: 28-day
// cycles, a period of five days each.
Chart filled_chart(int months)
{
    Chart chart;
    std::optional<Month> m = Month{2000, 1};
    chart.from = *m;
    for (int i = 0, count = 0; i < months; i++, m = next_month(*m)) {
        chart.to = *m;
        for (int day = 1; day <= days_in_month_of(m->year, m->month); day++, count++) {
            int cycle_day = count % 28;
            double t = (cycle_day < 14 ? 36.25 : 36.7) + (count * 7 % 11) / 100.0;
            std::string diary = cycle_day < 5 ? "生理" : "朝は少し寒い〜体温を測って病院へ行く";
            chart.days.push_back({*m, day, t, count % 4 == 1 ? "1" : "", diary});
        }
    }
    read_shifts_and_cycles(&chart, default_period_words);
    return chart;
}

TEST(ChartGrowth, AMonthCostsTheSameInAChartOfTwentyYearsAsInOneOfAYear)
{
    InstructionCounter counter;
    if (!counter.works()) GTEST_SKIP() << "no instruction counter here (perf_event_open)";
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    auto per_month = [&](int months, ChartFormat format) {
        Chart chart = filled_chart(months);
        std::string error;
        bool drawn = true;
        uint64_t instructions =
            counter.count([&] { drawn = draw_chart(chart, null, format, &error); });
        EXPECT_TRUE(drawn) << error;
        return static_cast<double>(instructions) / months;
    };
    for (ChartFormat format : {ChartFormat::pdf, ChartFormat::svg}) {
        per_month(12, format);  // the font and its glyphs, once
        double year = per_month(12, format), twenty_years = per_month(240, format);
        EXPECT_LT(twenty_years, year * 1.25)
            << "instructions a month: " << year << " in 12 months, " << twenty_years << " in 240";
    }
    close(null);
}

}  // namespace
