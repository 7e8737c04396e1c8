// Launches a program and prints how long it took until its first top-level
// window was viewable, as seen by another X client; then ends the program.
//
//   nuvrela-bench-mapwait [--timeout-ms N] [--hold-ms N] -- program [args...]
//
// Prints "window-mapped-ms <ms>" and "window 0x<id>" on success (exit 0);
// exit 2 on timeout, 3 when the program ended before mapping a window,
// 1 on usage or display errors.

#include "ProcessTree.h"
#include "WindowMapWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;

namespace {
int usage()
{
    std::fprintf(stderr, "usage: nuvrela-bench-mapwait [--timeout-ms N] [--hold-ms N] -- program [args...]\n");
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    long timeoutMs = 30000;
    long holdMs = 0;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if ((arg == "--timeout-ms" || arg == "--hold-ms") && first + 1 < argc) {
            (arg == "--timeout-ms" ? timeoutMs : holdMs) = std::atol(argv[++first]);
            continue;
        }
        return usage();
    }
    if (first >= argc)
        return usage();

    nuvrela::WindowMapWatcher watcher;
    if (!watcher.isConnected()) {
        std::fprintf(stderr, "nuvrela-bench-mapwait: cannot open the X display (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    watcher.listen();

    const auto launched = steady_clock::now();
    const pid_t child = nuvrela::launchProgram(argv + first);
    if (child < 0)
        return 1;

    bool exited = false;
    const auto window = watcher.waitForWindowOf(child, launched + milliseconds(timeoutMs), [&] {
        int status = 0;
        exited = ::waitpid(child, &status, WNOHANG) == child;
        return !exited;
    });
    const auto mapped = steady_clock::now();
    int result = 0;
    if (window) {
        std::printf("window-mapped-ms %.1f\nwindow 0x%x\n", duration<double, std::milli>(mapped - launched).count(),
                    *window);
        std::fflush(stdout);
        if (holdMs > 0)
            std::this_thread::sleep_for(milliseconds(holdMs));
    } else {
        std::fprintf(stderr, "nuvrela-bench-mapwait: %s\n",
                     exited ? "the program ended before showing a window" : "timed out waiting for a window");
        result = exited ? 3 : 2;
    }
    if (!exited)
        nuvrela::endProgram(child);
    return result;
}
