// The built-in profiles' attribute values. Objects are named by their class numbers (101 the device,
// 501 the job service, 601 the printer, 2002 the file-box service; the logs come from the profile).
#include "devsim/profile_values.h"

#include <string>
#include <string_view>

namespace devsim {

namespace {

// The six texts the host may set, with the code 0 and a name of their own.
void AddSettableTexts(std::vector<ProfileValue>& values, const std::string& model) {
    const std::pair<uint16_t, const char*> texts[] = {
        {1017, "Sim location"}, {1018, "Sim contact"},  {1019, "Sim administrator"},
        {1035, "Sim comment"},  {1039, "Sim site"},     {1073, "Sim asset"},
    };
    for (const auto& [id, text] : texts) {
        values.push_back({101, id, V::text(0, model + " " + text), true});
    }
}

// The firmware component (kind 4, version 1.2.3) and a FAX component (kind 7).
Value FirmwareVersions() {
    return V::list16({V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(2), V::u16(3)})}),
                      V::rec({V::u8(7), V::text(0, "FAX"), V::times({V::u16(0), V::u16(0), V::u16(0)})})});
}

// One option unit of attribute 1016: kind, name, and the size as the first of its two words.
Value OptionUnit(uint8_t kind, std::string_view name, uint32_t size) {
    return V::rec({V::u8(kind), V::text(0, name), V::times({V::u16(0), V::u16(0), V::u16(0)}), V::u8(0), V::u8(0),
                   V::times({V::u32(size), V::u32(0)})});
}

// One version-2 option unit of attribute 1016: kind, name, the byte A and the word B.
Value OptionUnitV2(uint8_t kind, std::string_view name, uint8_t a, uint32_t b) {
    return V::rec({V::u8(kind), V::text(0, name), V::times({V::u16(0), V::u16(0), V::u16(0)}), V::u8(a), V::u8(0),
                   V::times({V::u32(b), V::u32(0)})});
}

// A tray of attribute 2150: number, name, type, alias bytes, orientation, capacity.
Value Tray(uint8_t number, std::string_view name, uint8_t type, std::string_view aliases, uint8_t orientation,
           uint32_t capacity) {
    return V::rec({V::u8(number), V::text(0, name), V::u8(type), V::bytes(aliases), V::u8(orientation),
                   V::u32(capacity)});
}

// A tray's medium of attribute 2152: type, colour, size id, width, height, orientation, linger.
Value TrayMedium(uint8_t tray, uint8_t type, uint8_t colour, uint16_t sizeId, uint32_t width, uint32_t height,
                 uint8_t orientation, uint8_t linger) {
    return V::rec({V::u8(tray), V::u8(0), V::rec({V::u8(type), V::u8(colour), V::u16(sizeId)}), V::u32(width),
                   V::u32(height), V::u8(0), V::fixed({orientation, linger, 0})});
}

// An output bin of attribute 2153: number, name, type, alias bytes, capacity.
Value Bin(uint8_t number, std::string_view name, uint8_t type, std::string_view aliases, uint32_t capacity) {
    return V::rec({V::u8(number), V::text(0, name), V::u8(type), V::bytes(aliases),
                   V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}), V::u32(capacity)});
}

// A finisher function of attribute 2321: its code, name and detail codes.
Value FinisherFunction(uint8_t code, std::string_view name, std::initializer_list<uint8_t> details) {
    std::vector<Value> listed;
    for (uint8_t detail : details) {
        listed.push_back(V::rec({V::u8(detail), V::u32(0)}));
    }
    return V::rec({V::u8(code), V::text(0, name), V::list8(std::move(listed))});
}

// A printer unit of attribute 2163: name, kind and the first byte of its second block.
Value PrinterUnit(std::string_view name, uint8_t kind, uint8_t value) {
    return V::rec({V::u8(0), V::text(0, name), V::u8(kind), V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}),
                   V::bytes(""), V::bytes(std::string(1, static_cast<char>(value)))});
}

// A level-list entry {colour, level, 0}.
Value Level(uint8_t colour, uint8_t level) { return V::fixed({colour, level, 0}); }

}  // namespace

Value TrayEntry(uint8_t number, std::string_view name, uint8_t type, std::string_view alias, uint8_t orientation,
                uint32_t capacity) {
    return V::rec({V::u8(number), V::text(0, name), V::u8(type), V::bytes(alias), V::u8(orientation), V::u32(capacity)});
}

