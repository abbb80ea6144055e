// Version-2 sessions as a host holds them: the session fixture with the version-2 printers installed
// ("Sim V2" on a Standard TCP/IP port at 192.0.2.12, "Sim V2 USB" on USB002, profileV2's addresses), the
// status keys a host asks, and what a test looks at after a call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminSessionFixture.h"
#include "plugin_v2/Xdmr2Session.h"

class Xdmr2Test : public AdminSessionTest {
public:
    static constexpr const char* kV2Printer = "Sim V2";
    static constexpr const char* kV2UsbPrinter = "Sim V2 USB";

    // One status key and the type code a host asks it with.
    struct AskedKey {
        const char* key;
        UnknownTypeCode code;
    };

protected:
    // The tri-state answers are constant strings, made once for the process before any count.
    static void SetUpTestSuite() {
        AdminSessionTest::SetUpTestSuite();
        for (TriState state : {kTriTrue, kTriFalse, kTriUnknown, kTriFailure}) {
            ObjConstString(TriStateText(state));
        }
    }
    void SetUp() override {
        AdminSessionTest::SetUp();
        AddIpPrinter(kV2Printer, "192.0.2.12");
        AddPortPrinter(kV2UsbPrinter, "USB002");
    }
    static devsim::Device& profileV2() { return addV2(); }

    // Every status key of handlers 1 to 9.
    static const std::vector<AskedKey>& StatusKeys();
    KRV_TICKET Ask(const std::vector<AskedKey>& keys) {
        KRV_TICKET ticket = NewTicket();
        for (const AskedKey& asked : keys) {
            SetUnknown(ticket, asked.key, asked.code);
        }
        return ticket;
    }
};

inline const std::vector<Xdmr2Test::AskedKey>& Xdmr2Test::StatusKeys() {
    static const std::vector<AskedKey> keys = {
        {"Quellan.ProtocolName", kUnknownCodeText},
        {"Quellan.ComponentModel", kUnknownCodeText},
        {"Quellan.PrinterOnline", kUnknownCodeTriState},
        {"Quellan.PrinterDetailCode", kUnknownCodeSInt32},
        {"Quellan.PrinterStateAndReason", kUnknownCodeSInt32},
        {"Quellan.PrinterOnlineNotComm", kUnknownCodeTriState},
        {"Quellan.PrinterDetailCodeNotComm", kUnknownCodeSInt32},
        {"Quellan.PrinterDetailCodeList", kUnknownCodeSInt32List},
        {"Quellan.PlexSupport", kUnknownCodeSInt32},
        {"Quellan.SecuredSupport", kUnknownCodeTriState},
        {"Quellan.ManagementLevelSupport", kUnknownCodeTriState},
        {"Quellan.BindingPrintSupport", kUnknownCodeSInt32},
    };
    return keys;
}
