// The stand-in's requests over several objects: Get2's capacity rules, ListHandleAttributes by packet
// size and ListObjectAttributes paged by its own packet size, with the wire sizes behind dataLength.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DevsimFixture.h"

namespace {

using devsim::Op;
namespace V = devsim::V;

const uint32_t kControl[2] = {0, 0};
// A class of the test's own, so that no object of the profiles is listed with it.
constexpr uint32_t kClassObjects = 1099;
constexpr uint16_t kType = 178;    // u8: wire size 4 + 1
constexpr uint16_t kCounter = 180; // u64: wire size 4 + 8
// No object added here is given this id, so asking for it alone finds no attribute on objects that
// do exist.
constexpr uint16_t kAbsent = 555;
// An object with both attributes: 6 + 5 + 12.
constexpr uint32_t kObjectWire = 23;

class XdmrObjectsTest : public DevsimFixture {
protected:
    // A version-2 device with objects 7001 to 7004 (in the calibration container); 7003 lacks the counter.
    devsim::Device& addDevice(devsim::DeviceBuilder builder = devsim::profileV2()) {
        for (uint32_t handle = 7001; handle <= 7004; ++handle) {
            builder.object(handle, kClassObjects, 2013).attr(handle, kType, V::u8(handle % 10));
            if (handle != 7003) {
                builder.attr(handle, kCounter, V::u64(handle * 1000));
            }
        }
        devsim::Device& device = net().add(builder);
        startClient();
        binding_ = bindDirect(ipProtocolAddress(builder.spec().version == 1 ? "192.0.2.11" : "192.0.2.12"));
        return device;
    }

    // Only the kind is set: a synchronous call hands its result back through the answer parameter,
    // so callback and context stay null.
    static XDMR_REPLY_TARGET syncTarget() {
        XDMR_REPLY_TARGET target{};
        target.kind = XDMR_REPLY_TARGET_KIND;
        return target;
    }

    // The handles of an object answer and each object's attribute ids.
    static std::vector<std::vector<uint16_t>> idsOf(const XDMR_OBJECT* objects, uint16_t count,
                                                    std::vector<uint32_t>& handles) {
        // Found handles are appended to the caller's vector without clearing it, so pass an empty
        // one. A null object array gives an empty result whatever the count says, which lets
        // failed answers go through here too.
        std::vector<std::vector<uint16_t>> ids;
        for (uint16_t i = 0; objects && i < count; ++i) {
            handles.push_back(objects[i].handle);
            ids.emplace_back();
            for (uint16_t a = 0; a < objects[i].attributeCount; ++a) {
                ids.back().push_back(objects[i].attributes[a].id);
            }
        }
        return ids;
    }

