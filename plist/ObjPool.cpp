// Object blocks in chunks: each object's header names its size class and slot, from which its chunk
// follows; each chunk keeps the list of its freed blocks and a count of those in use, and each size class
// keeps the chunks that still have room.
#include "plist/ObjPool.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/heap.h"
#include "platform/poison.h"

namespace {

using platform::Poison;
using platform::Unpoison;

// A chunk is a page of the run-time heap with its header: large enough that its own header and tail
// waste little of it, small enough that a few live objects keep little memory alive.
constexpr size_t kChunkBytes = 4080;
// Classes 8 bytes apart where the objects of a ticket tree fall (a tree node takes 64 bytes, one joined
// with its XML node 88, a separate XML node 32), so those slots waste nothing: a large tree then takes less
// memory and stays in cache longer.
constexpr size_t kSlotSizes[] = {32, 40, 48, 64, 72, 88, 96, 128};
constexpr size_t kClasses = sizeof kSlotSizes / sizeof kSlotSizes[0];

// A freed slot: the next freed slot of its chunk, and its own slot number, so that handing it out again
// needs no division.
struct FreeSlot {
    FreeSlot* next;
    uint32_t slot;
};

struct Chunk {
    Chunk* prev;  // in its class's list of chunks with room
    Chunk* next;
    FreeSlot* freed;
    uint32_t used;
    uint32_t fresh;  // slots from here on were never handed out (still zero from the heap)
    uint32_t slots;
    uint32_t sizeClass;
    uint32_t listed;  // 1 while in its class's list of chunks with room
    uint32_t pad;     // keeps the first slot 16-byte aligned, so every slot is 8-byte aligned
};
static_assert(sizeof(Chunk) % 16 == 0, "the first slot stays 16-byte aligned");
static_assert([] {
    for (size_t size : kSlotSizes) {
        if (size % alignof(ObjHeader*) != 0 || size % alignof(double) != 0 || size % alignof(uint64_t) != 0) {
            return false;
        }
    }
    return true;
}(), "every slot stays 8-byte aligned");
static_assert((kChunkBytes - sizeof(Chunk)) / 32 <= UINT16_MAX, "a slot number fits the header");

struct SizeClass {
    Chunk* withRoom = nullptr;
};

SizeClass gClasses[kClasses];
uint32_t gBypassDepth = 0;

// Chunks whose last block was freed, kept for the next chunk any class needs, so that a process that
// makes and frees one ticket after another does not refault their pages each time. Linked through the
// chunk's first word; the rest of a kept chunk stays poisoned.
constexpr size_t kKeptChunks = platform::kKeptChunkBytes / kChunkBytes;
Chunk* gKept = nullptr;
size_t gKeptCount = 0;

uint8_t* SlotAt(Chunk* chunk, uint32_t index) {
    return reinterpret_cast<uint8_t*>(chunk) + sizeof(Chunk) + size_t{index} * kSlotSizes[chunk->sizeClass];
}

void LinkWithRoom(Chunk* chunk) {
    SizeClass& cls = gClasses[chunk->sizeClass];
    chunk->listed = 1;
    chunk->prev = nullptr;
    chunk->next = cls.withRoom;
    if (cls.withRoom) {
        cls.withRoom->prev = chunk;
    }
    cls.withRoom = chunk;
}

void UnlinkWithRoom(Chunk* chunk) {
    if (!chunk->listed) {
        return;
    }
    chunk->listed = 0;
    SizeClass& cls = gClasses[chunk->sizeClass];
    if (chunk->prev) {
        chunk->prev->next = chunk->next;
    } else {
        cls.withRoom = chunk->next;
    }
    if (chunk->next) {
        chunk->next->prev = chunk->prev;
    }
    chunk->prev = chunk->next = nullptr;
}

Chunk* TakeKept() {
    Chunk* chunk = gKept;
    if (chunk) {
        Unpoison(chunk, sizeof(Chunk));
        gKept = chunk->prev;
        --gKeptCount;
        platform::HeapNoteKept(-1);
        std::memset(chunk, 0, sizeof(Chunk));  // the slots are zeroed one by one as they are handed out
    }
    return chunk;
}

// Keeps the chunk, whose slots are all poisoned already, or gives it back when enough are kept.
void KeepOrFree(Chunk* chunk) {
    if (gKeptCount >= kKeptChunks) {
        Unpoison(chunk, kChunkBytes);
        platform::HeapFree(chunk);
        return;
    }
    chunk->prev = gKept;
    gKept = chunk;
    ++gKeptCount;
    platform::HeapNoteKept(1);
    Poison(&chunk->next, sizeof(Chunk) - sizeof(Chunk*));
}

Chunk* NewChunk(uint32_t sizeClass) {
    auto* chunk = TakeKept();
    if (!chunk && !(chunk = static_cast<Chunk*>(platform::HeapAllocZeroed(kChunkBytes)))) {
        return nullptr;
    }
    chunk->sizeClass = sizeClass;
    chunk->slots = static_cast<uint32_t>((kChunkBytes - sizeof(Chunk)) / kSlotSizes[sizeClass]);
    Poison(SlotAt(chunk, 0), size_t{chunk->slots} * kSlotSizes[sizeClass]);
    LinkWithRoom(chunk);
    return chunk;
}

// Zeroes a slot of the class with a store sequence of its fixed size: a memset of a size known only at
// run time, or of one past 64 bytes, becomes a string store, whose start-up costs more than the few words
// of a slot. Sixteen bytes a store where the target has SSE2 (every x64 build).
template <size_t Bytes>
void ZeroFixed(uint8_t* slot) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    size_t at = 0;
    for (; at + 16 <= Bytes; at += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + at), zero);
    }
    if constexpr (Bytes % 16 != 0) {
        std::memset(slot + Bytes - Bytes % 16, 0, Bytes % 16);
    }
