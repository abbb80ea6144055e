// A version-1 device that describes itself through numbered items and named settings, and the keys of
// every numbered-item family as the tests ask for them; shared by the tests of the families, their
// allocation failures and their threads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../plugin_v1/V1StatusKeys.h"
#include "devsim/methods.h"
#include "devsim/profiles.h"

namespace numbered {

using Items = std::map<std::pair<uint32_t, uint32_t>, devsim::methods::NumberedItem>;

inline devsim::methods::NumberedItem Number(uint32_t value, uint32_t status = 0) {
    return devsim::methods::numberItem(value, status);
}
inline devsim::methods::NumberedItem Text(const std::string& text, uint32_t status = 0) {
    return devsim::methods::textItem(text, status);
}

// The full item table: the model, plex, storage, memory, font, finishing, tray, bin and calibration
// items.
inline Items FullTable() {
    return {
        {{5100, 0}, Text("NumModel-7")},
        {{5005, 0}, Number(3)},
        // Two storage rows, the second the hard disk.
        {{5024, 0}, Number(2)},
        {{5507, 1}, Number(1)},
        {{5507, 2}, Number(3)},
        {{5508, 2}, Number(4000)},
        {{5509, 2}, Number(1500)},
        {{5510, 2}, Number(2)},
        // Five memory rows: RAM, G-RAM of kind 3, EXPRAM, G-RAM of another kind, one not counted.
        {{5017, 0}, Number(5)},
        {{5500, 1}, Number(4)},
        {{5501, 1}, Number(8192 * 1024)},
        {{5502, 1}, Text("RAM")},
        {{5500, 2}, Number(4)},
        {{5501, 2}, Number(2048 * 1024)},
        {{5502, 2}, Text("G-RAM")},
        {{5503, 2}, Number(3)},
        {{5500, 3}, Number(4)},
        {{5501, 3}, Number(1024 * 1024)},
        {{5502, 3}, Text("EXPRAM")},
        {{5500, 4}, Number(4)},
        {{5501, 4}, Number(512 * 1024)},
        {{5502, 4}, Text("G-RAM")},
        {{5503, 4}, Number(1)},
        {{5500, 5}, Number(2)},
        {{5501, 5}, Number(64 * 1024)},
        // Fonts: a name with "-H" sets nothing; the option "VX-7" adds OUBUN.
        {{5021, 0}, Number(3)},
        {{16300, 1}, Text("Mincho-Medium")},
        {{16300, 2}, Text("Kaisho-Medium-H")},
        {{16300, 3}, Text("Gothic-Bold-YO")},
        {{5018, 0}, Number(1)},
        {{5601, 1}, Text("VX-7")},
        // Finishing: staple and punch, then the inserter.
        {{5011, 0}, Number(2)},
        {{5406, 1}, Number(3)},
        {{5406, 2}, Number(6)},
        {{5014, 0}, Number(1)},
        {{5426, 1}, Number(5)},
    };
}

// profileV1 with the item table in place of its own and the named settings of the option units.
inline devsim::DeviceBuilder Device(const Items& items = FullTable()) {
    devsim::DeviceBuilder builder = devsim::profileV1();
    builder.method(devsim::kClassPrinter, 8211, devsim::methods::numberedItems(items));
    return builder;
}

// Every family name.
inline const std::vector<std::string> kFamilies = {
    "ComponentModel", "ComponentState", "PlexSupport",   "OptionlUnits",   "InputTrayList",
    "OutputBinList",  "FinishingList",  "PrinterFontList", "CalibrationList",
};

// The keys of the families' handlers, asked as a host asks.
inline constexpr AskedKey kFamilyKeys[] = {
    {"Quellan.ComponentModel", kUnknownCodeText},
    {"Quellan.PrinterOnline", kUnknownCodeTriState},
    {"Quellan.PrinterStatusCode", kUnknownCodeSInt32},
    {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
    {"Quellan.PrinterPanelMessage", kUnknownCodeText},
    {"Quellan.PlexSupport", kUnknownCodeSInt32},
    {"Quellan.HDExist", kUnknownCodeTriState},
    {"Quellan.HDTotalSize", kUnknownCodeSInt32},
    {"Quellan.HDAvailableSize", kUnknownCodeSInt32},
    {"Quellan.HDLocation", kUnknownCodeSInt32},
    {"Quellan.MemoryExist", kUnknownCodeTriState},
    {"Quellan.MemorySize", kUnknownCodeSInt32},
    {"Quellan.IntMRAMSize", kUnknownCodeSInt32},
    {"Quellan.ExpMRAMSize", kUnknownCodeSInt32},
    {"Quellan.IntGRAMSize", kUnknownCodeSInt32},
    {"Quellan.ExpGRAMSize", kUnknownCodeSInt32},
    {"Quellan.RecieveBufferSize", kUnknownCodeSInt32},
    {"Quellan.SpoolRAMSize", kUnknownCodeSInt32},
    {"Quellan.RIPOnceEnable", kUnknownCodeTriState},
    {"Quellan.FormMemoryEnable", kUnknownCodeTriState},
    {"Quellan.FontExist", kUnknownCodeTriState},
    {"Quellan.FontName", kUnknownCodeText},
    {"Quellan.CardUnitExist", kUnknownCodeTriState},
    {"Quellan.CardUnitName", kUnknownCodeText},
    {"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList},
};

}  // namespace numbered
