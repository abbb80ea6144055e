// The version-1 status answers decoded from the bytes of one attribute answer (the u16 attribute id
// first, the value after it) through the bounded reader: the model names, the component list's rule, the
// component state of attributes 219 and 126, the detail-code list and the support values. An answer
// too short for its layout, with a count its bytes cannot hold, or of another attribute gives 9.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "plugin_v1/Xdmr1Session.h"

// The component state as the printer-state reader delivers it; a fresh value holds the defaults that a
// device which says nothing leaves.
struct Xdmr1ComponentState {
    uint8_t stateByte1 = 1;
    uint8_t stateByte2 = 0;
    uint8_t online = 1;
    uint32_t stateWord1 = 2;
    uint32_t statusCode = 0;
    uint32_t stateWord2 = 2;
    uint32_t detailCode = 0;
    uint8_t panelMessage[kXdmr1PanelMessageMax + 1] = {};
    uint8_t panelMessage2[kXdmr1PanelMessageMax + 1] = {};
};

// The attributes decoded here, with their classes.
inline constexpr uint32_t kXdmr1ClassDevice = 101;
inline constexpr uint32_t kXdmr1ClassJobs = 501;
inline constexpr uint32_t kXdmr1ClassPrinter = 601;
inline constexpr uint16_t kXdmr1AttrModelName = 1056;       // of 101: a coded text
inline constexpr uint16_t kXdmr1AttrComponents = 1050;      // of 101: the component list
inline constexpr uint16_t kXdmr1AttrPrinterModel = 124;     // of 601: a Pascal string
inline constexpr uint16_t kXdmr1AttrComponentState = 219;   // of 101
inline constexpr uint16_t kXdmr1AttrPanelState = 126;       // of 601
inline constexpr uint16_t kXdmr1AttrManagementLevel = 115;  // of 101: a byte
inline constexpr uint16_t kXdmr1AttrPlex = 2058;            // of 501: a byte code list
inline constexpr uint16_t kXdmr1AttrSecured = 161;          // of 501: a byte
inline constexpr uint16_t kXdmr1AttrBindingPrint = 2185;    // of 501: byte code lists
inline constexpr uint16_t kXdmr1AttrBinderSheet = 2097;
inline constexpr uint16_t kXdmr1AttrAdditionalSheet = 2114;

// Detail codes whose upper half is this stand for a condition the device reports beside the real one.
inline constexpr uint32_t kXdmr1SecondaryDetailHalf = 0x0320;
// Attribute 219 carries at most 255 further codes: the detail code and those.
inline constexpr size_t kXdmr1DetailCodesMax = 256;

// Attribute 1056: the model name, a Pascal string at 4 after the character-set code, cut to 255
// characters into model (256 bytes). 0 or 9 (model left empty).
intptr_t xdmr1DecodeModelName(std::span<const uint8_t> answer, uint8_t* model);
// Attribute 124: the printer's model name, a Pascal string at 2, cut to 255. 0 or 9 (model left empty).
intptr_t xdmr1DecodePrinterModelName(std::span<const uint8_t> answer, uint8_t* model);
// Attribute 1050: u16 count at 2, entries from 4 of {u8 kind, u16 number, Pascal name, u16 version 1,
// u16 version 2, u16 version 3}; *spaces gets the number of entries named "KVRD" whose second version
// part is at least 4096. 0 or 9 (*spaces 0).
intptr_t xdmr1DecodeKvrdSpaces(std::span<const uint8_t> answer, uint32_t* spaces);
// Appends count spaces to the Pascal model name, never past 255 characters.
void xdmr1AppendSpaces(uint8_t* model, uint32_t count);

// Attribute 219: {u8 state word 1 at 2, u32 status code at 3, u8 state word 2 at 7, u32 detail code at 8,
// u32 online at 12, u8 n at 16, n x u32 further detail codes at 17}. Online is taken only when it is 0 or
// 1, and is 1 whatever the device says when forceOnline. A detail code whose upper half is 0x0320 gives
// way to the largest further code whose upper half is not, or to 0. On 0 the four words and online are
// written into state; on 9 state is unchanged.
intptr_t xdmr1DecodeComponentState(std::span<const uint8_t> answer, bool forceOnline, Xdmr1ComponentState* state);
// The same value read at the reader, from state word 1 on: the component-state event (kind 73) carries
// it in its payload from offset 6.
intptr_t xdmr1ReadComponentStateWords(platform::ByteReader& reader, bool forceOnline, Xdmr1ComponentState* state);
// Attribute 219's detail code followed by its n further codes, as they are, into codes (256 entries);
// *count gets n + 1 (kept in 16 bits, so 255 further codes give 256). 0 or 9 (*count 0).
intptr_t xdmr1DecodeDetailCodeList(std::span<const uint8_t> answer, uint32_t* codes, uint16_t* count);

// What of attribute 126 a reader takes.
enum class Xdmr1PanelUse : uint8_t {
    kWhole,            // the state bytes, online, the detail code and the panel texts
    kPanelTextsOnly,   // the panel texts alone (the state came from attribute 219)
};
// Attribute 126: {u8 state byte 1 at 2, u8 state byte 2 at 3, u8 more at 4, then, when more is there and
// not 0: u8 online at 5, u32 detail code at 6, u8 m at 10, m x u32 (skipped), u8 k, k Pascal texts}; the
// first two texts are the panel messages, each cut to 32 bytes. An answer that ends after state byte 2
// has no more. On 0 what use names is written into state (both panel texts, emptied when the answer
// has none); on 9 state is unchanged.
intptr_t xdmr1DecodePanelState(std::span<const uint8_t> answer, Xdmr1PanelUse use, Xdmr1ComponentState* state);

// A byte value at 2 of attribute id. 0 or 9 (*value 0).
intptr_t xdmr1DecodeByteValue(std::span<const uint8_t> answer, uint16_t id, uint8_t* value);
// Attribute 2058, a byte code list: code 1 flagged gives first 1, code 2 or 4 flagged second 1. 0 or 9
// (both 0).
intptr_t xdmr1DecodePlexSupport(std::span<const uint8_t> answer, uint8_t* first, uint8_t* second);
// Attributes 2185, 2097 and 2114, byte code lists read in list order: code 2 flagged sets first, code 3
// flagged sets second, code 1 flagged sets both back to 0. 0 or 9 (both 0).
intptr_t xdmr1DecodeSheetSupport(std::span<const uint8_t> answer, uint16_t id, uint8_t* first, uint8_t* second);
