// Fuzzes the Glue writers over client trees decoded from the input: any tree converts or is refused with
// 9; the dry run measures exactly what the write into a block of that size writes, the write never passes
// the block (a heap block of exactly the measured size), and a refused value leaves nothing behind. The
// same tree, packed as event items, gives a packet whose items all end inside it, and the
// writers of multi-attribute answers, objects, tagged values and log records run over the children of
// every list or record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapListWriters.h"
#include "WrapXdmr/XdmrWrapAnswer.h"
#include "WrapXdmr/XdmrWrapCompositeWriters.h"
#include "WrapXdmr/XdmrWrapEvent.h"
#include "WrapXdmr/XdmrWrapUtil.h"

// The event callbacks give records back to the client, which this target does not link.
extern "C" XDMR_STATUS XDMR_ReleaseParam(void*) { return XDMR_OK; }

namespace {

// Attribute ids with layouts (and one without), chosen by the first byte.
constexpr uint16_t kIds[] = {115,  23,   20,   9,    263,  4,    8,    63,   2018, 2121, 209,  2154, 2010, 2216,
                             2151, 6011, 6012, 6020, 2158, 27,   126,  2009, 2214, 2029, 2313, 2337, 6015, 6001,
                             6002, 219,  280,  282,  283,  2131, 11608, 1016, 1050, 2150, 2153, 2163, 2297, 2152,
                             2085, 2086, 2321, 2194, 2301, 1008, 2159, 2356, 172,  1};

// Decodes nodes from the input with a bounded reader. Node: a type byte, then by type a number (the low
// bits of the type byte give its byte count), a text or octets (u8 length, bytes), or children (u8 count,
// then the children). The decoded tree owns its child arrays; its bytes point into the input.
class TreeDecoder {
public:
    TreeDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Node(XDMR_VALUE& node, unsigned depth) {
        uint8_t head = 0;
        if (depth > 12 || !Byte(head)) {
            return false;
        }
        node = XDMR_VALUE{};
        node.type = static_cast<uint16_t>(1 + (head >> 4) % 6);
        node.id = (head & 8) ? kIds[(head & 7) * 5 % std::size(kIds)] : 0;
        uint8_t n = 0;
        switch (node.type) {
            case XDMR_VT_UINT:
                for (unsigned i = 0; i <= (head & 7); ++i) {
                    uint8_t b = 0;
                    if (!Byte(b)) {
                        return false;
                    }
                    node.u.uint |= static_cast<uint64_t>(b) << (8 * i);
                }
                return true;
            case XDMR_VT_DATETIME:
                return Byte(n) && (node.u.datetime.date = n, true);
            case XDMR_VT_TEXT:
                if (!Byte(n) || size_ - at_ < n) {
                    return false;
                }
                node.u.text.length = n;
                node.u.text.bytes = n ? data_ + at_ : nullptr;
                at_ += n;
                return true;
            case XDMR_VT_OCTETS:
                if (!Byte(n) || size_ - at_ < n) {
                    return false;
                }
                node.count = n;
                node.u.octets = n ? data_ + at_ : nullptr;
                at_ += n;
                return true;
            default:
                if (!Byte(n)) {
                    return false;
                }
                node.count = n;
                if (n == 0 || (head & 7) == 7) {
                    return true;  // type 7 in the low bits: a count without its items
                }
                arrays_.emplace_back(new XDMR_VALUE[n]);
                XDMR_VALUE* items = arrays_.back().get();
                for (unsigned i = 0; i < n; ++i) {
                    if (!Node(items[i], depth + 1)) {
                        return false;
                    }
                }
                node.u.items = items;
                return true;
        }
    }

private:
    bool Byte(uint8_t& b) {
        if (at_ >= size_) {
            return false;
        }
        b = data_[at_++];
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    std::vector<std::unique_ptr<XDMR_VALUE[]>> arrays_;
};

// Measures, then writes into a heap block of exactly the measured size; both runs must agree.
template <class Write>
void MeasureThenWrite(Write&& write) {
    GlueSink measure = GlueSink::Measure();
    const XdmrStatus measured = write(measure);
    if (measured != kXdmrSuccess && measured != kXdmrNotConvertible) {
        std::abort();
    }
    const size_t size = measure.offset();
    std::unique_ptr<uint8_t[]> block(new uint8_t[size + (size == 0)]());
    GlueSink sink = GlueSink::Into(block.get(), size);
    if (write(sink) != measured || sink.offset() != measure.offset()) {
        std::abort();
    }
}

// Event kinds with payload layouts (and one without).
constexpr uint16_t kEventKinds[] = {2, 3, 11, 16, 17, 18, 24, 45, 56, 57, 58, 69, 73, 94, 120, 153, 154, 155, 217, 218, 219, 999};

// Packs the tree as the payload of two items whose kinds and length bytes come from the input, with a
// data length near what the length bytes need: a built packet holds every item inside it, as the
// plug-ins' readers walk it (the packet is a heap block of exactly its size).
void PackEvent(const uint8_t* data, size_t size, const XDMR_VALUE& root) {
    const uint8_t last = data[size - 1];
    const uint8_t before = data[size - 2];
    const XDMR_EVENT_ITEM items[2] = {
        {kEventKinds[data[0] % std::size(kEventKinds)], before, &root},
        {kEventKinds[last % std::size(kEventKinds)], static_cast<uint8_t>(last >> 3), &root},
    };
    XDMR_EVENT event{};
    event.eventId = 1;
    event.itemCount = 1 + (last & 1);
    event.items = items;
    uint32_t need = 0;
    for (uint8_t i = 0; i < event.itemCount; ++i) {
        need += 3 + items[i].length;
    }
    event.dataLength = need + ((before >> 6) == 0 ? -1 : (before >> 6) - 1);
    uint8_t* packet = nullptr;
    size_t packetSize = 0;
    if (xdmrBuildEventPacket(&event, &packet, &packetSize) == EventPacketResult::kBuilt) {
        size_t end = kEventPacketItemsOffset;
        for (uint8_t i = 0; i < packet[kEventPacketCountOffset]; ++i) {
            if (end + kEventItemHeaderBytes > packetSize) {
                std::abort();
            }
            end += kEventItemHeaderBytes + packet[end + 2];
        }
        if (end > packetSize) {
            std::abort();
        }
    }
    xdmrFree(packet);
}

// The composite writers over the root's children, as the attributes of two objects, as values tagged
// with an object, and as two log records, each appended twice to one growing block: a failure leaves the
// block as it was, a success grows it, and the writing stays inside each new block.
void AppendComposites(const XDMR_VALUE& root) {
    const auto count = static_cast<uint16_t>(root.count);
    const XDMR_OBJECT objects[2] = {{0x1001, count, 0, root.u.items}, {0x1002, count, 0, root.u.items}};
    std::vector<XDMR_TAGGED_VALUE> tagged(count);
    for (uint16_t i = 0; i < count; ++i) {
        tagged[i].object = 0x2000u + i;
        tagged[i].value = root.u.items[i];
    }
    uint8_t* block = nullptr;
    uint16_t length = 0;
    auto append = [&](auto&& write) {
        for (int round = 0; round < 2; ++round) {
            uint8_t* const before = block;
            const uint16_t beforeLength = length;
            const XdmrStatus status = write();
            if (status != kXdmrSuccess && (block != before || length != beforeLength)) {
                std::abort();
            }
            if (status == kXdmrSuccess && (length < beforeLength || (block == nullptr) != (length == 0))) {
                std::abort();
            }
        }
    };
    append([&] { return xdmrWrapAppendObjects(&block, &length, XdmrObjectForm::kHandleAttributes, objects, 2); });
    append([&] { return xdmrWrapAppendObjects(&block, &length, XdmrObjectForm::kGet2, objects, 2); });
    append([&] { return xdmrWrapAppendTaggedValues(&block, &length, tagged.data(), count); });
    append([&] { return xdmrWrapAppendObjectValues(&block, &length, 0x3001, root.u.items, count); });
    append([&] { return xdmrWrapAppendRecords(&block, &length, objects, 2); });
    xdmrFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint16_t id = kIds[data[0] % std::size(kIds)];
    TreeDecoder decoder(data + 1, size - 1);
    XDMR_VALUE root;
    if (!decoder.Node(root, 0)) {
        return 0;
    }
    // A refused value leaves the block as it was.
    uint8_t block[64] = {};
    uint16_t offset = 0;
    if (XdmrToGlue(block, sizeof(block), &offset, id, &root) != kXdmrSuccess) {
        for (uint8_t b : block) {
            if (b != 0 || offset != 0) {
                std::abort();
            }
        }
    }
    MeasureThenWrite([&](GlueSink& sink) { return XdmrToGlue(sink, id, &root); });
    MeasureThenWrite([&](GlueSink& sink) { return GlueWriteAttribute(sink, id, &root, true); });
    MeasureThenWrite([&](GlueSink& sink) { return GlueWriteAttributeList(sink, &root); });
    MeasureThenWrite([&](GlueSink& sink) { return GlueWriteListItem(sink, static_cast<uint16_t>(data[0] % 30), &root); });
    // A list answer's values: the root's children as ListEx items or as elements of the list's attribute.
    // The block holds exactly what the writing measured; a failure leaves none.
    if (root.type == XDMR_VT_LIST || root.type == XDMR_VT_RECORD) {
        const uint16_t count = static_cast<uint16_t>(root.count);
        for (const XdmrListValues kind : {XdmrListValues::kItems, XdmrListValues::kElements}) {
            const uint16_t code = kind == XdmrListValues::kItems ? static_cast<uint16_t>(data[0] % 30) : id;
            uint8_t* block = nullptr;
            uint16_t length = 0;
            const XdmrStatus status = xdmrWrapWriteListValues(kind, code, root.u.items, count, &block, &length);
            if ((status != kXdmrSuccess && (block || length)) || (status == kXdmrSuccess && !block != (length == 0))) {
                std::abort();
            }
            xdmrFree(block);
        }
        // Handle lists: a count passes only when the data holds it.
        const uint32_t held = root.count;
        if (xdmrWrapCheckListEntries(XdmrListEntries::kHandles, data, held, count) == kXdmrSuccess &&
            static_cast<uint32_t>(count) * 4 > held) {
            std::abort();
        }
    }
    PackEvent(data, size, root);
    // The multi-attribute answer writer over the root's children: it writes inside its own exact block
    // (a heap block the sanitizer watches) and never counts more than it was given.
    if ((root.type == XDMR_VT_LIST || root.type == XDMR_VT_RECORD) && root.u.items) {
        uint8_t* answer = nullptr;
        uint16_t length = 0;
        uint16_t written = 0;
        const XdmrStatus status = xdmrWrapWriteAttributes(root.u.items, static_cast<uint16_t>(root.count), &answer,
                                                          &length, &written);
        if ((status != kXdmrSuccess && status != kXdmrBufferOverSize) || written > root.count ||
            (answer == nullptr) != (length == 0)) {
            std::abort();
        }
        xdmrFree(answer);
        AppendComposites(root);
    }
    return 0;
}
