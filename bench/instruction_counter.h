// The instructions a benchmark runs, counted by the processor (perf_event_open):
// unlike time, a machine busy with other work does not change them, so they
// show how a cost grows where time is too noisy to.
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

// Counts this thread's instructions in user space; works() is false where
// the kernel or the machine offers no counter.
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
    void start()
    {
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    // The instructions since start().
    uint64_t stop()
    {
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        uint64_t instructions = 0;
        if (read(fd_, &instructions, sizeof instructions) != sizeof instructions) return 0;
        return instructions;
    }

  private:
    int fd_;
};
