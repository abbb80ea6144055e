// The exclusive-access library: one exclusive control right per printer port name, shared by every handle
// of that port across threads. Loaded at run time by name; these are its entries and their types.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define KRVEXC6_API __declspec(dllexport)
#else
#define KRVEXC6_API __attribute__((visibility("default")))
#endif

// The module's file name, looked for in one folder.
#if defined(_WIN32)
constexpr const char kKrvexc6FileName[] = "krvexc6.dll";
#else
constexpr const char kKrvexc6FileName[] = "libkrvexc6.so";
#endif

extern "C" {

// A handle for the named port (value: the 16-bit field of the address); 0 for a null or empty name.
using PPDT_CreateExclusiveHandleFn = uintptr_t (*)(const char* portName, uint16_t value);
// Ends the handle and, when it holds the port's right, the right; 0, or -1 for an unknown handle.
using PPDT_CloseExclusiveHandleFn = intptr_t (*)(uintptr_t handle);
// Returns once the handle holds its port's right, waiting while another holder has it; -1 unknown handle.
using PPDT_AcquireExclusiveControlRightFn = intptr_t (*)(uintptr_t handle);
// Gives the right back; -1 when the handle is unknown or does not hold it.
using PPDT_ReleaseExclusiveControlRightFn = intptr_t (*)(uintptr_t handle);

// What the stand-in tells the tests: every call in order as text lines ("create <port> <value> <handle>",
// "acquire <handle>", "release <handle>", "close <handle>"), the handles not yet closed, and the
// callers waiting in acquire.
//
// Copies the record, lines ended by '\n', into buffer (NUL-terminated, cut to size - 1 bytes); returns
// the record's full length.
using PPDT_TestReadRecordFn = size_t (*)(char* buffer, size_t size);
using PPDT_TestOpenHandleCountFn = uint32_t (*)();
using PPDT_TestWaitingCountFn = uint32_t (*)();
// Forgets the record and every handle and right; handle numbers start at 1 again.
using PPDT_TestResetFn = void (*)();

}  // extern "C"
