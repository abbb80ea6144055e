// Blocks for value objects: small ones are cut from chunks of the platform heap, so that the many small
// objects of a ticket tree cost a chunk allocation now and then instead of a heap allocation each; larger
// ones come from the platform heap one by one. A chunk whose last block is freed is kept for reuse, up to
// a bound (platform::kKeptChunkBytes), and handed out again before the heap is asked; a kept chunk is not
// counted among the heap's live blocks, and a failed chunk allocation fails the object that needed it.
// Called under ObjLock only.
#pragma once

#include <cstddef>

#include "plist/ObjRuntime.h"

// A zero-filled block of size bytes (at least a header), aligned for any field of an object (8 bytes),
// whose header records where it lies; null when memory is exhausted.
ObjHeader* ObjBlockAlloc(size_t size);
// Frees a block of ObjBlockAlloc.
void ObjBlockFree(ObjHeader* block);

// Gives every kept chunk back to the heap (at the last stop of the library, and before a leak check).
void ObjPoolReleaseKept();

// Sets every chunk with room aside, so that the next blocks come from new chunks (for allocation-failure
// walks, whose operation then asks the heap for its objects' chunks); a chunk set aside takes blocks again
// once one of its blocks is freed.
void ObjPoolSetAside();

// While one exists, every block comes from the platform heap on its own (for objects that are never freed,
// which would otherwise keep a chunk alive for good). Made and destroyed under ObjLock.
class ObjPoolBypass {
public:
    ObjPoolBypass();
    ~ObjPoolBypass();
    ObjPoolBypass(const ObjPoolBypass&) = delete;
    ObjPoolBypass& operator=(const ObjPoolBypass&) = delete;
};
