// Launches a program and prints how long it took until its first top-level
// window was viewable, as seen by another X client; then ends the program.
//
//   nuvrela-bench-mapwait [--timeout-ms N] [--hold-ms N] -- program [args...]
//
// Prints "window-mapped-ms <ms>" and "window 0x<id>" on success (exit 0);
// exit 2 on timeout, 3 when the program ended before mapping a window,
// 1 on usage or display errors.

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
// The parent of `pid` from /proc, or -1.
pid_t parentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int parent = -1;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return -1;
    return parent;
}

// Every live descendant of `root` (the web engine's helpers may leave the
// process group, so the group alone is not enough).
std::set<pid_t> descendantsOf(pid_t root)
{
    std::set<pid_t> tree{root};
    bool grew = true;
    while (grew) {
        grew = false;
        DIR *proc = opendir("/proc");
        if (!proc)
            break;
        while (dirent *entry = readdir(proc)) {
            char *end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (*end || pid <= 0 || tree.count(static_cast<pid_t>(pid)))
                continue;
            if (tree.count(parentOf(static_cast<pid_t>(pid)))) {
                tree.insert(static_cast<pid_t>(pid));
                grew = true;
            }
        }
        closedir(proc);
    }
    tree.erase(root);
    return tree;
}

void signalTree(pid_t child, const std::set<pid_t> &descendants, int sig)
{
    ::kill(-child, sig);
    ::kill(child, sig);
    for (pid_t pid : descendants)
        ::kill(pid, sig);
}

// Ends the program and everything it started: politely first, then for sure.
void endProgram(pid_t child)
{
    std::set<pid_t> descendants = descendantsOf(child);
    signalTree(child, descendants, SIGTERM);
    const auto deadline = steady_clock::now() + seconds(3);
    bool reaped = false;
    while (steady_clock::now() < deadline) {
        if (!reaped && ::waitpid(child, nullptr, WNOHANG) == child)
            reaped = true;
        bool anyAlive = !reaped;
        for (pid_t pid : descendants)
            anyAlive = anyAlive || ::kill(pid, 0) == 0;
        if (!anyAlive)
            return;
        std::this_thread::sleep_for(milliseconds(20));
    }
    signalTree(child, descendants, SIGKILL);
    if (!reaped)
        ::waitpid(child, nullptr, 0);
}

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
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::execvp(argv[first], argv + first);
        std::fprintf(stderr, "nuvrela-bench-mapwait: cannot run %s: %s\n", argv[first], std::strerror(errno));
        std::_Exit(127);
    }
    ::setpgid(child, child);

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
        endProgram(child);
    return result;
}
