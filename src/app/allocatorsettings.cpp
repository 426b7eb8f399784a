#include "allocatorsettings.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#ifdef __GLIBC__
#include <malloc.h>
#endif

void AllocatorSettings::apply()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
}
