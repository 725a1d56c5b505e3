// What a thread that polls a 250 ms cadence with 1 ms sleeps costs while it
// has nothing to do: its wakeups per second and processor time per hour, as
// the kernel counts them for that thread.
//
//   poll_loop_wakeups [SECONDS]     (default 10)
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct ThreadCost {
    long switches = 0;  // voluntary + involuntary context switches
    double cpuSeconds = 0;
};

ThreadCost threadCost() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    ThreadCost cost;
    cost.switches = usage.ru_nvcsw + usage.ru_nivcsw;
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return cost;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (!(seconds > 0 && seconds <= 3600)) {
        std::fprintf(stderr, "usage: poll_loop_wakeups [SECONDS]   (0 < SECONDS <= 3600)\n");
        return 2;
    }
    ThreadCost before{};
    ThreadCost after{};
    double elapsed = 0;
    std::thread poller([&] {
        using Clock = std::chrono::steady_clock;
        before = threadCost();
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        auto cycleStart = start;
        for (;;) {
            const auto now = Clock::now();
            if (now >= end) break;
            // The cycle's work would go here once 250 ms have passed.
            if (now - cycleStart >= std::chrono::milliseconds(250)) cycleStart = now;
            timespec oneMs{0, 1000000};
            nanosleep(&oneMs, nullptr);
        }
        after = threadCost();
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    });
    poller.join();

    const double wakeups = static_cast<double>(after.switches - before.switches) / elapsed;
    const double cpuPerHour = (after.cpuSeconds - before.cpuSeconds) / elapsed * 3600.0;
    std::printf("1 ms polling loop over %.1f s: %.1f wakeups/s, %.2f CPU s/h\n", elapsed, wakeups, cpuPerHour);
    return 0;
}
