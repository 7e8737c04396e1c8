#pragma once

namespace nuvrela {

// How this process and the web engine's helper processes it starts use the
// C library's allocator.
class ProcessMemory
{
public:
    static constexpr int kArenaMax = 2;

    // With glibc, caps the allocator's arenas at `kArenaMax` for this
    // process and, through the environment, for the helpers it starts. By
    // default glibc makes up to eight arenas per core as threads allocate,
    // and the web engine runs dozens of threads: each arena keeps its own
    // free memory, which on a many-core machine held about 45 MiB of the
    // browser process with one tab open. A MALLOC_ARENA_MAX the user has set
    // is left as it is. Call first thing in main, before any thread starts.
    static void limitAllocatorArenas();
};

} // namespace nuvrela
