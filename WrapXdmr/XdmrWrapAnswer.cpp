// The Glue form of a multi-attribute answer, measured, then written into a block of that size.
#include "WrapXdmr/XdmrWrapAnswer.h"

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapUtil.h"

namespace {

// One pass of the writing over the sink: the number of nodes written, or nothing when the form passes
// what the sink can hold.
bool WriteAll(GlueSink& sink, const XDMR_VALUE* values, uint16_t count, uint16_t& written) {
    written = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t before = sink.offset();
        const XDMR_VALUE& value = values[i];
        if (GlueWriteAttribute(sink, value.id, &value, false) == kXdmrSuccess) {
            ++written;
            continue;
        }
        sink.Rewind(before);
        // A value that converts on its own failed for want of room: the form is too large.
        GlueSink alone = GlueSink::Measure();
        if (GlueWriteAttribute(alone, value.id, &value, false) == kXdmrSuccess) {
            return false;
        }
    }
    return true;
}

}  // namespace

XdmrStatus xdmrWrapWriteAttributes(const XDMR_VALUE* values, uint16_t count, uint8_t** block, uint16_t* length,
                                   uint16_t* written) {
    *block = nullptr;
    *length = 0;
    *written = 0;
    if (!values) {
        return kXdmrSuccess;
    }
    GlueSink measure = GlueSink::Measure();
    uint16_t measured = 0;
    if (!WriteAll(measure, values, count, measured)) {
        return kXdmrBufferOverSize;
    }
    if (measure.offset() == 0) {
        return kXdmrSuccess;
    }
    auto* out = static_cast<uint8_t*>(XDMR_ALLOC(measure.offset()));
    if (!out) {
        return kXdmrOutOfMemory;
    }
    GlueSink sink = GlueSink::Into(out, measure.offset());
    WriteAll(sink, values, count, *written);
    *block = out;
    *length = sink.offset();
    return kXdmrSuccess;
}
