#pragma once

#include <set>
#include <sys/types.h>

namespace nuvrela {

// Every live descendant of `root` from /proc (the web engine's helpers may
// leave the process group, so the group alone is not enough).
std::set<pid_t> descendantsOf(pid_t root);

// Ends `child` (our own child) and everything it started: politely first,
// then for sure. Reaps the child.
void endProgram(pid_t child);

// Starts `argv` in its own process group; -1 on failure.
pid_t launchProgram(char *const argv[]);

} // namespace nuvrela
