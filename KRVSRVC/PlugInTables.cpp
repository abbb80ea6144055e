// The interface tables of the two protocol plug-ins, and the seam that lets tests put recording tables
// in their place.
#include "KRVSRVC/PlugInTables.h"

#include <atomic>

#include "plugin_v1/Xdmr1Entry.h"
#include "plugin_v2/Xdmr2Entry.h"

namespace {

std::atomic<const ProtocolPlugInTable*> gVersion1{&xdmr1PlugInTable};
std::atomic<const ProtocolPlugInTable*> gVersion2{&xdmr2PlugInTable};

}  // namespace

const ProtocolPlugInTable* krvPlugInTable(uint32_t version) {
    switch (version) {
        case 1:
            return gVersion1.load(std::memory_order_acquire);
        case 2:
            return gVersion2.load(std::memory_order_acquire);
        default:
            return nullptr;
    }
}

void krvPlugInTablesSetForTest(const ProtocolPlugInTable* version1, const ProtocolPlugInTable* version2) {
    gVersion1.store(version1 ? version1 : &xdmr1PlugInTable, std::memory_order_release);
    gVersion2.store(version2 ? version2 : &xdmr2PlugInTable, std::memory_order_release);
}
