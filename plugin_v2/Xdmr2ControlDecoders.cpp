// The version-2 decoder of the head-cleaning information.
#include "plugin_v2/Xdmr2ControlDecoders.h"

#include <cstring>

#include "platform/bytes.h"
#include "plugin_common/ProtocolReads.h"

namespace {

constexpr size_t kHeadNameMax = 32;

}  // namespace

int32_t xdmr2DecodeHeadCleaningInfo(const uint8_t* bytes, size_t size, Xdmr2HeadCleaningInfo* info, uint8_t* codes,
                                    uint32_t room) {
    platform::ByteReader reader(bytes, size);
    reader.U16();
    Xdmr2HeadCleaningInfo read{};
    read.number = reader.U8();
    reader.U16();
    plugin::ReadPascal(reader, read.name, kHeadNameMax);
    read.kind = reader.U8();
    const uint8_t n = reader.U8();
    const uint8_t* taken = reader.Take(n);
    if (reader.Failed() || !taken) {
        return static_cast<int32_t>(plugin::kShortAnswer);
    }
    read.codeCount = n < room ? n : room;
    if (read.codeCount) {
        std::memcpy(codes, taken, read.codeCount);
    }
    *info = read;
    return 0;
}
