// The writers of the paged lists' answers: entry counts checked against their data, and list values in
// Glue, measured first so the writing stays inside its block.
#include "WrapXdmr/XdmrWrapListWriters.h"

#include "WrapXdmr/XdmrWrapUtil.h"

namespace {

constexpr uint32_t kHandleBytes = 4;

XdmrStatus WriteOne(XdmrListValues kind, uint16_t code, GlueSink& sink, const XDMR_VALUE& value) {
    return kind == XdmrListValues::kItems ? GlueWriteListItem(sink, code, &value)
                                          : GlueWriteValue(sink, code, &value, false);
}

}  // namespace

XdmrStatus xdmrWrapCheckListEntries(XdmrListEntries entries, const void* data, uint32_t length, uint16_t count) {
    const uint32_t held = data ? length : 0;
    if ((count > 0 && held == 0) ||
        (entries == XdmrListEntries::kHandles && static_cast<uint32_t>(count) * kHandleBytes > held)) {
        return kXdmrBadArgument;
    }
    return kXdmrSuccess;
}

XdmrStatus xdmrWrapWriteListValues(XdmrListValues kind, uint16_t code, const XDMR_VALUE* values, uint16_t count,
                                   uint8_t** block, uint16_t* length) {
    *block = nullptr;
    *length = 0;
    if (count > 0 && !values) {
        return kXdmrBadArgument;
    }
    GlueSink measure = GlueSink::Measure();
    for (uint16_t i = 0; i < count; ++i) {
        if (WriteOne(kind, code, measure, values[i]) != kXdmrSuccess) {
            // A value that converts on its own failed for want of room: the form passes 16 bits.
            GlueSink alone = GlueSink::Measure();
            return WriteOne(kind, code, alone, values[i]) == kXdmrSuccess ? kXdmrBufferOverSize : kXdmrNotConvertible;
        }
    }
    if (measure.offset() == 0) {
        return kXdmrSuccess;
    }
    auto* written = static_cast<uint8_t*>(XDMR_ALLOC(measure.offset()));
    if (!written) {
        return kXdmrOutOfMemory;
    }
    GlueSink sink = GlueSink::Into(written, measure.offset());
    for (uint16_t i = 0; i < count; ++i) {
        if (WriteOne(kind, code, sink, values[i]) != kXdmrSuccess) {
            xdmrFree(written);
            return kXdmrNotConvertible;
        }
    }
    *block = written;
    *length = measure.offset();
    return kXdmrSuccess;
}