Value TrayMediaEntry(uint8_t number, uint8_t mediumType, uint8_t colour, uint16_t sizeId, uint32_t width,
                     uint32_t height, uint8_t orientation, uint8_t linger) {
    return V::rec({V::u8(number), V::u8(0), V::rec({V::u8(mediumType), V::u8(colour), V::u16(sizeId)}), V::u32(width),
                   V::u32(height), V::u8(0), V::fixed({orientation, linger, 0})});
}

Value TrayMediaExEntry(uint8_t number, uint8_t isMediumEx, uint8_t codeType, uint16_t mediumTypeEx) {
    return V::rec({V::u8(number), V::u8(isMediumEx), V::u8(codeType), V::u16(mediumTypeEx)});
}

Value BinEntry(uint8_t number, std::string_view name, uint8_t type, std::string_view alias, uint32_t capacity) {
    return V::rec({V::u8(number), V::text(0, name), V::u8(type), V::bytes(alias),
                   V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}), V::u32(capacity)});
}

Value UnitEntry(uint8_t kind, std::string_view name, std::string_view first, std::string_view second) {
    return V::rec({V::u8(0), V::text(0, name), V::u8(kind), V::times({V::u32(0), V::u32(0), V::u32(0), V::u32(0)}),
                   V::bytes(first), V::bytes(second)});
}

Value FinishingEntry(uint16_t code, uint16_t value, uint8_t flag) {
    return V::rec({V::u16(code), V::u16(value), V::u8(flag)});
}

