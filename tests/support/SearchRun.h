// Printer searches as a host runs them, for tests: a search for one key run to its end on the test clock,
// the names of a list's entries, the address of the entry of one name, and the built-in simulated
// printers in place of the test's own for a scope.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClockRun.h"
#include "Settings.h"
#include "krvsrvc/krvsrvc.h"

// Searches with the search type for printers whose name holds key, with the default parameters (a
// discovery of 10 s on the test clock), and answers the search's status; *list is the list, which the
// caller disposes. The search-key list is the function's own.
inline KRV_STATUS SearchOnClock(const char* type, const char* key, KRV_PRINTERLIST* list) {
    KRV_SEARCHKEYLIST keys = nullptr;
    if (KRV_SearchKeyListCreate(&keys) != 0 || KRV_SearchKeyListAppend(keys, key) != 0) {
        KRV_SearchKeyListDispose(keys);
        ADD_FAILURE() << "no search-key list for " << key;
        return -99;
    }
    const uint32_t parameters[3] = {0, 0, 0};
    KRV_STATUS status = -99;
    runOnClock([&] { status = KRV_PrinterListCreate(type, parameters, keys, list); });
    KRV_SearchKeyListDispose(keys);
    return status;
}

// The display names of the list's entries, in order.
inline std::vector<std::string> PrinterListNames(KRV_PRINTERLIST list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < KRV_PrinterListGetCount(list); ++i) {
        char name[1025] = {};
        EXPECT_EQ(KRV_PrinterListGetAddress(list, i, name, nullptr), 0);
        names.emplace_back(name);
    }
    return names;
}

// A registered copy of the address of the entry named exactly name, which the caller disposes; null
// when the list has no such entry.
inline PrinterAddress* PrinterListAddressOf(KRV_PRINTERLIST list, const std::string& name) {
    for (uint32_t i = 0; i < KRV_PrinterListGetCount(list); ++i) {
        char entry[1025] = {};
        PrinterAddress* address = nullptr;
        if (KRV_PrinterListGetAddress(list, i, entry, nullptr) == 0 && name == entry &&
            KRV_PrinterListGetAddress(list, i, entry, &address) == 0) {
            return address;
        }
    }
    return nullptr;
}

// While it lives, KRV_DEVSIM is unset, so that the next protocol start builds the two built-in simulated
// printers; the setting as it was comes back at the end of the scope (an empty one as unset).
class BuiltInPrintersSetting {
public:
    BuiltInPrintersSetting() {
        const char* saved = std::getenv("KRV_DEVSIM");
        saved_ = saved ? saved : "";
        SetSetting("KRV_DEVSIM", "");
    }
    ~BuiltInPrintersSetting() { Restore(); }
    // Puts the setting back now (before a restart that must see it, say); the end of the scope then
    // leaves it alone.
    void Restore() {
        if (!restored_) {
            SetSetting("KRV_DEVSIM", saved_);
            restored_ = true;
        }
    }
    BuiltInPrintersSetting(const BuiltInPrintersSetting&) = delete;
    BuiltInPrintersSetting& operator=(const BuiltInPrintersSetting&) = delete;

private:
    std::string saved_;
    bool restored_ = false;
};
