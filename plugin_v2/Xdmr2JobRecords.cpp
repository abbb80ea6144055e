// The version-2 job, document and binder records, their decoders, readers and list operations.
#include "plugin_v2/Xdmr2JobRecords.h"

#include "platform/bytes.h"
#include "plugin_common/PackedDate.h"

using platform::ByteReader;

const uint8_t* xdmr2DecodeDateTime(const uint8_t* packed, platform::LocalTime* out, bool toLocal) {
    if (!packed) {
        return nullptr;
    }
    ByteReader reader(packed, plugin::kPackedDateBytes);
    plugin::ReadPackedDate(reader, out, toLocal);
    return packed + plugin::kPackedDateBytes;
}

const uint8_t* xdmr2DecodeLocalDateTime(const uint8_t* packed, platform::LocalTime* out) {
    return xdmr2DecodeDateTime(packed, out, true);
}
