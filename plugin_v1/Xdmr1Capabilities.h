// What a version-1 device supports: ten capability masks of the session, each loaded once from the
// device's code list (a 512-byte read whatever it answers), the predicates over them, the supported
// events of a class, the monitor predicates over the job-operation masks, the two probes that choose how
// job lists are read, and the file-box test.
#pragma once

#include <cstdint>

struct Xdmr1Session;

// Bits of the masks that other readers test (the full code → bit tables are in the .cpp).
inline constexpr uint32_t kXdmr1StateAttribute219 = 1;   // stateAttributeMask: attribute 219 of class 101
inline constexpr uint32_t kXdmr1StateAttribute1082 = 2;  // stateAttributeMask: attribute 1082 of class 101
inline constexpr uint32_t kXdmr1JobOperationCancel = 1;     // operation 11
inline constexpr uint32_t kXdmr1JobOperationPause = 2;      // 32
inline constexpr uint32_t kXdmr1JobOperationResume = 4;     // 33
inline constexpr uint32_t kXdmr1JobOperationPromote = 8;    // 34
inline constexpr uint32_t kXdmr1JobOperationInterrupt = 16; // 35
inline constexpr uint32_t kXdmr1JobOperationDelete = 32;    // 68
inline constexpr uint32_t kXdmr1JobOperationSetAttributes = 128;  // 3
inline constexpr uint32_t kXdmr1StoreJobOperation74 = 0x100;      // storeJobOperationMask: 74
inline constexpr uint32_t kXdmr1ListsByListJobs = 64;         // both job-operation masks: jobs listed by ListJobs
inline constexpr uint32_t kXdmr1JobObjectsListable = 0x200;   // jobOperationMask: job objects (class 201) listable
inline constexpr uint32_t kXdmr1StoreJobsByFiles = 0x400;     // storeJobOperationMask: stored jobs by file listing

// The predicates: load the field when its loaded bit is clear, then true when bits is 0 or the field
// shares a bit with bits; false for a null session. They never fail: a device that cannot answer has
// no capabilities, and is not asked again in the session.
bool xdmr1HasJobAttribute(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasStoreOption(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasDocumentAttribute(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasJobOperation(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasStoreJobOperation(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasTrayBinAttribute(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasStateAttribute(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasPrinterEvent(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasJobEvent(Xdmr1Session* session, uint32_t bits);
bool xdmr1HasComponentEvent(Xdmr1Session* session, uint32_t bits);

// The monitor predicates: interrupt (job operation bit 16), promote (8), pause and resume (2 and 4
// both), set attributes (bit 128 of both job-operation masks). False for a null session.
bool xdmr1CanInterruptJob(Xdmr1Session* session);
bool xdmr1CanPromoteJob(Xdmr1Session* session);
bool xdmr1CanPauseResumeJob(Xdmr1Session* session);
bool xdmr1CanSetJobAttributes(Xdmr1Session* session);

// The events the class (101, 501, 601) supports: attribute 80 of the class, the codes flagged 1, in list
// order, into codes (capacity entries) with their number in *count. 0; -50 for a null argument; -108
// when the read's handle cannot be made or more codes are listed than codes holds; the read's status
// (the wrapper's, or 9 for an answer that cannot be read) otherwise, with *count 0.
int32_t xdmr1ListSupportedEvents(Xdmr1Session* session, uint32_t objectClass, uint16_t* count, uint16_t* codes,
                                 uint16_t capacity);

// The listing probes, run while jobOperationMask and storeJobOperationMask load: the bits they find
// (kXdmr1ListsByListJobs, kXdmr1JobObjectsListable, kXdmr1StoreJobsByFiles) to OR into the field; 0
// for a null session. Their answers are discarded.
// Print jobs: when attribute 1001 of class 101 flags operation 82, ListJobs of print jobs (kind 22,
// class 501) that succeeds gives bit 64; otherwise (or when it failed), when 1001 flags 7, ListObjects
// of class 201 that succeeds gives 0x200. Nothing is sent after 1001 could not be read.
uint32_t xdmr1ProbeJobListing(Xdmr1Session* session);
// Stored jobs: only when attribute 209 of class 501 flags code 3. With file boxes supported (the test
// below answering 0), a read of attribute 220 of class 501 that succeeds gives 0x400; otherwise ListJobs
// of stored jobs (kind 20) that succeeds gives 64.
uint32_t xdmr1ProbeStoreJobListing(Xdmr1Session* session);

// Whether the device keeps file boxes: attribute 1002 of class 101 flags 1002, ListObjects of class
// 1002 holds the handle 4033, and attribute 1001 of class 101 flags 69. When 1002 or 4033 is missing, or
// any of the three answers 7, 8 or 9, the model decides (supported for the models of rule 3). 0 with
// *supported set; -50 for a null argument; -108 when a handle cannot be made; another failing request's
// result (0 for a benign one), with *supported 0.
int32_t xdmr1SupportsFileBox(Xdmr1Session* session, uint8_t* supported);
