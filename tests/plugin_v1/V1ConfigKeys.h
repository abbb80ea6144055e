// The configuration, consumable and identity keys of version-1 devices as the tests ask for them,
// shared by the tests of the keys, their allocation failures and their threads.
#pragma once

#include "V1StatusKeys.h"
#include "plist/Ticket.h"
#include "plugin_common/TicketKeys.h"

// Every key of the configuration, consumable and identity rows, asked as a host asks: the "UNKNOWN"
// value of its type.
inline constexpr AskedKey kV1ConfigKeys[] = {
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
    {"Quellan.LocaleSupport", kUnknownCodeText},
    {"Quellan.BlackMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.MattBlackMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.CyanMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.MagentaMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.YellowMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.LightCyanMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.LightMagentaMarkerLinger", kUnknownCodeSInt32},
    {"Quellan.Gray1LingerList", kUnknownCodeSInt32List},
    {"Quellan.Gray2LingerList", kUnknownCodeSInt32List},
    {"Quellan.Gray3LingerList", kUnknownCodeSInt32List},
    {"Quellan.Gray4LingerList", kUnknownCodeSInt32List},
    {"Quellan.Gray5LingerList", kUnknownCodeSInt32List},
    {"Quellan.AllMarkerLingerList", kUnknownCodeSInt32List},
    {"Quellan.WasteInkLinger", kUnknownCodeSInt32},
    {"Quellan.BlackRank", kUnknownCodeSInt32},
    {"Quellan.CyanRank", kUnknownCodeSInt32},
    {"Quellan.MagentaRank", kUnknownCodeSInt32},
    {"Quellan.YellowRank", kUnknownCodeSInt32},
    {"Quellan.LightCyanRank", kUnknownCodeSInt32},
    {"Quellan.LightMagentaRank", kUnknownCodeSInt32},
    {"Quellan.PrinterFontListForKVRD", kUnknownCodeTextList},
    {"Quellan.ManagerName", kUnknownCodeText},
    {"Quellan.ManagerTelephoneNumber", kUnknownCodeText},
    {"Quellan.ManagerComments", kUnknownCodeText},
    {"Quellan.DeviceName", kUnknownCodeText},
    {"Quellan.DeviceMaker", kUnknownCodeText},
    {"Quellan.DeviceLocations", kUnknownCodeText},
    {"Quellan.BlackCalibration", kUnknownCodeSInt32},
    {"Quellan.CyanCalibration", kUnknownCodeSInt32},
    {"Quellan.MagentaCalibration", kUnknownCodeSInt32},
    {"Quellan.YellowCalibration", kUnknownCodeSInt32},
    {"Quellan.LightCyanCalibration", kUnknownCodeSInt32},
    {"Quellan.LightMagentaCalibration", kUnknownCodeSInt32},
    {"Quellan.PrintAdjustment", kUnknownCodeSInt32List},
    {"Quellan.ZKEDetailMedia", kUnknownCodeSInt32List},
    {"Quellan.PaperAmount", kUnknownCodeSInt32List},
    {"Quellan.StatusPrintStrings", kUnknownCodeTextList},
    {"Quellan.JobLogStrings", kUnknownCodeTextList},
    {"Quellan.ServicePrintStrings", kUnknownCodeTextList},
    {"Quellan.MediaEditorInfo", kUnknownCodeData},
    {"Quellan.DeviceNumber", kUnknownCodeText},
    {"Quellan.FaxBoardExist", kUnknownCodeTriState},
    {"Quellan.FAXLineTypeList", kUnknownCodeSInt32List},
    {"Quellan.FAXLineIdentifierList", kUnknownCodeSInt32List},
    {"Quellan.FirmVersion", kUnknownCodeSInt32},
};

// The element names of the list and data answers are constant strings, made once for the process: made
// here, by one answer of each form, before any count.
inline void WarmConfigAnswers() {
    // The configuration keys include tri-state ones such as Quellan.HDExist, so their constant
    // strings have to exist as well. The helper of the status keys makes them, and a suite that
    // calls this function need not call that one too.
    WarmTriStateTexts();
    ObjHeader* ticket = nullptr;
    if (TicketCreate(ObjDefaultAllocator(), nullptr, &ticket) != 0) {
        // Nothing is reported when no ticket can be made. The list and data strings then stay
        // unmade, and the first answer of such a form makes them later, possibly inside a count of
        // live blocks.
        return;
    }
    // The contents do not matter, because the ticket is never read. One short value of each form
    // is enough to have its element names made.
    static constexpr uint8_t kBytes[] = {1, 2};
    // A Pascal string: the length byte 1, then its one character, without a terminating zero.
    static constexpr uint8_t kText[] = {1, 'a'};
    const uint8_t* texts[] = {kText};
    const char* names[] = {"a"};
    // The Warm names are not in the table of asked keys, so no test can take these items for a
    // device's answer. The results of the writes are not looked at. A new form of list or data
    // answer needs a write of its own here, or its strings are first made while a test counts.
    plugin::WriteData(ticket, plugin::kProtocolCreator, "Warm.Data", kBytes, sizeof(kBytes));
    plugin::WritePascalTextArray(ticket, plugin::kProtocolCreator, "Warm.Texts", texts, 1);
    // Plain C strings go in by another function than the Pascal strings above, so this form is
    // written once as well, with null where the two calls above pass the protocol's creator.
    plugin::WriteTextArray(ticket, nullptr, "Warm.Names", names, 1);
    const int32_t values[] = {1};
    plugin::WriteSInt32Array(ticket, "Warm.Values", values, 1);
    // The ticket goes before any test counts the live blocks, while the constant strings made on
    // the way stay for the process.
    TicketDispose(ticket);
}
