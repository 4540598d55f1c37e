#pragma once

namespace rtmp {

// Hands pages the allocator keeps after large frees back to the system:
// a dropped queue or buffer was megabytes in small pieces among live data,
// which the allocator would otherwise keep for the life of the process.
void giveBackFreedMemory();

} // namespace rtmp
