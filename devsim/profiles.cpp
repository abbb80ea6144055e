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

// Version 1's consumable methods, its listed strings and its two fax lines (class 603 objects with
// their identifier 4121 and line type 4036).
void AddConfigurationV1(DeviceBuilder& builder) {
    builder.method(kClassPrinter, 16386, methods::ranks({{1, 1}, {7, 2}, {8, 3}, {9, 4}, {12, 5}, {13, 6}}))
        .method(kClassPrinter, 16388, methods::calibration({{7, 10}, {8, 20}, {9, 30}, {1, 40}, {12, 50}, {13, 60}}))
        .method(kClassPrinter, 16389, methods::adjustments({3, 1, 4}))
        .method(72001, 16390, methods::adjustments({2, 7}))
        .method(kClassPrinter, 16391, methods::paperAmount(5000, 2, 500, 1))
        .listEx(101, 1, 25, {V::bytes("Configuration page"), V::bytes("Network page")})
        .listEx(101, 5, 25, {V::bytes("Job log page")})
        .listEx(101, 6, 24, {V::u8(1), V::u8(2), V::u8(3)})
        .object(0x02580001, 603)
        .attr(0x02580001, 4121, V::u8(1))
        .attr(0x02580001, 4036, V::u8(1))
        .object(0x02580002, 603)
        .attr(0x02580002, 4121, V::u8(2))
        .attr(0x02580002, 4036, V::u8(3));
}

}  // namespace

DeviceBuilder profileV1() {
    DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    AddObjects(builder, ProfileV1Values());
    AddConfigurationV1(builder);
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
    // Two file boxes, the second with a password.
    builder.fileBox(4101, 1, "Scans", std::nullopt).fileBox(4102, 2, "Private", 1234);
    builder.log(kJobLog, kProfileLogCapacity).log(kServiceLog, kProfileLogCapacity).events(kClassLogs, {kEventLog});
    return builder;
}

std::vector<DeviceBuilder> builtInNetwork() { return {profileV1(), profileV2()}; }

}  // namespace devsim
