// The version-2 method getters: each clears its outputs, calls one device method through the request
// layer with its parameter block into an answer buffer (512 bytes or the packet size) and decodes the
// answer through the bounded reader: 9 for an answer shorter than its own counts (nothing written).
// Results: benign protocol results become 0 where the getter says so; -50 for a null session or output
// (15850 for the newer getters); -108 when the answer buffer cannot be made (15851 for the newer ones).
#pragma once

#include <cstdint>

#include "plist/MemHandle.h"
#include "plugin_v2/Xdmr2MethodDecoders.h"

struct Xdmr2Session;

inline constexpr int32_t kXdmr2MethodNullArgument = 15850;
inline constexpr int32_t kXdmr2MethodNoMemory = 15851;

// 16386 on 601: the ten ranks. Benign results become 0. -108 when the buffer cannot be made.
int32_t xdmr2GetInkRank(Xdmr2Session* session, Xdmr2ColourValues* ranks);
// 16388 on 601 with {0}: the six calibration values. Benign results become 0; 15850 for a null session.
int32_t xdmr2GetCalibrationValues(Xdmr2Session* session, Xdmr2ColourValues* values);
// 16389 on 601 / 16390 on 72001 with {0}: *count is the room of values on entry; the values are copied
// only when it holds the device's n, and *count becomes n either way; a failed call sets it 0.
int32_t xdmr2GetPrintAdjustment(Xdmr2Session* session, uint32_t* count, uint32_t* values);
int32_t xdmr2GetDetailMedia(Xdmr2Session* session, uint32_t* count, uint32_t* values);
// 16391 on 601 with nine zero bytes: {u32, u16, u16, u8}. Benign results become 0.
int32_t xdmr2GetPaperAmount(Xdmr2Session* session, uint32_t* a, uint16_t* b, uint16_t* c, uint8_t* d);
// 16393 on 601: only for a count of 3, the u32 at 0 and the bytes at 4 and 5; -50 for a count of 0, 0
// and nothing asked for another count. Benign results become 0.
int32_t xdmr2GetPartsLevel(Xdmr2Session* session, uint32_t count, uint32_t* values);
// 16402 on 601: the handle resized to 8 bytes a tank and given u32 pairs {colour code, amount}; *count
// grows by 2 a tank. Benign results become 0.
int32_t xdmr2GetInkTankMaxAmount(Xdmr2Session* session, Handle pairs, uint32_t* count);
// 16405 on 601, and 16406 with {u8 kind, u16 value}: the handle resized to 2 x count bytes and given
// the u16 values. 15850 / 15851.
int32_t xdmr2GetZentaiChoseiData(Xdmr2Session* session, Handle words, uint16_t* count);
int32_t xdmr2GetTargetCharacter(Xdmr2Session* session, uint8_t kind, uint16_t value, Handle words, uint16_t* count);
// The disk methods 16396 to 16399 (the quick format with the caller's byte): the output cleared, then
// the first answer byte; the format calls answer 2 (the progress 200) when the method did not answer 0.
// The folded result; -50 for a null session or output.
int32_t xdmr2CheckDisk(Xdmr2Session* session, uint32_t* result);
int32_t xdmr2NormalFormat(Xdmr2Session* session, uint8_t* result);
int32_t xdmr2NormalFormatProgress(Xdmr2Session* session, uint8_t* progress);
int32_t xdmr2QuickFormat(Xdmr2Session* session, uint8_t mode, uint8_t* result);

// The calibration information the handler writes: the mode, the entry count and a handle of count
// rows of kXdmr2CalibrationRowBytes.
struct Xdmr2CalibrationInfo {
    uint8_t mode;
    uint8_t count;
    Handle rows;
};
// 16403 on 601 with {1, 0}: the handle resized to the rows. 15850 / 15851.
int32_t xdmr2GetCalibrationInfo(Xdmr2Session* session, Xdmr2CalibrationInfo* info);

// The printer's fonts of the kind (39 the font-list key, 1 another list) as packed Pascal strings
// appended to the handle: asked only when attribute 1002 of 101 flags both 1003 and 2003 (else the
// read's result, the handle untouched); then method 148 of 2003 page by page until its continuation is
// 0. A page that repeats the previous continuation or adds nothing while more follows ends with 27 (the
// names found so far kept). *size (optional) the bytes stored.
int32_t xdmr2GetPrinterFonts(Xdmr2Session* session, Handle fonts, uint32_t kind, uint32_t* size);
// Whether one of the packed Pascal strings of the handle's first size bytes equals the Pascal string.
bool xdmr2FindPString(Handle strings, uint32_t size, const uint8_t* pascal);
