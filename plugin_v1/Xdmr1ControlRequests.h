// The version-1 request layer's single requests that change the device: the attribute write, the job and
// device control forwarders, the user-password check, the test print and head cleaning methods, the
// stored-job print with its parameter block, and the requests no handler sends (promote, interrupt,
// ExecuteFile, Echo, record retrieval). Results are 16-bit statuses widened with their sign: 0 for the
// wrapper's success, -50 for a null session or argument, -108 when a block cannot be had, otherwise the
// wrapper's status unchanged (the callers fold it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "WrapXdmr/WrapNamespace.h"
#include "platform/timeclock.h"
#include "plist/MemHandle.h"

struct Xdmr1Session;

// The objects the control requests address.
inline constexpr uint32_t kXdmr1ControlDevice = 101;   // Disable, Enable
inline constexpr uint32_t kXdmr1ControlPrinter = 601;  // Reset, test print, head cleaning
inline constexpr uint16_t kXdmr1MethodTestPrint = 103;
inline constexpr uint16_t kXdmr1MethodHeadCleaning = 104;

// Writes the value bytes (a text attribute parameter in Glue form) to the attribute of the object. -50
// for a null session, a null value or a zero length (or one past 65535).
int32_t xdmr1SetAttribute(Xdmr1Session* session, uint32_t object, uint16_t attribute, const uint8_t* value,
                          uint32_t length);

// The control forwarders: the job's or object's request; 0 for the wrapper's 1, every other status as
// it is.
int32_t xdmr1CancelJob(Xdmr1Session* session, uint32_t job);
int32_t xdmr1DeleteJob(Xdmr1Session* session, uint32_t job);
int32_t xdmr1PauseJob(Xdmr1Session* session, uint32_t job);
int32_t xdmr1ResumeJob(Xdmr1Session* session, uint32_t job);
// Promote carries the job service class 501 beside the job. No handler sends it or the interrupt.
int32_t xdmr1PromoteJob(Xdmr1Session* session, uint32_t job);
int32_t xdmr1InterruptJob(Xdmr1Session* session, uint32_t job);
// Disable and Enable the device object 101.
int32_t xdmr1DisablePrinter(Xdmr1Session* session);
int32_t xdmr1EnablePrinter(Xdmr1Session* session);
// Reset of the printer object 601 with the reset kind.
int32_t xdmr1ResetDevice(Xdmr1Session* session, uint8_t kind);

// Method 103 on 601 with the one parameter byte.
int32_t xdmr1ExecuteTestPrint(Xdmr1Session* session, uint8_t parameter);
// Method 104 on 601 with {u8 kind, u8 count, count colour codes}; -108 when the parameter block cannot
// be had, -50 for a null session or null codes with a count.
int32_t xdmr1ExecuteHeadCleaning(Xdmr1Session* session, uint8_t kind, uint8_t count, const uint8_t* codes);

// The user's password check: *known and *accepted are cleared first and take the two answer bytes on
// success. Neither the password nor the answer is kept or logged here.
int32_t xdmr1CheckUserPassword(Xdmr1Session* session, uint32_t user, uint32_t password, uint8_t* known,
                               uint8_t* accepted);

// ---- The stored-job print

// The most a stored-job parameter block holds.
inline constexpr size_t kXdmr1StoredJobBlockMax = 512;
// The entry kinds of the block.
inline constexpr uint16_t kXdmr1StoredEntryNotify = 2;
inline constexpr uint16_t kXdmr1StoredEntryUser = 6;
inline constexpr uint16_t kXdmr1StoredEntryOption8 = 8;
inline constexpr uint16_t kXdmr1StoredEntryDateTime = 9;
inline constexpr uint16_t kXdmr1StoredEntryOption10 = 10;
// The store options (storeOptionMask) that add entries: all three the notify entry, 128 entry 10, 0x100
// entry 8.
inline constexpr uint32_t kXdmr1StoreOption64 = 64;
inline constexpr uint32_t kXdmr1StoreOption128 = 128;
inline constexpr uint32_t kXdmr1StoreOption256 = 0x100;

// The packed date and time words of a universal time: date year << 20 | month << 16 | day << 11 |
// day of week << 8 (the system's code, 0 Sunday), time hour << 24 | minute << 16 | seconds x 1000 (the
// milliseconds are not sent).
uint32_t xdmr1PackDateWord(const platform::LocalTime& utc);
uint32_t xdmr1PackTimeWord(const platform::LocalTime& utc);

// The notify parameter of a stored-job print, for a session bound at a protocol address of addressType:
// for type 2 the 22 bytes {u8 1, u16 0 events, u32 1 delivery mode, u16 9, u16 2, u8 6, four zero
// bytes, u16 0, u32 0 availability}, for every other type one zero byte. False when the sink has no room.
bool xdmr1BuildNotifyParameter(uint16_t addressType, GlueSink& sink);

// Writes the stored-job parameter block into the sink: entries {u32 file handle, u16 kind, payload} in
// the order user name (6: u16 17 and the Pascal name, when one is given), date and time (9: the two words
// of the local time turned into universal time, when one is given and can be turned), notify (2, when
// the device's store options have 64, 128 and 0x100), 10 ({3, 0, 0}, option 128) and 8 ({0}, option
// 0x100); *entries receives their count. False when the sink has no room.
bool xdmr1BuildStoredJobBlock(Xdmr1Session* session, uint32_t fileHandle, const uint8_t* pascalUser,
                              const platform::LocalTime* local, GlueSink& sink, uint16_t* entries);

// Prints the stored file: the parameter block (at most 512 bytes, -108 when it cannot be had or does
// not fit) and the request {u32 file handle, u32 1, u32 0x00C90000, u16 entry count} for ExecuteFile,
// which the version-1 wrapper does not carry (7); 0 for its 1. The user name (Pascal) and the local time
// may be null. -50 for a null session.
int32_t xdmr1PrintStoredJob(Xdmr1Session* session, uint32_t fileHandle, const uint8_t* pascalUser,
                            const platform::LocalTime* local);

// ---- Requests no handler sends

// ExecuteFile with the caller's selector and parameter bytes: {u32 file handle, u32 1, u32 0x00C90000,
// u8 selector, parameters, u16 length}; the wrapper answers 7. -50 for a null session, or null
// parameters with a length.
int32_t xdmr1ExecuteFile(Xdmr1Session* session, uint32_t fileHandle, uint8_t selector, const uint8_t* params,
                         uint16_t length);
// An Echo carrying the buffer's *size bytes (none when the buffer or the size is 0). On success the
// buffer is cleared for its size and receives the answer's data bytes (at most *size) when it carries
// any, else *first takes the answer's first byte; *size becomes the bytes copied. -50 for a null
// session, size or first.
int32_t xdmr1Echo(Xdmr1Session* session, uint8_t* buffer, uint32_t* size, uint8_t* first);
// The record retrieval of the older protocol version, repeated while it answers 29: the wrapper answers
// 6 at once, so one request is made and nothing is appended to the handle; *totalSize is 0. -50 for a
// null session, handle or size.
int32_t xdmr1AcquireRecords(Xdmr1Session* session, uint32_t selector, Handle handle, uint32_t* totalSize);
