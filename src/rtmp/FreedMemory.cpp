#include "FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace rtmp {

void giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace rtmp
