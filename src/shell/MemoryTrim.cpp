#include "MemoryTrim.h"

#include <QThread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvel {

void trimMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QThread::yieldCurrentThread();
}

} // namespace quorvel