std::vector<ProfileValue> ProfileV1Values() {
    const std::string model = "SimPrinter-1";
    std::vector<ProfileValue> values = {
        {101, 1056, V::text(0, model)},
        {101, 115, V::u8(4)},
        {101, 1001, V::flagged({{82, 1}, {7, 1}, {69, 1}})},
        // File boxes: the services list names class 1002, and 1001 flags operation 69 (the box container is
        // an object of the profile).
        {101, 1002, V::flagged({{1002, 1}})},
        {101, 1003, V::flagged({{219, 1}})},
        {101, 219, V::rec({V::u8(2), V::u32(0), V::u8(2), V::u32(0), V::u32(1), V::list8({})})},
        {101, 80, V::flagged({{73, 1}})},
        // The firmware (kind 4) and a fax component (kind 7).
        {101, 1050,
         V::list16({V::rec({V::u8(4), V::text(3, "FW"), V::times({V::u16(1), V::u16(2), V::u16(3)})}),
                    V::rec({V::u8(7), V::text(1, "FAX"), V::times({V::u16(1), V::u16(0), V::u16(0)})})})},
        {101, 1071, V::bytes("0001")},
        // The option units: memory (kind 2) of 64 MB, a hard disk (3), the font option "VX-KB" (1) and a
        // card unit (4).
        {101, 1016,
         V::list16({OptionUnit(2, "RAM", 64), OptionUnit(3, "HDD", 0), OptionUnit(1, "KVRD:VX-KB", 0),
                    OptionUnit(4, "CardUnit", 0)})},
        // The locale {2 bytes, 2 bytes, u16}.
        {101, 1008, V::rec({V::fixedBytes("JA"), V::fixedBytes("JP"), V::u16(1)})},
        {501, 63, V::flagged({{2018, 1}, {2027, 1}, {2007, 1}})},
        {501, 64,
         V::flagged({{2007, 1}, {2009, 1}, {2121, 1}, {2010, 1}, {2123, 1}, {2122, 1}, {2008, 1}, {2227, 1}, {2027, 1}})},
        {501, 212, V::flagged({{11, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 1}, {3, 1}})},
        {501, 214, V::flagged({{11, 1}})},
        {501, 172, V::list16({})},
        {501, 209, V::byteFlags({{3, 0}})},
        {501, 80, V::flagged({{57, 1}, {24, 1}, {18, 1}})},
        {501, 2058, V::byteFlags({{1, 1}, {2, 1}})},
        {501, 161, V::u8(1)},
        {501, 2185, V::byteFlags({{2, 1}})},
        {501, 2097, V::byteFlags({{2, 1}, {3, 1}})},
        {501, 2114, V::byteFlags({{1, 1}})},
        {601, 80, V::flagged({{2, 1}, {3, 1}, {16, 1}})},
        {601, 111, V::flagged({{2150, 1}, {2152, 1}, {2153, 1}, {2154, 1}, {2216, 1}})},
        {601, 124, V::bytes(model)},
        // Three trays with their media and extended media, two output bins with their lingers.
        {601, 2150,
         V::list8({TrayEntry(1, "Tray 1", 2, std::string("\x01", 1), 0, 250),
                   TrayEntry(2, "Tray 2", 2, std::string("\x02\x09", 2), 1, 500),
                   TrayEntry(10, "Bypass", 4, "", 3, 100)})},
        {601, 2152,
         V::list8({TrayMediaEntry(1, 3, 1, 4, 2100, 2970, 1, 80), TrayMediaEntry(2, 1, 2, 5, 2159, 2794, 0, 40),
                   TrayMediaEntry(10, 5, 255, 0, 0, 0, 3, 0)})},
        {601, 2216, V::list8({TrayMediaExEntry(1, 1, 2, 7), TrayMediaExEntry(2, 0, 0, 1), TrayMediaExEntry(10, 1, 3, 12)})},
        {601, 2153, V::list8({BinEntry(1, "Face down", 1, std::string("\x03", 1), 500), BinEntry(2, "Face up", 2, "", 100)})},
        {601, 2154, V::list8({V::fixed({1, 20, 0}), V::fixed({2, 0, 0})})},
        // The finisher (type 3, two bins), its units (a puncher and an inserter) and the finishing list:
        // staple, punch and folding.
        {601, 2131, V::rec({V::u8(0), V::text(0, "Finisher-A"), V::u8(3), V::bytes(std::string("\x01\x02", 2))})},
        {601, 2163, V::list8({UnitEntry(6, "Morvek Perf Module-Q3", "", ""), UnitEntry(7, "Inserter", "", "")})},
        {501, 2054,
         V::list16({FinishingEntry(12, 0, 1), FinishingEntry(5, 0, 1), FinishingEntry(10, 215, 1),
                    FinishingEntry(14, 0, 0)})},
        // The marker levels: black 50, cyan 40, gray 1 at 20 and 30; the waste ink at 70.
        {601, 2157, V::list8({Level(1, 50), Level(7, 40), Level(15, 20), Level(15, 30)})},
        {601, 2205, V::list8({Level(3, 70)})},
        // The head-cleaning information: black, cyan, magenta and yellow heads.
        {601, 2132, V::rec({V::u8(1), V::text(0, "Head"), V::u8(1), V::bytes(std::string("\x01\x07\x08\x09", 4))})},
        // State bytes 1 and 0, then a byte string whose length byte is the reader's "more" (not 0: more
        // follows) and which holds online 1, detail code 0, m = 0 further codes, k = 1 panel text "READY".
        {601, 126, V::rec({V::u8(1), V::u8(0), V::bytes(std::string("\x01\x00\x00\x00\x00\x00\x01\x05READY", 13))})},
    };
    AddSettableTexts(values, model);
    return values;
}

