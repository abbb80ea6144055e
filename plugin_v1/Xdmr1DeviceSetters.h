// The version-1 plug-in's device setters behind SetInfo, the card-user check and the head-cleaning
// information behind ControlInfo: each builds a small little-endian parameter block, runs one method (or
// the text write, or one attribute read) through the request layer, and decodes what the answer holds
// through the bounded reader. "Folded" results turn the protocol's benign results into 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin_v1/Xdmr1ControlDecoders.h"

struct Xdmr1Session;

// A setter of the device that found its argument refused (the protocol's 11), as the host knows it.
inline constexpr int32_t kXdmr1SetRefused = 15850;
inline constexpr uint16_t kXdmr1MethodCardUser = 14849;     // on 101
inline constexpr uint16_t kXdmr1TextCodeSet = 3;            // the code the manager and device texts are written with
inline constexpr size_t kXdmr1CardIdLength = 8;

// Writes the Pascal text to the attribute of the class as {u16 code, Pascal text} (text length + 3
// bytes). The request layer's result; -50 for a null session or text.
int32_t xdmr1SetStringAttribute(Xdmr1Session* session, uint32_t objectClass, uint16_t attribute, uint16_t code,
                                const uint8_t* pascalText);

// Method 16388 on 601 with {u8 n, n x {u8 colour, u16 value}} for the values given (a null one is left
// out), in the order black (1), cyan (7), magenta (8), yellow (9), light cyan (12), light magenta (13).
// 11 becomes 15850, then folded; -50 for a null session.
int32_t xdmr1SetCalibrationValues(Xdmr1Session* session, const int16_t* black, const uint16_t* cyan,
                                  const uint16_t* magenta, const uint16_t* yellow, const uint16_t* lightCyan,
                                  const uint16_t* lightMagenta);
// Method 16389 on 601 / 16390 on 72001 with {u8 n, n x u16} (the low half of each value). 11 becomes
// 15850, then folded; -50 for a null session, null values with a count, or more than 255 values.
int32_t xdmr1SetPrintAdjustment(Xdmr1Session* session, uint32_t count, const uint32_t* values);
int32_t xdmr1SetDetailMedia(Xdmr1Session* session, uint32_t count, const uint32_t* values);
// Method 16391 on 601 with {u32 a, u16 b, u16 c, u8 1}. Folded; -50 for a null session.
int32_t xdmr1SetPaperAmount(Xdmr1Session* session, uint32_t a, uint16_t b, uint16_t c);

// The card user of the Pascal card id: method 14849 on 101 with {10 zero bytes, the id as a Pascal string
// of 8 characters, a shorter one padded on the left with "0", a longer one cut to its first 8}. On
// success *answer is the answer's first u32 (the user number) and *done 1; both 0 before the request.
// Folded (an unknown card leaves *done 0); 9 for an answer shorter than four bytes; -50 for a null
// argument.
int32_t xdmr1CheckUserId(Xdmr1Session* session, const uint8_t* pascalId, uint32_t* answer, uint8_t* done);

// Reads and decodes it: the read's result (the wrapper's, not folded) or the decoder's; -50 for a null
// argument.
int32_t xdmr1GetHeadCleaningInfo(Xdmr1Session* session, Xdmr1HeadCleaningInfo* info);
