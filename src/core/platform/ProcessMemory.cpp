#include "ProcessMemory.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace nuvrela {

void ProcessMemory::limitAllocatorArenas()
{
#if defined(__GLIBC__)
    // Set by the user: glibc has applied it to this process already, and the
    // helpers inherit it.
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        return;
    mallopt(M_ARENA_MAX, kArenaMax);
    // The helpers read it when they start.
    qputenv("MALLOC_ARENA_MAX", QByteArray::number(kArenaMax));
#endif
}

} // namespace nuvrela