    // Stays 0 until addDevice() has run.
    uint64_t binding_ = 0;
};

// Walks a table of requests over one device. Since the rows share that device, an injected fault
// has to be used up by the one call after it, or the next row would fail.
TEST_F(XdmrObjectsTest, Get2AnswersByCapacityInItsOrder) {
    devsim::Device& device = addDevice();
    // One request and its outcome. An empty fault means the device answers by its own rules, and
    // an empty answered list means that no data may be attached.
    struct Case {
        const char* name;
        std::vector<uint32_t> objects;
        std::vector<uint16_t> ids;
        uint16_t maxSize;
        std::function<void()> fault;
        XDMR_STATUS status;
        std::vector<uint32_t> answered;
        uint32_t dataLength;
    };
    // With both attributes an object takes 23 bytes, so a size of 23 admits exactly one object and
    // 22 admits none. Object 7003 has no counter and takes 6 + 5 = 11, which makes 11 + 23 = 34
    // with 7004 and turns the status to XDMR_PARTIAL although both objects are answered. The lying
    // length reports 11 - 3 = 8 while the object itself arrives whole, and ignoring a size of 10
    // still yields all 46 bytes.
    const std::vector<Case> cases = {
        {"all fit", {7001, 7002}, {kType, kCounter}, 492, {}, XDMR_OK, {7001, 7002}, 2 * kObjectWire},
        {"an unknown object", {7001, 9999}, {kType}, 492, {}, XDMR_BAD_ARGUMENT, {}, 0},
        {"no attribute present", {7001, 7002}, {kAbsent}, 492, {}, XDMR_UNKNOWN_ATTRIBUTE, {}, 0},
        {"the first does not fit", {7001, 7002}, {kType, kCounter}, kObjectWire - 1, {}, XDMR_GET2_TOO_LARGE, {}, 0},
        {"exactly the first fits", {7001, 7002}, {kType, kCounter}, kObjectWire, {}, XDMR_PARTIAL, {7001}, kObjectWire},
        {"an attribute missing", {7003, 7004}, {kType, kCounter}, 492, {}, XDMR_PARTIAL, {7003, 7004}, 6 + 5 + kObjectWire},
        {"33 without data", {7001}, {kType}, 492, [&] { device.on(Op::Get2).status(XDMR_PARTIAL); }, XDMR_PARTIAL, {}, 0},
        {"5 injected", {7001}, {kType}, 492, [&] { device.on(Op::Get2).status(XDMR_TOO_LARGE); }, XDMR_TOO_LARGE, {}, 0},
        {"11 injected", {7001}, {kType}, 492, [&] { device.on(Op::Get2).status(XDMR_BAD_ARGUMENT); }, XDMR_BAD_ARGUMENT, {}, 0},
        {"33 with data", {7001}, {kType}, 492, [&] { device.on(Op::Get2).statusWithData(XDMR_PARTIAL); }, XDMR_PARTIAL, {7001}, 11},
        {"a length that lies", {7001}, {kType}, 492, [&] { device.on(Op::Get2).lieLength(devsim::Field::DataLength, -3); }, XDMR_OK, {7001}, 8},
        {"ignoring the size", {7001, 7002}, {kType, kCounter}, 10, [&] { device.on(Op::Get2).ignoreMaxSize(); }, XDMR_OK, {7001, 7002}, 2 * kObjectWire},
    };
    const XDMR_REPLY_TARGET target = syncTarget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows with {} hold an empty std::function, and calling one of those would throw.
        if (c.fault) {
            c.fault();
        }
        XDMR_GET2_REQUEST request{};
        // The request borrows the vectors of the row, which outlive the synchronous call.
        request.maxSize = c.maxSize;
        request.objectCount = static_cast<uint16_t>(c.objects.size());
        request.objects = c.objects.data();
        request.attributeCount = static_cast<uint16_t>(c.ids.size());
        request.ids = c.ids.data();
        // A fresh answer for each row, so nothing from the row before can pass for this one's
        // result.
        XDMR_GET2_ANSWER answer{};
        EXPECT_EQ(XDMR_Get2(XDMR_MODE_SYNC, &target, binding_, kControl, &request, &answer), c.status);
        std::vector<uint32_t> handles;
        idsOf(answer.objects, answer.objectCount, handles);
        EXPECT_EQ(handles, c.answered);
        EXPECT_EQ(answer.dataLength, c.dataLength);
        // Has to be read before the free below. Two answered objects still count as one arena, so
        // a single XDMR_FreeMemory on the object array gives back the whole tree.
        EXPECT_EQ(net().counters().arenas, c.answered.empty() ? 0 : 1);
        // Also runs for the rows without data, where there is nothing to give back and the call
        // must still return XDMR_OK.
        EXPECT_EQ(XDMR_FreeMemory(answer.objects), XDMR_OK);
        const auto logged = log().last(Op::Get2);
        // Stops the test here if nothing was logged, as the lines below dereference the optional.
        ASSERT_TRUE(logged.has_value());
        EXPECT_EQ(logged->maxSize, c.maxSize) << "the request's size is taken as it stands";
        EXPECT_EQ(logged->handles, c.objects);
        EXPECT_EQ(logged->attributes, c.ids);
    }
}

