// The decoders of the version-2 status answers: each reads one attribute's answer as the request layer
// hands it (beginning with the u16 attribute id) through the bounded reader, and writes its outputs only
// when the whole layout arrived. 0, or 9 for an answer of another attribute or one too short for its
// layout (outputs untouched).
#pragma once

#include <cstddef>
#include <cstdint>

// Attribute 1056 of class 101: a u16 character-set code at 2, then the Pascal model name at 4, cut to 32.
int32_t xdmr2DecodeComponentModel(const uint8_t* bytes, size_t size, uint8_t* pascalModel);

// Attribute 282 of class 601.
struct Xdmr2PrinterState {
    uint8_t state = 1;
    uint8_t reason = 0;
    uint8_t online = 1;
    uint32_t detailCode = 0;
    uint8_t codeCount = 0;     // the detail codes listed
    uint32_t codes[255] = {};
};
// u8 state at 2, u8 reason at 3, u8 count n at 4, n u32 detail codes, the u32 current detail code and a
// status byte: online unless the status byte is 3.
int32_t xdmr2DecodePrinterState(const uint8_t* bytes, size_t size, Xdmr2PrinterState* state);

// Attribute 2058 of class 501, a byte flag list: first when code 1 is flagged, second for code 2 or 4.
int32_t xdmr2DecodePlexSupport(const uint8_t* bytes, size_t size, uint8_t* first, uint8_t* second);
// Attribute 2185 of class 501, a byte flag list: first for code 2, second for code 3; a flagged code 1
// clears both where it is met.
int32_t xdmr2DecodeBindingPrintSupport(const uint8_t* bytes, size_t size, uint8_t* first, uint8_t* second);
// The u8 at 2 of the attribute id's answer (161 of class 501, 115 of class 101).
int32_t xdmr2DecodeByteValue(const uint8_t* bytes, size_t size, uint16_t id, uint8_t* value);
