// The version-2 request layer's control requests: the job and device operations, the stored-job print,
// the user and file-box passwords, the file operations, the test print and head-cleaning methods and
// Set2. Every request passes the session's binding and request-control pair; the wrapper's 1 becomes
// 0 and every other status is returned unchanged (widened with its sign: 0x8009 is -32759). -50 for a
// null session or a missing argument. Passwords are sent and then cleared from the request records;
// nothing here logs or keeps them.
#pragma once

#include <cstdint>

struct Xdmr2Session;

// The job operations on the job (PromoteJob also sends a second u32 0).
int32_t xdmr2CancelJob(Xdmr2Session* session, uint32_t job);
int32_t xdmr2DeleteJob(Xdmr2Session* session, uint32_t job);
int32_t xdmr2PauseJob(Xdmr2Session* session, uint32_t job);
int32_t xdmr2ResumeJob(Xdmr2Session* session, uint32_t job);
int32_t xdmr2PromoteJob(Xdmr2Session* session, uint32_t job);
// Disable and Enable of the device object 101; Reset of the printer 601 with the kind.
int32_t xdmr2DisablePrinter(Xdmr2Session* session);
int32_t xdmr2EnablePrinter(Xdmr2Session* session);
int32_t xdmr2ResetDevice(Xdmr2Session* session, uint8_t kind);
// Prints the stored job with the copies: ExecuteFile2 with the one parameter list {job, entry {2007,
// 2, copies}} given twice.
int32_t xdmr2PrintStoredJob(Xdmr2Session* session, uint32_t storedJob, uint16_t copies);
// CheckUserPassword: *known and *accepted (both required, cleared first) from the answer's two bytes.
int32_t xdmr2CheckUserPassword(Xdmr2Session* session, uint32_t user, uint32_t password, uint8_t* known,
                               uint8_t* accepted);
// CheckFileBoxPassword: *accepted (required, cleared first) from the answer's byte.
int32_t xdmr2CheckFileBoxPassword(Xdmr2Session* session, uint32_t box, uint32_t password, uint8_t* accepted);
// ChangeFileBoxPassword with the three password values and the flag byte.
int32_t xdmr2ChangeFileBoxPassword(Xdmr2Session* session, uint32_t box, uint32_t current, uint32_t next,
                                   uint32_t confirm, uint8_t flags);
// DeleteFiles and ReplaceFiles of *count file ids: the count's low 16 bits are sent (the caller keeps
// to 65535). On success, when *count holds the answer's result count, *count becomes that count and the
// results (u32 each) are copied over the ids.
int32_t xdmr2DeleteFiles(Xdmr2Session* session, uint32_t* count, uint32_t* ids, uint32_t password);
int32_t xdmr2ReplaceFiles(Xdmr2Session* session, uint32_t* count, uint32_t* ids, uint32_t box, uint32_t password1,
                          uint32_t password2);
// Test print (method 103 of 601, one byte) and head cleaning (104 of 601, {kind, length, codes}); the
// method's 1 and 4 are success.
int32_t xdmr2ExecuteTestPrint(Xdmr2Session* session, uint8_t kind);
int32_t xdmr2ExecuteHeadCleaning(Xdmr2Session* session, uint8_t kind, uint8_t length, const uint8_t* codes);
// Set2 of one attribute of the object with the value bytes (in the form of a text attribute
// parameter); a non-zero extra goes with it as four little-endian bytes (a file box's password). -50
// for a null value or a length of 0.
int32_t xdmr2Set2(Xdmr2Session* session, uint32_t object, uint16_t attribute, const uint8_t* value, uint32_t length,
                  uint32_t extra);
