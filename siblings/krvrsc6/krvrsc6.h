// Stand-in for the sibling system library: allocation, recursive locks, message threads, settings read
// from an INI file, log writing, the platform query and the IPX endpoint hook.
#pragma once

#include <cstdint>

// --- Allocation ---

// A block of size bytes from the run-time heap, or null when memory is exhausted. The first argument
// names the heap kind; every caller passes 1. The caller frees the block with RscFree.
void* RscAlloc(uint32_t kind, uint32_t size);
// Frees a block of RscAlloc; null does nothing.
void RscFree(void* block);

// --- Message threads ---

// The procedure of a message thread: it runs on the thread, one message at a time, in the order they
// were posted, with the thread's message target, the message, its parameter record and its flag. Its
// result is the procedure's own ("1: handled"); the thread does not read it.
using RscMessageProc = intptr_t (*)(uintptr_t target, uint32_t message, void* record, uint32_t flag);

// Starts a thread that runs proc for every message posted to it. The thread handle and the message target
// name the same thread (a target handed to another library is posted to with RscPostMessage as well).
// Returns 0, or a negative value (nothing started) for a missing argument or when no thread can be made.
int32_t RscStartMessageThread(uintptr_t* thread, uintptr_t* target, RscMessageProc proc);
// Ends the thread: messages posted before the stop still run, later posts fail; returns when the thread
// has ended (at once when called on the thread itself, which then ends after its current message).
// Returns 0, or a negative value for a handle that names no running thread.
int32_t RscStopMessageThread(uintptr_t thread);
// Queues a message for the thread's procedure; the flag reaches the procedure's last argument. Returns 0,
// or a negative value for a handle that names no running thread or when memory is exhausted.
int32_t RscPostMessage(uintptr_t thread, uint32_t message, void* record, uint32_t flag);

// --- Locks ---

// A recursive lock: the holder may take it again and releases it as often. Each returns 0, or a negative
// value for a missing out argument, a zero handle, or when memory is exhausted.
int32_t RscCreateLock(uint64_t* lock);
int32_t RscDeleteLock(uint64_t lock);
int32_t RscLock(uint64_t lock);
int32_t RscUnlock(uint64_t lock);

// --- Settings ---

// The integer of `key` in `[section]` of the INI file at path, or defaultValue when the file, the
// section or the key is missing or the value is not a decimal integer of 32 bits. Names are compared
// without regard to case; the first match counts.
int32_t RscGetProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);

// --- Log writing ---

// Appends the line "category: text secondText" to the file at path, under a process-wide lock, so lines
// of threads that write at once never mix. A missing text counts as empty. Returns 0, or a negative
// value for a missing category or path, or when the file cannot be written.
int32_t RscWriteLog(const char* category, const char* text, const char* secondText, const char* path);

// --- Platform ---

// The platform kind (2: the spooler functions are available) and the system's major and minor version
// (either may be null). Returns 0, or a negative value when kind is null or the system does not answer.
int32_t RscGetPlatform(uint32_t* kind, uint32_t* majorVersion, uint32_t* minorVersion);

// Told, with the value 300, that a binding's endpoint is an IPX endpoint. It only counts the calls.
void RscIpxEndpointHook(uint32_t value);

// Test hooks: the number of hook calls since the start of the process, and the value of the last one.
uint32_t RscIpxEndpointHookCalls();
uint32_t RscIpxEndpointHookLastValue();
