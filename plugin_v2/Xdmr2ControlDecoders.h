// The version-2 decoder of the head-cleaning information the cleaning control reads (attribute 2132 of
// the printer 601), through the bounded reader.
#pragma once

#include <cstddef>
#include <cstdint>

// The head-cleaning information: its number, its name (a Pascal string cut to 32), the cleaning kind
// and the number of colour codes.
struct Xdmr2HeadCleaningInfo {
    uint32_t number;
    uint8_t name[33];
    uint32_t kind;
    uint32_t codeCount;
};
// The answer of 2132 ({u16 id, u8 number, u16 code, Pascal name, u8 kind, u8 n, n codes}) decoded: 0,
// or 9 with *info and codes untouched when the answer is shorter than its layout. At most room codes
// are copied.
int32_t xdmr2DecodeHeadCleaningInfo(const uint8_t* bytes, size_t size, Xdmr2HeadCleaningInfo* info, uint8_t* codes,
                                    uint32_t room);