TEST_F(XdmrObjectsTest, Get2TreesCarryTheValuesAndFailuresAttachNothing) {
    addDevice();
    const std::vector<uint32_t> objects = {7003, 7004};
    // The reverse of the order in which addDevice() sets the attributes, so the check below can
    // tell request order from device order.
    const std::vector<uint16_t> ids = {kCounter, kType};
    XDMR_GET2_REQUEST request{};
    request.maxSize = 492;
    request.objectCount = 2;
    request.objects = objects.data();
    request.attributeCount = 2;
    request.ids = ids.data();
    const XDMR_REPLY_TARGET target = syncTarget();
    XDMR_GET2_ANSWER answer{};
    // An ASSERT, because the checks below index objects[1]. The status is XDMR_PARTIAL since 7003
    // lacks the counter.
    ASSERT_EQ(XDMR_Get2(XDMR_MODE_SYNC, &target, binding_, kControl, &request, &answer), XDMR_PARTIAL);
    std::vector<uint32_t> handles;
    EXPECT_EQ(idsOf(answer.objects, answer.objectCount, handles),
              (std::vector<std::vector<uint16_t>>{{kType}, {kCounter, kType}}))
        << "each object with the attributes it has, in request order";
    EXPECT_EQ(answer.objects[1].attributes[0].u.uint, 7004000u);
    EXPECT_EQ(answer.objects[1].attributes[1].u.uint, 4u);
    EXPECT_EQ(XDMR_FreeMemory(answer.objects), XDMR_OK);

    // Makes the first allocation fail. The answer is deliberately not reset: it still holds the
    // pointer freed above, so finding null afterwards shows that the failing call cleared it.
    net().failAlloc(1);
    EXPECT_EQ(XDMR_Get2(XDMR_MODE_SYNC, &target, binding_, kControl, &request, &answer), XDMR_NO_MEMORY);
    EXPECT_EQ(answer.objects, nullptr);
    // The count stays at 2 while the array is null, and that mismatch is refused as a bad
    // argument.
    request.objects = nullptr;
    EXPECT_EQ(XDMR_Get2(XDMR_MODE_SYNC, &target, binding_, kControl, &request, &answer), XDMR_BAD_ARGUMENT);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

// The request is well formed and names an object the device has, so the version 1 profile is the
// one thing left that can cause the refusal.
TEST_F(XdmrObjectsTest, Get2IsAVersion2Operation) {
    addDevice(devsim::profileV1());
    const uint32_t object = 7001;
    const uint16_t id = kType;
    XDMR_GET2_REQUEST request{};
    request.maxSize = 492;
    request.objectCount = 1;
    request.objects = &object;
    request.attributeCount = 1;
    request.ids = &id;
    const XDMR_REPLY_TARGET target = syncTarget();
    XDMR_GET2_ANSWER answer{};
    EXPECT_EQ(XDMR_Get2(XDMR_MODE_SYNC, &target, binding_, kControl, &request, &answer), XDMR_NOT_SUPPORTED);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

class ListHandleAttributesTest : public XdmrObjectsTest {
protected:
    // Sends one request and replaces answered with the handles that came back. The object tree is
    // freed before returning, so callers may read the counts and dataLength from answer but must
    // not follow answer.objects.
    XDMR_STATUS list(uint64_t binding, const std::vector<uint32_t>& handles, const std::vector<uint16_t>& ids,
                     std::vector<uint32_t>& answered, XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER& answer) {
        XDMR_LIST_HANDLE_ATTRIBUTES_REQUEST request{};
        request.handleCount = static_cast<uint16_t>(handles.size());
        request.handles = handles.data();
        request.attributeCount = static_cast<uint16_t>(ids.size());
        request.ids = ids.data();
        const XDMR_REPLY_TARGET target = syncTarget();
        answer = XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER{};
        const XDMR_STATUS status = XDMR_ListHandleAttributes(XDMR_MODE_SYNC, &target, binding, kControl, &request, &answer);
        // Cleared here because idsOf() only appends, and the tests reuse one vector over several
        // calls.
        answered.clear();
        idsOf(answer.objects, answer.objectCount, answered);
        EXPECT_EQ(XDMR_FreeMemory(answer.objects), XDMR_OK);
        return status;
    }
};

TEST_F(ListHandleAttributesTest, ObjectsFitThePacketOfTheBindingAndMissingHandlesAreLeftOut) {
    // 40 objects of 23 wire bytes: 20 fit 480 bytes, all 40 fit 1024.
    devsim::DeviceBuilder builder = devsim::profileV2();
    std::vector<uint32_t> many;
    for (uint32_t handle = 8001; handle <= 8040; ++handle) {
        builder.object(handle, kClassObjects).attr(handle, kType, V::u8(1)).attr(handle, kCounter, V::u64(2));
        many.push_back(handle);
    }
    addDevice(builder);
    std::vector<uint32_t> answered;
    XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER answer{};
    EXPECT_EQ(list(binding_, many, {kType, kCounter}, answered, answer), XDMR_MORE);
    EXPECT_EQ(answered, std::vector<uint32_t>(many.begin(), many.begin() + 20)) << "480 bytes over IP";
    EXPECT_EQ(answer.attributesPerObject, 2);
    EXPECT_EQ(answer.dataLength, 20 * kObjectWire);

    XDMR_ADDRESS port{};
    port.bytes[0] = XDMR_ADDR_USB;
    port.bytes[XDMR_ADDRESS_PORT_MARK_OFFSET] = 1;
    std::memcpy(port.bytes + XDMR_ADDRESS_PORT_NAME_OFFSET, "USB002", 6);
    port.bytes[XDMR_ADDRESS_USB_END_OFFSET] = 0x20;
    const uint64_t local = bindDirect(port);
    ASSERT_NE(local, 0u);
    EXPECT_EQ(list(local, many, {kType, kCounter}, answered, answer), XDMR_OK) << "1024 bytes over a local port";
    EXPECT_EQ(answered.size(), 40u);

    EXPECT_EQ(list(binding_, {9998, 7003, 9999, 7001}, {kCounter}, answered, answer), XDMR_OK);
    EXPECT_EQ(answered, (std::vector<uint32_t>{7003, 7001})) << "handles that do not exist are left out";
    EXPECT_EQ(list(binding_, {9998, 9999}, {kType}, answered, answer), XDMR_NO_SUCH_OBJECT);
    EXPECT_EQ(list(binding_, {}, {kType}, answered, answer), XDMR_NO_SUCH_OBJECT);
    EXPECT_EQ(answer.objectCount, 0);
    EXPECT_EQ(XDMR_Unbind(local), XDMR_OK);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

TEST_F(ListHandleAttributesTest, AFirstObjectLargerThanThePacketIsStillAnswered) {
    devsim::DeviceBuilder builder = devsim::profileV2();
    builder.object(8100, kClassObjects).attr(8100, 11608, V::bytes(std::string(250, 'x')))
        .attr(8100, 11609, V::bytes(std::string(250, 'y')));
    devsim::Device& device = addDevice(builder);
    std::vector<uint32_t> answered;
    XDMR_LIST_HANDLE_ATTRIBUTES_ANSWER answer{};
    EXPECT_EQ(list(binding_, {8100, 7001}, {11608, 11609, kType}, answered, answer), XDMR_MORE);
    EXPECT_EQ(answered, (std::vector<uint32_t>{8100}));
    EXPECT_EQ(answer.dataLength, 6u + 2 * (4 + 251));
    // A failure after the data was made gives it back: the counters at tear-down show it.
    device.on(Op::ListHandleAttributes).statusWithData(16001);
    EXPECT_EQ(list(binding_, {7001}, {kType}, answered, answer), 16001);
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(net().counters().arenas, 0);
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
}

class ListObjectAttributesTest : public XdmrObjectsTest {
protected:
    XDMR_STATUS list(uint16_t packetSize, uint16_t continuation, uint16_t state, std::vector<uint32_t>& objects,
                     XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER& answer, std::vector<uint16_t> ids = {kType, kCounter}) {
        XDMR_LIST_OBJECT_ATTRIBUTES_REQUEST request{};
        request.cls = kClassObjects;
        request.packetSize = packetSize;
        request.continuation = continuation;
        request.state = state;
        request.attributesPerObject = static_cast<uint16_t>(ids.size());
        request.ids = ids.data();
        const XDMR_REPLY_TARGET target = syncTarget();
        answer = XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER{};
        const XDMR_STATUS status = XDMR_ListObjectAttributes(XDMR_MODE_SYNC, &target, binding_, kControl, &request, &answer);
        objects.clear();
        for (uint16_t i = 0; answer.values && i < answer.valueCount; ++i) {
            objects.push_back(answer.values[i].object);
        }
        EXPECT_EQ(XDMR_FreeMemory(answer.values), XDMR_OK);
        return status;
    }
};

// A page of 60 takes 25 + 25 + 9 = 59 bytes, and adding 7004 would make 84, so that object moves
// whole to the second page instead of being split.
TEST_F(ListObjectAttributesTest, PagesWholeObjectsAndKeepsTheListingOpenUntilTheEnd) {
    devsim::Device& device = addDevice();
    // An object with both values takes 2 tags + 5 + 12 = 25 bytes; 7003 has one value (9 bytes).
    std::vector<uint32_t> objects;
    XDMR_LIST_OBJECT_ATTRIBUTES_ANSWER answer{};
    // Continuation 0 with state 1 opens a listing, and the answer names it with a nonzero
    // continuation.
    ASSERT_EQ(list(60, 0, 1, objects, answer), XDMR_MORE);
    EXPECT_EQ(objects, (std::vector<uint32_t>{7001, 7001, 7002, 7002, 7003}));
    EXPECT_EQ(answer.dataLength, 25u + 25 + 9);
    EXPECT_EQ(answer.state, 1);
    EXPECT_NE(answer.continuation, 0);
    EXPECT_EQ(device.openListings(), 1u);
    // Copied because the next call overwrites answer, while the number is needed again to show
    // that the closed listing is gone.
    const uint16_t continuation = answer.continuation;
    ASSERT_EQ(list(60, continuation, 3, objects, answer), XDMR_OK);
    EXPECT_EQ(objects, (std::vector<uint32_t>{7004, 7004}));
    EXPECT_EQ(answer.continuation, 0);
    EXPECT_EQ(device.openListings(), 0u) << "completion closes the listing";
    EXPECT_EQ(list(60, continuation, 3, objects, answer), XDMR_BAD_ARGUMENT) << "a closed listing is unknown";

    ASSERT_EQ(list(60, 0, 1, objects, answer), XDMR_MORE);
    // State 4 ends a listing before its last page and returns no values.
    EXPECT_EQ(list(60, answer.continuation, 4, objects, answer), XDMR_OK);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(device.openListings(), 0u) << "state 4 closes it";

    // Left open on purpose: the calls below overwrite its continuation, so only the Unbind at the
    // end can close it.
    ASSERT_EQ(list(60, 0, 1, objects, answer), XDMR_MORE);
    // The first object needs 25 bytes and 20 are offered. Here that is an error, whereas
    // ListHandleAttributes answers an oversized first object.
    EXPECT_EQ(list(20, 0, 1, objects, answer), XDMR_TOO_LARGE) << "the first object alone is larger";
    EXPECT_EQ(list(60, 0, 1, objects, answer, {}), XDMR_BAD_ARGUMENT) << "no attributes per object";
    EXPECT_EQ(XDMR_Unbind(binding_), XDMR_OK);
    EXPECT_EQ(device.openListings(), 0u) << "Unbind closes the open listing";
}

}  // namespace
