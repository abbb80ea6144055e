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
#include "plist/Ticket.h"
#include "plist/TrayBinTables.h"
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
        // Two trays: capacity 200 holding 50; a bypass of unknown capacity that still reads its medium.
        {{5002, 0}, Number(2)},
        {{112, 1}, Text("Tray 1")},
        {{101, 1}, Number(1)},
        {{108, 1}, Number(200)},
        {{109, 1}, Number(50)},
        {{120, 1}, Text("NORMAL")},
        {{111, 1}, Text("Plain")},
        {{5300, 1}, Number(4)},
        {{112, 2}, Text("Bypass tray of the numbered device, a name longer than 32 bytes")},
        {{101, 2}, Number(5)},
        {{108, 2}, Number(0xFFFFFFFE)},
        {{120, 2}, Text("OHP")},
        {{111, 2}, Text("Film")},
        {{5300, 2}, Number(9)},
        // Two bins: 100 of 500 held, and one without a capacity.
        {{5016, 0}, Number(2)},
        {{5441, 1}, Text("Face down")},
        {{5438, 1}, Number(500)},
        {{5439, 1}, Number(100)},
        {{5441, 2}, Text("Face up")},
        {{5438, 2}, Number(0)},
        // Two calibration rows.
        {{5026, 0}, Number(2)},
        {{325, 1}, Text("cyan")},
        {{16008, 1}, Text("CCC")},
        {{325, 2}, Text("black")},
        {{16008, 2}, Text("KK")},
    };
}

using Settings = std::map<std::string, devsim::methods::NamedSetting>;

// The named settings of the option units and the plex, with the bins' characteristic.
inline Settings FullSettings() {
    return {
        {"NAMED-STACK", {1, 0, "STATIC"}}, {"HARD-DISK", {1, 0, "ON"}},   {"BUFFER-SIZE", {1, 0, "64K"}},
        {"SPOOL-RAM", {1, 0, "2048KB"}},   {"RIP-ONCE", {1, 0, "ON"}},    {"FORM-MEMORY", {1, 0, "ON"}},
        {"DUPKEY", {1, 0, "ON"}},
    };
}

// profileV1 with the item table and the named settings in place of its own.
inline devsim::DeviceBuilder Device(const Items& items = FullTable(), const Settings& settings = FullSettings()) {
    devsim::DeviceBuilder builder = devsim::profileV1();
    builder.method(devsim::kClassPrinter, 8211, devsim::methods::numberedItems(items))
        .method(0x01910000, 0x2010, devsim::methods::namedSettings(settings));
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
    {"Quellan.FinishingList", kUnknownCodeTextList},
};

// The list keys of the families and the columns asked of each.
struct AskedColumn {
    const char* classKey;
    const char* column;
    UnknownTypeCode code;
};
inline constexpr AskedColumn kFamilyColumns[] = {
    {"Quellan.InputTrayList", "TrayName", kUnknownCodeTextList},
    {"Quellan.OutputBinList", "BinName", kUnknownCodeTextList},
    {"Quellan.CalibrationHandleList", "CalibrationHandleCount", kUnknownCodeSInt32},
    {"Quellan.CalibrationHandleList", "CalibrationHandle", kUnknownCodeSInt32List},
    {"Quellan.CalibrationHandleList", "CalibrationYellowDHalf", kUnknownCodeDataList},
    {"Quellan.CalibrationHandleList", "CalibrationMagentaDHalf", kUnknownCodeDataList},
    {"Quellan.CalibrationHandleList", "CalibrationCyanDHalf", kUnknownCodeDataList},
    {"Quellan.CalibrationHandleList", "CalibrationBlackDHalf", kUnknownCodeDataList},
};

// The finishing names and the keys of the tray and bin tables are constant strings, made once for the
// process: made here, before any count.
inline void WarmNames() {
    WarmTriStateTexts();
    for (const char* name : {"staple", "saddle", "punch", "folding", "inserter", "trimming"}) {
        ObjConstString(name);
    }
    ObjHeader* ticket = nullptr;
    if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
        return;
    }
    TrayTable* trays = nullptr;
    BinTable* bins = nullptr;
    TrayTableCreate(&trays, 0);
    TrayTableWriteToTicket(trays, ticket);
    BinTableCreate(&bins, 0, 1);
    BinTableWriteToTicket(bins, ticket);
    TicketDispose(ticket);
}

}  // namespace numbered
