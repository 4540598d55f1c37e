#pragma once

#include <QtGlobal>

// Counts what the calling thread asks the C allocator for while it lives, so
// that a test can hold a piece of code to allocating in proportion to its
// input. Only a test that compiles AllocationCounter.cpp into its own
// executable has the counting allocator; it adds nothing to other tests.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // False in a sanitizer build, whose allocator cannot be wrapped.
    static bool available();

    // Bytes requested by malloc, calloc and realloc (its new size) so far.
    quint64 bytes() const;
};
