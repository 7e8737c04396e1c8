// Watches the screen's pixels while a program starts (or, without a
// program, from now on) and prints when something was painted and when the
// screen settled, measured from the launch:
//
//   nuvrela-bench-screenwatch [options] [-- program [args...]]
//
//   --interval-ms N    sampling period (10)
//   --min-colours N    "painted": at least N distinct colours on the grid (12)
//   --marker RRGGBB    also wait for "marker": at least --marker-share of the
//                      grid shows exactly this colour (a test page's
//                      background)
//   --marker-share F   (0.15)
//   --settle-ms N      "settled": after the last awaited event the grid
//                      stayed unchanged for N ms (1000); 0: do not wait
//   --timeout-ms N     give up after N ms (30000)
//   --leave-running    do not end the program afterwards
//
// Prints "painted-ms <ms>", "marker-ms <ms>", "settled-ms <ms>" (the last
// change before the quiet period) and, when the program ended by itself
// meanwhile, "exited-ms <ms> status <n>". Exit 0 when everything awaited
// happened, 2 on timeout, 1 on usage or display errors.

#include "ProcessTree.h"
#include "ScreenSampler.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono;

namespace {
int usage()
{
    std::fprintf(stderr, "usage: nuvrela-bench-screenwatch [--interval-ms N] [--min-colours N] [--marker RRGGBB] "
                         "[--marker-share F] [--settle-ms N] [--timeout-ms N] [--leave-running] "
                         "[-- program [args...]]\n");
    return 1;
}

double msSince(steady_clock::time_point start, steady_clock::time_point t)
{
    return duration<double, std::milli>(t - start).count();
}
} // namespace

int main(int argc, char *argv[])
{
    long intervalMs = 10;
    long minColours = 12;
    long settleMs = 1000;
    long timeoutMs = 30000;
    double markerShare = 0.15;
    long marker = -1;
    bool leaveRunning = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        const bool hasValue = first + 1 < argc;
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--leave-running")
            leaveRunning = true;
        else if (arg == "--interval-ms" && hasValue)
            intervalMs = std::atol(argv[++first]);
        else if (arg == "--min-colours" && hasValue)
            minColours = std::atol(argv[++first]);
        else if (arg == "--settle-ms" && hasValue)
            settleMs = std::atol(argv[++first]);
        else if (arg == "--timeout-ms" && hasValue)
            timeoutMs = std::atol(argv[++first]);
        else if (arg == "--marker-share" && hasValue)
            markerShare = std::atof(argv[++first]);
        else if (arg == "--marker" && hasValue)
            marker = std::strtol(argv[++first], nullptr, 16);
        else
            return usage();
    }

    nuvrela::ScreenSampler sampler;
    if (!sampler.isConnected()) {
        std::fprintf(stderr, "nuvrela-bench-screenwatch: cannot read the X display (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    const auto launched = steady_clock::now();
    pid_t child = -1;
    if (first < argc) {
        child = nuvrela::launchProgram(argv + first);
        if (child < 0)
            return 1;
    }

    const auto deadline = launched + milliseconds(timeoutMs);
    std::vector<uint32_t> previous;
    steady_clock::time_point lastChange = launched;
    bool painted = false, markerShown = marker < 0, settled = false;
    auto next = launched;
    while (steady_clock::now() < deadline) {
        std::vector<uint32_t> grid = sampler.sample();
        // A sample shows the screen as it was when it was asked for.
        const auto taken = next;
        if (child > 0) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                std::printf("exited-ms %.1f status %d\n", msSince(launched, steady_clock::now()),
                            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                std::fflush(stdout);
                child = -1;
            }
        }
        if (!grid.empty()) {
            if (grid != previous) {
                lastChange = taken;
                previous = std::move(grid);
            }
            if (!painted && nuvrela::ScreenSampler::distinctColours(previous) >= minColours) {
                painted = true;
                std::printf("painted-ms %.1f\n", msSince(launched, taken));
                std::fflush(stdout);
            }
            if (!markerShown && nuvrela::ScreenSampler::shareOf(previous, uint32_t(marker)) >= markerShare) {
                markerShown = true;
                std::printf("marker-ms %.1f\n", msSince(launched, taken));
                std::fflush(stdout);
            }
            if (painted && markerShown) {
                if (settleMs <= 0)
                    break;
                if (steady_clock::now() - lastChange >= milliseconds(settleMs)) {
                    settled = true;
                    std::printf("settled-ms %.1f\n", msSince(launched, lastChange));
                    break;
                }
            }
        }
        next += milliseconds(intervalMs);
        const auto now = steady_clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
    std::fflush(stdout);
    if (child > 0 && !leaveRunning)
        nuvrela::endProgram(child);
    if (!painted || !markerShown || (settleMs > 0 && !settled)) {
        std::fprintf(stderr, "nuvrela-bench-screenwatch: timed out before the screen was %s\n",
                     !painted       ? "painted"
                     : !markerShown ? "showing the marker"
                                    : "settled");
        return 2;
    }
    return 0;
}
