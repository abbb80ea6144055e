// The built-in profiles. Their addresses are documentation addresses, so no real printer answers there.
#include "devsim/profiles.h"

#include "devsim/profile_values.h"

#include <string>
#include <string_view>
#include <tuple>

namespace devsim {

namespace {

constexpr uint32_t kProfileLogCapacity = 1000;
// The packed date and time of the calibration entries: 2026-03-05 (a Thursday), 14:30:15.250.
constexpr uint32_t kCalibratedDate = 2026u << 20 | 3u << 16 | 5u << 11 | 4u << 8;
constexpr uint32_t kCalibratedTime = 14u << 24 | 30u << 16 | 15250u;

// The profile's attribute values, and the printer's methods every profile carries: test print (103),
// head cleaning (104) and the numbered-item query (8211, with one item for the tests).
void AddObjects(DeviceBuilder& builder, const std::vector<ProfileValue>& values) {
    for (const ProfileValue& value : values) {
        builder.attr(value.object, value.id, value.value, value.settable);
    }
    builder.method(kClassPrinter, 103, methods::recorded())
        .method(kClassPrinter, 104, methods::recorded())
        .method(kClassPrinter, 8211, methods::numberedItems({{{1, 0}, {0, 9, {'S', 'I', 'M'}}}}));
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

// Version 2's device methods: consumables, adjustments, disks, word lists and the font service's list,
// and the affiliate's ListEx lists of the device object.
void AddMethodsV2(DeviceBuilder& builder) {
    const methods::DiskMethods disks = methods::disks(1);
    builder.method(kClassPrinter, 16386, methods::ranks({{1, 11}, {7, 12}, {8, 13}, {9, 0xFFFE}, {21, 15}, {22, 16}}))
        .method(kClassPrinter, 16388, methods::calibration({{1, 40}, {7, 10}, {8, 20}, {9, 30}}))
        .method(kClassPrinter, 16389, methods::adjustments({3, 1, 4}))
        .method(72001, 16390, methods::adjustments({2, 7}))
        .method(kClassPrinter, 16391, methods::paperAmount(5000, 2, 500, 1))
        .method(kClassPrinter, 16393, methods::partsLevel(70000, 3, 4))
        .method(kClassPrinter, 16396, disks.check)
        .method(kClassPrinter, 16397, disks.normalFormat)
        .method(kClassPrinter, 16398, disks.progress)
        .method(kClassPrinter, 16399, disks.quickFormat)
        .method(kClassPrinter, 16402, methods::inkTanks({{1, 700}, {7, 350}}))
        .method(kClassPrinter, 16403,
                methods::calibrationInfo(2, {{1, 3, 0x0102, 1, kCalibratedDate, kCalibratedTime, 5},
                                             {2, 4, 0x0304, 0, kCalibratedDate, kCalibratedTime, 6}}))
        .method(kClassPrinter, 16405, methods::wordList({1, 0x0203, 0xFFFF}))
        .method(kClassPrinter, 16406, methods::wordList({42}))
        .method(2003, 148, methods::fontList({"RoundGothic-Light", "Kaisho-Medium", "Mincho-Bold"}, 2));
    const std::vector<Value> data(40, V::u8(0x5A));
    builder.listEx(101, 1, 25, {V::bytes("Status page"), V::bytes("Status page 2")})
        .listEx(101, 5, 25, {V::bytes("Job log"), V::bytes("Job log 2")})
        .listEx(101, 9, 25, {V::bytes("Service page"), V::bytes("Service page 2")})
        .listEx(101, 11, 25, {V::bytes("User page"), V::bytes("User page 2")})
        .listEx(101, 6, 24, data)
        .listEx(101, 10, 24, data)
        .listEx(101, 12, 24, data);
}

// Version 1's lists: the box container (4033, listed among the objects of class 1002) and two file
// boxes, one stored form, two calibration objects with their halftone data, and the named setting of
// the output bins.
void AddListsV1(DeviceBuilder& builder) {
    builder.object(4033, 1002).fileBox(0x03EA0101, 1, "Scans", std::nullopt).fileBox(0x03EA0102, 2, "Reports", std::nullopt);
    builder.object(0x0FA00001, 1015, 4037)
        .attr(0x0FA00001, 11804, V::text(0, "Invoice"))
        .attr(0x0FA00001, 11806, V::time(2026, 3, 5, 4, 14, 30, 15, 250));
    builder.attr(2013, 129, V::bytes(std::string("\x01", 1))).attr(2013, 168, V::flagged({{129, 1}}));
    const auto halftone = [](uint8_t type, std::string_view yellow) {
        return V::rec({V::u8(type), V::times({V::rec({V::u8(9), V::bytes(yellow)}), V::rec({V::u8(8), V::bytes("MM")}),
                                              V::rec({V::u8(7), V::bytes("C")}), V::rec({V::u8(1), V::bytes("KKKK")})})});
    };
    for (const auto& [handle, characteristic, size, type, yellow] :
         {std::tuple<uint32_t, uint8_t, uint32_t, uint8_t, std::string_view>{0x03F50001, 1, 4096, 1, "Y1"},
          std::tuple<uint32_t, uint8_t, uint32_t, uint8_t, std::string_view>{0x03F50002, 2, 8192, 9, "Y22"}}) {
        builder.object(handle, 1013, 2013)
            .attr(handle, 178, V::u8(characteristic))
            .attr(handle, 11604, V::u32(size))
            .attr(handle, 180, V::time(2026, 3, 5, 4, 14, 30, 15, 250))
            .attr(handle, 11608, halftone(type, yellow));
    }
    builder.method(0x01910000, 0x2010, methods::namedSettings({{"NAMED-STACK", {1, 0, "STATIC"}}}));
}

// Version 2's tables beyond its attributes: the medium libraries of tray 1 (an element list), the
// medium names of the three trays, and two device forms (class 1015 in container 4037).
void AddTablesV2(DeviceBuilder& builder) {
    builder.elements(kClassPrinter, 2356,
                     {V::rec({V::u8(1), V::u32(7), V::text(1, "BrandA"), V::bytes(std::string("\x01\x02", 2))})})
        .method(0x700303, 144,
                methods::trayMediumNames(
                    {{"CASSETTE1-NAME", "Plain"}, {"CASSETTE2-NAME", "Recycled"}, {"TRAY-NAME", "Manual feed"}}))
        .object(kProfileV2Forms[0], kClassForm, kContainerForms)
        .attr(kProfileV2Forms[0], 11804, V::text(0, "Invoice"))
        .attr(kProfileV2Forms[0], 11806, V::time(2026, 3, 5, 4, 14, 30, 15, 250))
        .object(kProfileV2Forms[1], kClassForm, kContainerForms)
        .attr(kProfileV2Forms[1], 11804, V::text(1, "Letter"))
        .attr(kProfileV2Forms[1], 11806, V::time(2026, 4, 1, 3, 9, 0, 0, 0));
}

// Two calibration objects (class 1013 in container 2013): 0x03F20001 of characteristic 1 with its four
// halftone blocks, 0x03F20002 of characteristic 2 with a yellow and a black block and their lite data.
void AddCalibrationV2(DeviceBuilder& builder) {
    constexpr uint32_t kClassCalibration = 1013;
    constexpr uint32_t kContainerCalibration = 2013;
    const auto block = [](uint8_t kind, const char* bytes) { return V::rec({V::u8(kind), V::bytes(bytes)}); };
    const Value calibrated = V::time(2026, 3, 5, 4, 14, 30, 15, 250);
    builder.object(0x03F20001, kClassCalibration, kContainerCalibration)
        .attr(0x03F20001, 178, V::u8(1))
        .attr(0x03F20001, 11609, V::rec({V::u32(4096), V::u8(0)}))
        .attr(0x03F20001, 180, calibrated)
        .attr(0x03F20001, 11613,
              V::list8({block(9, "Y1"), block(8, "M1"), block(7, "C1"), block(1, "K1"), block(5, "skip")}))
        .attr(0x03F20001, 11610, V::u8(2))
        .attr(0x03F20001, 11611, V::u8(3))
        .object(0x03F20002, kClassCalibration, kContainerCalibration)
        .attr(0x03F20002, 178, V::u8(2))
        .attr(0x03F20002, 11609, V::rec({V::u32(8192), V::u8(0)}))
        .attr(0x03F20002, 180, calibrated)
        .attr(0x03F20002, 11613, V::list8({block(9, "Y2"), block(1, "K2")}))
        .attr(0x03F20002, 11610, V::u8(5))
        .attr(0x03F20002, 11611, V::u8(0))
        .attr(0x03F20002, 11614, V::list8({block(9, "y2"), block(8, "m2"), block(7, "c2"), block(1, "k2")}));
}

}  // namespace

DeviceBuilder profileV1() {
    DeviceBuilder builder;
    builder.version(1).model("SimPrinter-1").ip("192.0.2.11").port("USB001");
    AddObjects(builder, ProfileV1Values());
    AddConfigurationV1(builder);
    AddListsV1(builder);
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
    AddMethodsV2(builder);
    AddTablesV2(builder);
    AddCalibrationV2(builder);
    // Two file boxes, the second with a password.
    builder.fileBox(4101, 1, "Scans", std::nullopt).fileBox(4102, 2, "Private", 1234);
    // The settings a host changes: the pre-information and the media list number it keeps; one card
    // user, 42 with the password 1234, whose card reads "00000042"; the head cleaning of black, cyan,
    // magenta and yellow.
    builder.method(72001, 16394, methods::preInfo())
        .method(kClassPrinter, 16400, methods::storedByte())
        .user(42, 1234, true)
        .method(kClassDevice, 14849, methods::cardUsers({{"00000042", 42}}))
        .attr(kClassPrinter, 2132,
              V::rec({V::u8(1), V::text(0, "Head"), V::u8(1), V::bytes(std::string("\x01\x07\x08\x09", 4))}));
    builder.log(kJobLog, kProfileLogCapacity).log(kServiceLog, kProfileLogCapacity).events(kClassLogs, {kEventLog});
    return builder;
}

std::vector<DeviceBuilder> builtInNetwork() { return {profileV1(), profileV2()}; }

}  // namespace devsim
