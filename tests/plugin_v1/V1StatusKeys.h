// The device-status and support keys of version-1 devices as the tests ask for them, shared by the
// tests of the keys, their allocation failures and their threads.
#pragma once

#include "plist/ObjRuntime.h"
#include "plist/TicketAnswers.h"

struct AskedKey {
    const char* key;
    UnknownTypeCode code;
};

// Every key of handlers 1 to 11, asked as a host asks: the "UNKNOWN" value of its type.
inline constexpr AskedKey kV1StatusKeys[] = {
    {"Quellan.ProtocolName", kUnknownCodeText},
    {"Quellan.ComponentModel", kUnknownCodeText},
    {"Quellan.PrinterOnline", kUnknownCodeTriState},
    {"Quellan.PrinterStatusCode", kUnknownCodeSInt32},
    {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
    {"Quellan.PrinterPanelMessage", kUnknownCodeText},
    {"Quellan.PrinterOnlineNotComm", kUnknownCodeTriState},
    {"Quellan.PrinterStatusCodeNotComm", kUnknownCodeSInt32},
    {"Quellan.PrinterDetailCodeNotComm", kUnknownCodeSInt32},
    {"Quellan.PrinterPanelMessageNotComm", kUnknownCodeText},
    {"Quellan.PrinterDetailCodeList", kUnknownCodeSInt32List},
    {"Quellan.PlexSupport", kUnknownCodeSInt32},
    {"Quellan.SecuredSupport", kUnknownCodeTriState},
    {"Quellan.ManagementLevelSupport", kUnknownCodeTriState},
    {"Quellan.BindingPrintSupport", kUnknownCodeSInt32},
    {"Quellan.BinderSheetSupport", kUnknownCodeSInt32},
    {"Quellan.AdditionalSheetSupport", kUnknownCodeSInt32},
};

// The tri-state answers are constant strings, made once for the process: made here before any count.
inline void WarmTriStateTexts() {
    for (TriState state : {kTriTrue, kTriFalse, kTriUnknown, kTriFailure}) {
        ObjConstString(TriStateText(state));
    }
}
