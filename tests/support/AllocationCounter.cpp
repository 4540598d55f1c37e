#include "AllocationCounter.h"

#include <cstddef>

// glibc lets a program replace malloc; these wrappers count and hand over to
// glibc's own allocator, which free() then returns memory to as usual.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {
// Plain thread-locals of the executable: reading them allocates nothing.
thread_local bool t_counting = false;
thread_local quint64 t_bytes = 0;
thread_local quint64 t_calls = 0;

void count(size_t bytes) {
    if (t_counting) {
        t_bytes += bytes;
        ++t_calls;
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

AllocationCounter::AllocationCounter() {
    t_bytes = 0;
    t_calls = 0;
    t_counting = true;
}

AllocationCounter::~AllocationCounter() {
    t_counting = false;
}

quint64 AllocationCounter::bytes() const {
    return t_bytes;
}

quint64 AllocationCounter::calls() const {
    return t_calls;
}
