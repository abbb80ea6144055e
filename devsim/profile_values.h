// The attribute values of the two built-in device profiles, as data: object, attribute id, value, and
// whether the host may set it. The device code loads them into a profile's objects.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "devsim/value.h"

namespace devsim {

struct ProfileValue {
    uint32_t object;
    uint16_t id;
    Value value;
    bool settable = false;
};

// Entries of the version-1 tray, bin, unit and finishing lists, as the profile and the tests build them.
// 2150: number, name (code 0), type, alias bytes, orientation, capacity.
Value TrayEntry(uint8_t number, std::string_view name, uint8_t type, std::string_view alias, uint8_t orientation,
                uint32_t capacity);
// 2152: number, medium type, colour, size id, width, height, orientation, linger.
Value TrayMediaEntry(uint8_t number, uint8_t mediumType, uint8_t colour, uint16_t sizeId, uint32_t width,
                     uint32_t height, uint8_t orientation, uint8_t linger);
// 2216: number, extended medium flag, code type, extended medium type.
Value TrayMediaExEntry(uint8_t number, uint8_t isMediumEx, uint8_t codeType, uint16_t mediumTypeEx);
// 2153: number, name, type, alias bytes, capacity.
Value BinEntry(uint8_t number, std::string_view name, uint8_t type, std::string_view alias, uint32_t capacity);
// 2163: a unit of the kind and name with its two byte blocks.
Value UnitEntry(uint8_t kind, std::string_view name, std::string_view first, std::string_view second);
// 2054: {u16 code, u16 value, u8 flag}.
Value FinishingEntry(uint16_t code, uint16_t value, uint8_t flag);

// Version 1, "SimPrinter-1": identity, state, capability masks and the settable texts.
std::vector<ProfileValue> ProfileV1Values();
// Version 2, "SimPrinter-2": identity, printer state, the capability masks (its two logs are added by the profile).
std::vector<ProfileValue> ProfileV2Values();

}  // namespace devsim
