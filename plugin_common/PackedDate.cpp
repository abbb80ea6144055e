// Decoding of the packed date and time, and its turning into local time.
#include "plugin_common/PackedDate.h"

namespace plugin {
namespace {

constexpr uint32_t kMillisecondsPerSecond = 1000;

}  // namespace

platform::LocalTime UnpackDate(uint32_t dateWord, uint32_t timeWord) {
    platform::LocalTime t{};
    t.year = static_cast<uint16_t>(dateWord >> 20);
    t.month = static_cast<uint16_t>((dateWord >> 16) & 15);
    t.dayOfWeek = static_cast<uint16_t>((dateWord >> 8) & 7);
    t.day = static_cast<uint16_t>((dateWord & 0xFFFF) >> 11);
    t.hour = static_cast<uint16_t>(timeWord >> 24);
    t.minute = static_cast<uint16_t>((timeWord >> 16) & 255);
    const uint32_t ofMinute = timeWord & 0xFFFF;
    t.second = static_cast<uint16_t>(ofMinute / kMillisecondsPerSecond);
    t.milliseconds = static_cast<uint16_t>(ofMinute % kMillisecondsPerSecond);
    return t;
}

platform::LocalTime DecodePackedDate(uint32_t dateWord, uint32_t timeWord, bool toLocal) {
    const platform::LocalTime utc = UnpackDate(dateWord, timeWord);
    platform::LocalTime local{};
    return toLocal && platform::UtcToLocal(utc, &local) ? local : utc;
}

bool ReadPackedDate(platform::ByteReader& reader, platform::LocalTime* out, bool toLocal) {
    const uint32_t dateWord = reader.U32();
    const uint32_t timeWord = reader.U32();
    if (reader.Failed()) {
        return false;
    }
    if (out) {
        *out = DecodePackedDate(dateWord, timeWord, toLocal);
    }
    return true;
}

}  // namespace plugin
