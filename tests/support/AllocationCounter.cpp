#include "AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define BRIZZOLAN_OWN_MALLOC 0 // the sanitizer has replaced malloc already
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRIZZOLAN_OWN_MALLOC 0
#endif
#endif
#ifndef BRIZZOLAN_OWN_MALLOC
#define BRIZZOLAN_OWN_MALLOC 1
#endif

namespace {
// Plain thread-locals of the executable: reading them allocates nothing.
thread_local bool t_counting = false;
thread_local quint64 t_bytes = 0;
} // namespace

// glibc lets a program replace malloc; these wrappers count and hand over to
// glibc's own allocator, which free() then returns memory to as usual.
#if BRIZZOLAN_OWN_MALLOC
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {
void count(size_t bytes) {
    if (t_counting) {
        t_bytes += bytes;
    }
}
} // namespace

extern "C" {
void* malloc(size_t size) {
    count(size);
    return __libc_malloc(size);
}

void* calloc(size_t members, size_t size) {
    count(members * size);
    return __libc_calloc(members, size);
}

void* realloc(void* pointer, size_t size) {
    count(size);
    return __libc_realloc(pointer, size);
}
}
#endif

bool AllocationCounter::available() {
    return BRIZZOLAN_OWN_MALLOC;
}

AllocationCounter::AllocationCounter() {
    t_bytes = 0;
    t_counting = true;
}

AllocationCounter::~AllocationCounter() {
    t_counting = false;
}

quint64 AllocationCounter::bytes() const {
    return t_bytes;
}