std::vector<ProfileValue> ProfileV2Values() {
    const std::string model = "SimPrinter-2";
    std::vector<ProfileValue> values = {
        {101, 1056, V::text(0, model)},
        {101, 115, V::u8(4)},
        {101, 1002, V::flagged({{1002, 1}, {1003, 1}, {2003, 1}})},
        {101, 1003, V::flagged({{1082, 1}})},
        {101, 80, V::flagged({})},
        {101, 1050, FirmwareVersions()},
        // The configuration: option units, locale, function version, device number.
        {101, 1016, V::list16({OptionUnitV2(3, "", 4, 0), OptionUnitV2(2, "", 0, 256),
                               OptionUnitV2(1, "KVRD:Mincho-Medium", 0, 0), OptionUnitV2(4, "CardReader", 0, 0)})},
        {101, 1008, V::rec({V::fixedBytes("ja"), V::fixedBytes("JP"), V::u16(17)})},
        {101, 1082, V::rec({V::fixed({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), V::u16(515)})},
        {101, 1071, V::bytes("V2-0001")},
        // The languages: 137 with its version text, and 39.
        {501, 100, V::list8({V::rec({V::u8(137), V::bytes(""), V::bytes("1.0.0"), V::u8(1)}),
                             V::rec({V::u8(39), V::bytes(""), V::bytes(""), V::u8(1)})})},
        {601, 2205, V::list8({Level(3, 40)})},
        // Marker lingers: black 50, cyan 40, gray 1 twice.
        {601, 2157, V::list8({Level(1, 50), Level(7, 40), Level(15, 20), Level(15, 30)})},
        // Medium library 1: library 7, brand code 1 "BrandA", engine parameters {1, 2}; its companion
        // list empty.
        {601, 321, V::list16({V::rec({V::u32(7), V::text(1, "BrandA"), V::bytes(std::string("\x01\x02", 2))})})},
        {601, 324, V::bytes("")},
        {503, 76, V::u16(1)},
        {2002, 10650, V::rec({V::u32(1024), V::u8(2)})},
        {2002, 10649, V::rec({V::u32(4096), V::u8(2)})},
        {501, 63, V::flagged({{2018, 1}, {2027, 1}, {2007, 1}, {277, 1}})},
        {501, 64, V::flagged({{2007, 1}, {2008, 1}, {2227, 1}, {2027, 1}})},
        {501, 65, V::flagged({})},
        {501, 212, V::flagged({{32, 1}, {33, 1}, {34, 1}, {35, 1}})},
        {501, 80, V::flagged({{155, 1}, {154, 1}, {24, 1}, {18, 1}})},
        {501, 2058, V::byteFlags({{1, 1}, {2, 1}})},
        {501, 161, V::u8(1)},
        {501, 2185, V::byteFlags({{2, 1}, {3, 1}})},
        // Printer state 3, reason 0, detail codes 1001 and 2002, current detail 2002, status byte 1 (online).
        {601, 282, V::rec({V::u8(3), V::u8(0), V::list8({V::u32(1001), V::u32(2002)}), V::u32(2002), V::u8(1),
                           V::attrs({})})},
        {601, 111, V::flagged({{2150, 1}, {2152, 1}, {2216, 1}, {2153, 1}, {2154, 1}, {2321, 1}, {2356, 1}})},
        {601, 80, V::flagged({{153, 1}})},
        {2002, 169, V::flagged({{10911, 1}})},
        // Trays 1 and 2 are cassettes; tray 3 is the manual feed (first alias byte 7).
        {601, 2150, V::list8({Tray(1, "Cassette 1", 2, "\x01", 1, 500), Tray(2, "Cassette 2", 2, "\x02", 1, 500),
                              Tray(3, "Manual feed", 3, "\x07", 0, 100)})},
        {601, 2152, V::list8({TrayMedium(1, 1, 1, 4, 2100, 2970, 1, 80), TrayMedium(2, 2, 1, 5, 2970, 4200, 0, 20)})},
        {601, 2216, V::list8({V::rec({V::u8(1), V::u8(1), V::u8(1), V::u16(3)}),
                              V::rec({V::u8(2), V::u8(2), V::u8(0), V::u16(4)})})},
        {601, 2153, V::list8({Bin(1, "Face down", 1, "\x01", 250), Bin(2, "Face up", 2, "\x02", 100)})},
        {601, 2154, V::list8({V::fixed({1, 30, 0}), V::fixed({2, 0, 0})})},
        // One finisher (kind 1, type 2, two bins) that staples (detail 1) and punches (detail 3), a puncher
        // (kind 6) of punch type 3 and an inserter (kind 7) of type 1.
        {601, 2297, V::list8({V::rec({V::u8(1), V::text(0, "Finisher-1"), V::u8(2), V::bytes(std::string("\x01\x02", 2)),
                                      V::u8(0)})})},
        {601, 2321, V::list8({V::rec({V::u8(1), V::list8({FinisherFunction(1, "staple", {1}),
                                                          FinisherFunction(3, "punch", {3})})})})},
        {601, 2163, V::list8({PrinterUnit("Puncher", 6, 3), PrinterUnit("Inserter", 7, 1)})},
        {501, 2054, V::list16({V::rec({V::u16(12), V::u16(0), V::u8(1)}), V::rec({V::u16(5), V::u16(0), V::u8(1)})})},
        // The file boxes' execute-print bytes (the boxes come from the profile).
        {4101, 10911, V::u8(1)},
        {4102, 10911, V::u8(1)},
        // The calibration settings: calibration data kept (the byte 1 among them).
        {2013, 129, V::bytes(std::string("\x01", 1))},
    };
    AddSettableTexts(values, model);
    return values;
}

}  // namespace devsim
