// The composite answers' writers: every append measures its writing first, from the block's present
// length, so the 16-bit bound is kept and the writing into the new block stays inside it.
#include "WrapXdmr/XdmrWrapCompositeWriters.h"

#include <cstring>

#include "WrapXdmr/WrapNamespace.h"
#include "WrapXdmr/XdmrWrapUtil.h"

namespace {

constexpr unsigned kHandleBytes = 4;
constexpr unsigned kCountBytes = 2;

// One attribute as its id (and length) and value: 1; 9 when the value cannot be converted; 5 when it
// can but the sink has no room for it (the form would pass 65535 bytes).
XdmrStatus WriteAttribute(GlueSink& sink, const XDMR_VALUE& value, bool withLength) {
    const uint16_t before = sink.offset();
    if (GlueWriteAttribute(sink, value.id, &value, withLength) == kXdmrSuccess) {
        return kXdmrSuccess;
    }
    sink.Rewind(before);
    GlueSink alone = GlueSink::Measure();
    return GlueWriteAttribute(alone, value.id, &value, withLength) == kXdmrSuccess ? kXdmrBufferOverSize
                                                                                   : kXdmrNotConvertible;
}

XdmrStatus PutNumber(GlueSink& sink, uint64_t value, unsigned width) {
    return sink.Put(value, width) ? kXdmrSuccess : kXdmrBufferOverSize;
}

// Appends what write(sink) writes: a dry run first, then a new block of the old length plus the new
// bytes with the old ones copied in, and the old block freed.
template <class Write>
XdmrStatus AppendTo(uint8_t** block, uint16_t* length, Write write) {
    GlueSink measure = GlueSink::Measure(*length);
    const XdmrStatus measured = write(measure);
    if (measured != kXdmrSuccess) {
        return measured;
    }
    const uint16_t grownLength = measure.offset();
    if (grownLength == *length) {
        return kXdmrSuccess;
    }
    auto* grown = static_cast<uint8_t*>(XDMR_ALLOC(grownLength));
    if (!grown) {
        return kXdmrOutOfMemory;
    }
    if (*length > 0) {
        std::memcpy(grown, *block, *length);
    }
    GlueSink sink = GlueSink::Into(grown, grownLength, *length);
    write(sink);
    xdmrFree(*block);
    *block = grown;
    *length = grownLength;
    return kXdmrSuccess;
}

XdmrStatus WriteTagged(GlueSink& sink, uint32_t object, const XDMR_VALUE& value) {
    const XdmrStatus status = PutNumber(sink, object, kHandleBytes);
    return status == kXdmrSuccess ? WriteAttribute(sink, value, false) : status;
}

}  // namespace

XdmrStatus xdmrWrapAppendObjects(uint8_t** block, uint16_t* length, XdmrObjectForm form, const XDMR_OBJECT* objects,
                                 uint16_t count) {
    if (count > 0 && !objects) {
        return kXdmrBadArgument;
    }
    const bool get2 = form == XdmrObjectForm::kGet2;
    return AppendTo(block, length, [&](GlueSink& sink) {
        for (uint16_t i = 0; i < count; ++i) {
            const XDMR_OBJECT& object = objects[i];
            if (object.attributeCount > 0 && !object.attributes) {
                return kXdmrBadArgument;
            }
            XdmrStatus status = PutNumber(sink, object.handle, kHandleBytes);
            if (status == kXdmrSuccess && get2) {
                status = PutNumber(sink, object.attributeCount, kCountBytes);
            }
            for (uint16_t a = 0; status == kXdmrSuccess && a < object.attributeCount; ++a) {
                status = WriteAttribute(sink, object.attributes[a], get2);
            }
            if (status != kXdmrSuccess) {
                return status;
            }
        }
        return kXdmrSuccess;
    });
}

XdmrStatus xdmrWrapAppendTaggedValues(uint8_t** block, uint16_t* length, const XDMR_TAGGED_VALUE* values,
                                      uint16_t count) {
    if (count > 0 && !values) {
        return kXdmrBadArgument;
    }
    return AppendTo(block, length, [&](GlueSink& sink) {
        XdmrStatus status = kXdmrSuccess;
        for (uint16_t i = 0; status == kXdmrSuccess && i < count; ++i) {
            status = WriteTagged(sink, values[i].object, values[i].value);
        }
        return status;
    });
}

XdmrStatus xdmrWrapAppendObjectValues(uint8_t** block, uint16_t* length, uint32_t object, const XDMR_VALUE* values,
                                      uint16_t count) {
    if (count > 0 && !values) {
        return kXdmrBadArgument;
    }
    return AppendTo(block, length, [&](GlueSink& sink) {
        XdmrStatus status = kXdmrSuccess;
        for (uint16_t i = 0; status == kXdmrSuccess && i < count; ++i) {
            status = WriteTagged(sink, object, values[i]);
        }
        return status;
    });
}

XdmrStatus xdmrWrapAppendRecords(uint8_t** block, uint16_t* length, const XDMR_OBJECT* records, uint16_t count) {
    if (count > 0 && !records) {
        return kXdmrBadArgument;
    }
    return AppendTo(block, length, [&](GlueSink& sink) {
        for (uint16_t i = 0; i < count; ++i) {
            const XDMR_OBJECT& record = records[i];
            XDMR_VALUE list{};
            list.type = XDMR_VT_LIST;
            list.count = record.attributeCount;
            list.u.items = record.attributes;
            // The list writer leaves out what it cannot convert; it fails only for want of room.
            if (PutNumber(sink, record.handle, kHandleBytes) != kXdmrSuccess ||
                GlueWriteAttributeList(sink, &list) != kXdmrSuccess) {
                return kXdmrBufferOverSize;
            }
        }
        return kXdmrSuccess;
    });
}