#else
    std::memset(slot, 0, Bytes);
#endif
}
template <size_t... Class>
void ZeroSlotOf(uint8_t* slot, uint32_t sizeClass, std::index_sequence<Class...>) {
    (void)((sizeClass == Class && (ZeroFixed<kSlotSizes[Class]>(slot), true)) || ...);
}
void ZeroSlot(uint8_t* slot, uint32_t sizeClass) { ZeroSlotOf(slot, sizeClass, std::make_index_sequence<kClasses>()); }

Chunk* ChunkOf(const ObjHeader* block) {
    const size_t sizeClass = block->poolClass - 1u;
    return reinterpret_cast<Chunk*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(block)) -
                                    sizeof(Chunk) - size_t{block->poolSlot} * kSlotSizes[sizeClass]);
}

}  // namespace

ObjHeader* ObjBlockAlloc(size_t size) {
    if (size < sizeof(ObjHeader)) {
        size = sizeof(ObjHeader);
    }
    uint32_t sizeClass = 0;
    while (sizeClass < kClasses && size > kSlotSizes[sizeClass]) {
        ++sizeClass;
    }
    if (sizeClass == kClasses || gBypassDepth > 0) {
        return static_cast<ObjHeader*>(platform::HeapAllocZeroed(size));  // poolClass 0: its own block
    }
    Chunk* chunk = gClasses[sizeClass].withRoom;
    if (!chunk && !(chunk = NewChunk(sizeClass))) {
        return nullptr;
    }
    uint8_t* slot = nullptr;
    uint32_t slotNumber = 0;
    if (FreeSlot* freed = chunk->freed) {
        slot = reinterpret_cast<uint8_t*>(freed);
        Unpoison(slot, kSlotSizes[sizeClass]);
        chunk->freed = freed->next;
        slotNumber = freed->slot;
    } else {
        slotNumber = chunk->fresh++;
        slot = SlotAt(chunk, slotNumber);
        Unpoison(slot, kSlotSizes[sizeClass]);
    }
    ZeroSlot(slot, sizeClass);  // a fresh slot of a kept chunk holds old bytes too
    if (++chunk->used == chunk->slots) {
        UnlinkWithRoom(chunk);
    }
    auto* block = reinterpret_cast<ObjHeader*>(slot);
    block->poolClass = static_cast<uint8_t>(sizeClass + 1);
    block->poolSlot = static_cast<uint16_t>(slotNumber);
    return block;
}

ObjPoolBypass::ObjPoolBypass() { ++gBypassDepth; }
ObjPoolBypass::~ObjPoolBypass() { --gBypassDepth; }

void ObjBlockFree(ObjHeader* block) {
    if (!block) {
        return;
    }
    if (block->poolClass == 0) {
        platform::HeapFree(block);
        return;
    }
    Chunk* chunk = ChunkOf(block);
    auto* slot = reinterpret_cast<uint8_t*>(block);
    if (!chunk->listed) {
        LinkWithRoom(chunk);  // it was full, or set aside
    }
    const uint32_t slotNumber = block->poolSlot;
    auto* freed = reinterpret_cast<FreeSlot*>(slot);
    freed->next = chunk->freed;
    freed->slot = slotNumber;
    chunk->freed = freed;
    Poison(slot, kSlotSizes[chunk->sizeClass]);
    if (--chunk->used == 0) {
        UnlinkWithRoom(chunk);
        KeepOrFree(chunk);
    }
}

void ObjPoolSetAside() {
    for (SizeClass& cls : gClasses) {
        while (cls.withRoom) {
            UnlinkWithRoom(cls.withRoom);
        }
    }
}

void ObjPoolReleaseKept() {
    while (Chunk* chunk = TakeKept()) {
        Unpoison(chunk, kChunkBytes);
        platform::HeapFree(chunk);
    }
}
