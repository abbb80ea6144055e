// Fuzzes the conversions of device and plug-in bytes by method and attribute: method results from the
// device (XdmrToGlueMethodResult), method parameters (GlueToXdmrMethod), text parameters
// (GlueToXdmrAttribute) and, from the same bytes, a discovery result record (xdmrConvertDiscovered). The
// first two bytes choose the method or attribute (and bound the record's count), the rest are the bytes,
// held in a heap block of exactly their length so that any read past them stops the run. Nothing may leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "WrapXdmr/ProtocolXDMRLibrary.h"
#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/heap.h"

namespace {

// Methods and attributes with a conversion of their own, chosen by the low bits when the high bit is set;
// otherwise the two bytes are taken as they are.
constexpr uint16_t kMethods[] = {103,   104,   144,   148,   8208,  8211,  12560, 14849, 16386, 16388, 16389,
                                 16390, 16391, 16394, 16396, 16399, 16400, 16402, 16403, 16405, 16406};
constexpr uint16_t kTextIds[] = {4, 1017, 1018, 1019, 1035, 1039, 1073, 10601};

uint16_t Choose(uint16_t raw, const uint16_t* table, size_t count) {
    return (raw & 0x8000) ? table[(raw & 0x7FFF) % count] : raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0xFFFF + 2) {
        return 0;
    }
    const uint16_t raw = static_cast<uint16_t>(data[0] | data[1] << 8);
    const size_t length = size - 2;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[length + (length == 0)]);
    std::memcpy(bytes.get(), data + 2, length);
    const int64_t blocks = platform::HeapLiveBlocks();

    const uint16_t method = Choose(raw, kMethods, std::size(kMethods));
    std::unique_ptr<uint8_t[]> out(new uint8_t[length + (length == 0)]());
    const XdmrStatus result = XdmrToGlueMethodResult(method, bytes.get(), length, out.get());
    if (result != kXdmrSuccess && result != kXdmrBadArgument) {
        std::abort();
    }

    void* block = nullptr;
    uint16_t pair[2] = {0, 0};
    const XdmrStatus params = GlueToXdmrMethod(&block, pair, method, bytes.get(), static_cast<uint16_t>(length));
    if (params == kXdmrSuccess) {
        if (!block || pair[1] != 0 || GlueToXdmrMethodFree(block, method) != kXdmrSuccess) {
            std::abort();
        }
    } else if (block || pair[0] != 0) {
        std::abort();
    }

    XDMR_TEXT* record = nullptr;
    const uint16_t id = Choose(raw, kTextIds, std::size(kTextIds));
    const XdmrStatus text = GlueToXdmrAttribute(&record, pair, id, bytes.get(), static_cast<uint16_t>(length));
    if (record) {
        if (pair[0] != 16 + record->length || record->length > length) {
            std::abort();
        }
        GlueToXdmrAttributeFree(record, id);
    } else if (text == kXdmrSuccess) {
        std::abort();
    }
    // The same bytes as a discovery record: its count cut to the addresses the bytes hold.
    if (length >= XDMR_DISCOVERY_ADDRESSES_OFFSET) {
        const size_t held = (length - XDMR_DISCOVERY_ADDRESSES_OFFSET) / sizeof(XDMR_ADDRESS);
        const auto count = static_cast<uint16_t>(std::min<size_t>(raw, held));
        std::memcpy(bytes.get(), &count, sizeof(count));
        uint32_t found = 0;
        PrinterAddress* addresses = nullptr;
        if (xdmrConvertDiscovered(bytes.get(), &found, &addresses) != 0 || found > count ||
            (found == 0) != (addresses == nullptr)) {
            std::abort();
        }
        for (uint32_t i = 0; i < found; ++i) {
            if (addresses[i].kind != KRV_ADDR_IP && addresses[i].kind != KRV_ADDR_IPX) {
                std::abort();
            }
        }
        xdmrFree(addresses);
    }
    if (platform::HeapLiveBlocks() != blocks) {
        std::abort();
    }
    return 0;
}
