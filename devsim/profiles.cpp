// The built-in profiles. Their addresses are documentation addresses, so no real printer answers there.
#include "devsim/profiles.h"

#include "devsim/profile_values.h"

namespace devsim {

namespace {

constexpr uint32_t kProfileLogCapacity = 1000;

// The profile's attribute values, and the printer's methods every profile carries: test print (103),
// head cleaning (104) and the numbered-item query (8211, with one item for the tests).
void AddObjects(DeviceBuilder& builder, const std::vector<ProfileValue>& values) {
    for (const ProfileValue& value : values) {
        builder.attr(value.object, value.id, value.value, value.settable);
    }
    builder.method(kClassPrinter, 103, methods::recorded())
        .method(kClassPrinter, 104, methods::recorded())
        .method(kClassPrinter, 8211, methods::numberedItems({{{1, 0}, {1, 7, 9, {'S', 'I', 'M'}}}}));
}

}  // namespace

DeviceBuilder profileV1() {
    DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    AddObjects(builder, ProfileV1Values());
    return builder;
}

DeviceBuilder profileV2() {
    DeviceBuilder builder;
    builder.version(2)
        .model("SimPrinter-2")
        .ip("192.0.2.12")
        .ipx(0x00000050, {0x00, 0x00, 0x5E, 0x00, 0x00, 0x12})
        .port("USB002");
    AddObjects(builder, ProfileV2Values());
    builder.log(kJobLog, kProfileLogCapacity).log(kServiceLog, kProfileLogCapacity).events(kClassLogs, {kEventLog});
    return builder;
}

std::vector<DeviceBuilder> builtInNetwork() { return {profileV1(), profileV2()}; }

}  // namespace devsim
