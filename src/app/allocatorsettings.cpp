#include "allocatorsettings.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <sqlite3.h>

void AllocatorSettings::apply()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
    // SQLite counts every allocation of every connection under one lock:
    // a list and its marks, read at once on two connections, queue on it.
    // Only the counters are lost, which nothing here reads.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
