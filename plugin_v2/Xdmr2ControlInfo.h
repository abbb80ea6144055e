// The version-2 ControlInfo handlers, in the order xdmr2AdminControlInfo walks them: job operations,
// stored-job printing, file operations, the user and file-box password checks, the password change,
// printer disable and enable, test print, device reset and head cleaning. Each reads its key (absent:
// 0), sends its request, and reports the request's status as Quellan.ReultListOfControl; the status of
// that write, folded, is the handler's result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_common/Dispatch.h"

struct Xdmr2Session;

inline constexpr size_t kXdmr2ControlHandlerCount = 16;
extern const plugin::HandlerRow<Xdmr2Session> kXdmr2ControlHandlers[kXdmr2ControlHandlerCount];

// The cleaning colour mask bit of each colour code the device may report (codes not listed are never
// cleaned).
struct Xdmr2CleaningBit {
    uint8_t code;
    uint32_t bit;
};
inline constexpr Xdmr2CleaningBit kXdmr2CleaningBits[] = {
    {1, 0x1},      {7, 0x2},      {8, 0x4},      {9, 0x8},      {12, 0x10},    {13, 0x20},
    {15, 0x100},   {16, 0x200},   {17, 0x400},   {18, 0x800},   {19, 0x1000},  {21, 0x2000},
    {2, 0x4000},   {3, 0x8000},   {4, 0x10000},  {22, 0x20000},
};

// The codes of the device's list whose bit is in the mask, in order, at most 255 (the count is sent as
// a byte); their number.
uint32_t xdmr2KeepCleaningCodes(const uint8_t* codes, uint32_t count, uint32_t mask, uint8_t* kept);
