// Memory handles and pointer blocks with the conventions of a classic handle-based memory manager: a handle
// is the address of a master pointer that holds the block's address, and a process-wide registry finds the
// handle of a block. The registry has its own lock, never taken by object calls, nor while ObjLock is held.
#pragma once

#include <cstdint>

// The address of a master pointer (8 bytes) whose only content is the address of the block.
using Handle = uint8_t**;

// Status codes of the handle and block calls.
enum : int32_t {
    kMemNoError = 0,
    kMemBadParameter = -50,
    kMemFull = -108,
    kMemNilHandle = -109,  // a handle without block
};

// A new handle with a block of size bytes (0 gives an empty, distinct block), registered under the block's
// address. The caller owns it and frees it with HandleDispose. Null when memory is exhausted.
Handle HandleNew(uint32_t size);
// HandleNew with the block filled with zero.
Handle HandleNewClear(uint32_t size);
// Resizes the block, keeping its contents up to the smaller size; the block may move, and the registry and
// master pointer follow it. -50 null handle; size 0: 0 and nothing changes; -109 no block; -108 when memory
// is exhausted (the old block stays); else 0.
int32_t HandleSetSize(Handle handle, uint32_t size);
// Frees the block and the master pointer and removes the registry entry. Null: nothing.
void HandleDispose(Handle handle);
// The handle whose block starts at the address (not one inside a block); null otherwise.
Handle HandleRecover(const void* block);
// The block size; 0 when there is no block; -50 for a null handle.
int32_t HandleGetSize(Handle handle);
// -50 null handle or out; -109 no block; else 0 with the size written.
int32_t HandleGetSizeChecked(Handle handle, uint32_t* size);
// Blocks never move on their own, so the lock and state calls change nothing: 0, or -50 for a null handle.
int32_t HandleLock(Handle handle);
int32_t HandleUnlock(Handle handle);
uint8_t HandleGetState(Handle handle);
int32_t HandleSetState(Handle handle, uint8_t state);
// Handles made and not yet disposed, for leak checks.
int64_t HandleLiveCount();

// Pointer blocks. The two families share one allocator, but each caller frees a block with the free call
// of the family that made it. Blocks of size 0 are valid and distinct unless a call says otherwise.
// First family:
uint8_t* MemNewPtr(uint32_t size);       // contents undefined; null when memory is exhausted
uint8_t* MemNewPtrClear(uint32_t size);  // zero-filled
void MemDisposePtr(void* block);         // null ignored
// -50 for a null out; else 0 with the block's size written (0 for a null block).
int32_t MemGetPtrSize(const void* block, uint32_t* size);
// Frees the block in *variable and stores a new one of the size there (null for size 0 or when memory is
// exhausted); returns the new block, or null for a null variable.
uint8_t* MemResizePtrRaw(uint8_t** variable, uint32_t size);
// Second family:
uint8_t* MemAlloc(uint32_t size);
uint8_t* MemAllocClear(uint32_t size);
void MemFree(void* block);
// Frees the block in *variable and stores a new one of the size: -50 for a null variable; -108 when memory
// is exhausted (the variable then holds null); else 0.
int32_t MemReplacePtr(uint8_t** variable, uint32_t size);
int32_t MemGetBlockSize(const void* block, uint32_t* size);
// A zero-filled block; null for size 0.
uint8_t* MemAllocClearNonZero(uint32_t size);
// As MemReplacePtr, but size 0 stores null and returns -108.
int32_t MemReplaceBlock(uint8_t** variable, uint32_t size);

// Copies count bytes from source to destination (source first); the regions may overlap. Nothing for a
// count below 1 or a null pointer.
void MemBlockMove(const void* source, void* destination, int32_t count);
// Fills count bytes with zero; null ignored.
void MemBlockZero(void* block, uint32_t count);
