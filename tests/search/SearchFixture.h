// A started library with leak checks, a spooler of a few printers, and helpers for key lists.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "LeakCheck.h"
#include "StartedLibrary.h"
#include "SpoolerSetup.h"
#include "WideText.h"
#include "krvsrvc/krvsrvc.h"

class SearchTest : public StartedLibraryTest {
protected:
    // An ANSI or wide key list holding keys; disposed by KRV_Terminate at the latest.
    static KRV_SEARCHKEYLIST Keys(std::initializer_list<const char*> keys);
    static KRV_SEARCHKEYLIST WideKeys(std::initializer_list<const KRV_WCHAR*> keys);

    // The names of a list's entries, read through KRV_PrinterListGetAddress(W) without an address.
    static std::vector<std::string> EntryNames(KRV_PRINTERLIST list);
    static std::vector<std::basic_string<KRV_WCHAR>> WideEntryNames(KRV_PRINTERLIST list);
};

// The printers of most search tests: their drivers, ports, and the registry value of the network port.
// "Office Laser" (IP 10.0.0.5, driver "Morvek LaserDrive 5000"), "Desk Jet" (USB001, "Morvek InkDrive"),
// and printers whose ports do not resolve: "Broken" (COM7), "\\server\shared" (NetWare), "Web" (an
// Internet port of an unknown host); "No Driver" has none.
void DescribeOffice(SpoolerSetup& setup, const std::string& ipPort);

// A started library with the printers of DescribeOffice.
class OfficeSearchTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        ipPort_ = UniquePortName("IP_10.0.0.5");
        DescribeOffice(setup_, ipPort_);
    }
    SpoolerSetup setup_;
    std::string ipPort_;
};
