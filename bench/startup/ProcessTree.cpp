/*
 * Starts a program in its own process group and later ends it with its descendants. The group made
 * by launchProgram lets signalTree reach it through the negated pid. endProgram lists the
 * descendants from /proc, sends SIGTERM, waits up to three seconds, then falls back to SIGKILL.
 */
#include "ProcessTree.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono;

namespace nuvrela {

namespace {
// The parent of `pid` from /proc, or -1.
pid_t parentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command name may itself hold spaces or ')', so parsing starts after the last one: "42
    // (a) b) S 7" gives parent 7.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int parent = -1;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return -1;
    return parent;
}

void signalTree(pid_t child, const std::set<pid_t> &descendants, int sig)
{
    ::kill(-child, sig);
    ::kill(child, sig);
    for (pid_t pid : descendants)
        ::kill(pid, sig);
}
} // namespace

std::set<pid_t> descendantsOf(pid_t root)
{
    std::set<pid_t> tree{root};
    bool grew = true;
    // A child may be listed before its parent, so passes repeat until one adds nothing. If 100
    // started 300 and 300 started 200, a pass meeting 200 first adds only 300; the next adds 200.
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

void endProgram(pid_t child)
{
    // Taken before any signal: children of a dead parent are reparented and could no longer be
    // traced to `child`.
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

pid_t launchProgram(char *const argv[])
{
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return -1;
    }
    // Parent and child both call setpgid, so the group exists whichever runs first.
    if (child == 0) {
        ::setpgid(0, 0);
        ::execvp(argv[0], argv);
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        // Skips the exit handlers and stdio buffers inherited from the parent.
        std::_Exit(127);
    }
    ::setpgid(child, child);
    return child;
}

} // namespace nuvrela
