// The 16-bit status of every wrapper operation. Any other value is the protocol client's own status,
// passed through unchanged.
#pragma once

#include <cstdint>

using XdmrStatus = uint16_t;

constexpr XdmrStatus kXdmrSuccess = 1;
constexpr XdmrStatus kXdmrTransportNotActive = 2;
constexpr XdmrStatus kXdmrMore = 4;
constexpr XdmrStatus kXdmrBufferOverSize = 5;
constexpr XdmrStatus kXdmrNotStarted = 6;       // also: a required argument of a forwarded request is missing
constexpr XdmrStatus kXdmrNotSupported = 7;
constexpr XdmrStatus kXdmrNotConvertible = 9;   // an attribute value or parameter cannot be converted
constexpr XdmrStatus kXdmrBadArgument = 11;
constexpr XdmrStatus kXdmrMethodNotConvertible = 14;
constexpr XdmrStatus kXdmrMoreRecords = 29;
constexpr XdmrStatus kXdmrPartialRead = 33;
constexpr XdmrStatus kXdmrOutOfMemory = 0x8009;
