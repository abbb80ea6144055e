// The wrapper's debug log and its allocator. The log is off unless "PXdmr.ini" beside the host
// executable sets [Log] Log=1; each line goes to "PXdmr.Log" in the same folder.
#pragma once

#include <cstdint>

#include "platform/format.h"

// Log categories. 0 to 10 are written when the log is on; 11 and 12 (lock lines, progress steps, field
// dumps, found addresses) are formatted and never written.
enum XdmrLogCategory : uint32_t {
    kXdmrLogDiscover = 0,
    kXdmrLogEvent = 1,
    kXdmrLogMemoryLeaked = 2,
    kXdmrLogXdmrToGlueAttribute = 3,
    kXdmrLogGlueToXdmrAttribute = 4,
    kXdmrLogGlueToXdmrMethod = 5,
    kXdmrLogAttributeSize = 6,
    kXdmrLogBufferSize = 7,
    kXdmrLogXdmrApiOperation = 8,
    kXdmrLogXdmrResult = 9,
    kXdmrLogXdmrWrapper = 10,
    kXdmrLogTrace = 11,
    kXdmrLogDump = 12,
};

// Size of the buffer a message is formatted into; a longer message is cut to one byte less.
inline constexpr size_t kXdmrLogMessageBytes = 2048;

// Finds the settings and log files beside the host executable and reads the log switch again: on only
// when [Log] Log is exactly 1. An executable path that is empty, longer than 259 characters, without a
// folder, or whose folder leaves no room in a 261-byte path for the file names, leaves the log off.
void xdmrLogSwitch();
// True while the log switch is on.
bool xdmrLogIsOn();

// Takes the local time stamp "(yyyy/mm/dd hh:mm:ss:mmm)" for the next message of the calling thread.
void xdmrLogStamp(const char* sourceFile, int line);
// Formats the message (C formatting rules, cut at kXdmrLogMessageBytes - 1 characters) and, when the
// log is on and the category is 0 to 10, writes it with the calling thread's last time stamp: for
// category 0 the stamp comes first, for 1 to 10 the message. The level is not used.
void xdmrLog(uint32_t level, uint32_t category, const char* format, ...) KRV_PRINTF_LIKE(3, 4);
// The name written for a category; null for the categories that are never written.
const char* xdmrLogCategoryName(uint32_t category);

// Stamps, then logs: the form every caller uses.
#define XDMR_LOG(level, category, ...)          \
    do {                                        \
        xdmrLogStamp(__FILE__, __LINE__);       \
        xdmrLog((level), (category), __VA_ARGS__); \
    } while (0)

// Number formatters for log arguments: each writes its value in decimal into a buffer of its own and
// returns it; the buffer belongs to the calling thread and holds the text until that thread calls the
// same formatter again. The four u16 formatters let one message carry four numbers.
const char* xdmrFormatU8(uint8_t value);
const char* xdmrFormatU16First(uint16_t value);
const char* xdmrFormatU16Second(uint16_t value);
const char* xdmrFormatU16Third(uint16_t value);
const char* xdmrFormatU16Fourth(uint16_t value);

// A zero-filled block of size bytes from the system library's allocator; null for size 0 or when memory
// is exhausted. The caller frees it with xdmrFree.
void* xdmrAlloc(const char* sourceFile, int line, uint32_t size);
// Frees a block of xdmrAlloc: 1, or 0 (nothing freed) when the block is null or no block has been
// allocated yet in the process.
int32_t xdmrFree(void* block);

#define XDMR_ALLOC(size) xdmrAlloc(__FILE__, __LINE__, (size))
