// The version-1 decoders of the control answers.
#include "plugin_v1/Xdmr1ControlDecoders.h"

#include "platform/bytes.h"
#include "plugin_common/ProtocolReads.h"

intptr_t xdmr1DecodeCardUser(std::span<const uint8_t> answer, uint32_t* user) {
    platform::ByteReader reader(answer.data(), answer.size());
    const uint32_t read = reader.U32();
    if (!reader.Failed()) {
        *user = read;
    }
    return plugin::ReadResult(reader);
}

intptr_t xdmr1DecodeHeadCleaningInfo(std::span<const uint8_t> answer, Xdmr1HeadCleaningInfo* info) {
    *info = Xdmr1HeadCleaningInfo{};
    platform::ByteReader reader(answer.data(), answer.size());
    if (reader.U16() != kXdmr1AttrHeadCleaning) {
        reader.Fail();
    }
    info->number = reader.U8();
    reader.Skip(2);
    plugin::ReadPascal(reader, info->text, sizeof(info->text) - 1);
    info->value = reader.U8();
    uint32_t count = 0;
    plugin::ReadCount(reader, 1, 1, &count);
    info->count = static_cast<uint8_t>(count);
    reader.Bytes(info->codes, count);
    if (reader.Failed()) {
        *info = Xdmr1HeadCleaningInfo{};
    }
    return plugin::ReadResult(reader);
}
