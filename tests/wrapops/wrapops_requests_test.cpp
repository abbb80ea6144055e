// The wrapper's operations with their own handling, end to end against the simulated devices: methods
// in device form both ways, Set and Set2 with their conversions, ListAttributes in Glue with the size
// check, Echo, Reserve by bound type, and DeleteFiles with a result count the data does not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "WrapOpsFixture.h"
#include "WrapXdmr/XdmrWrapUtil.h"
#include "platform/module.h"

namespace {

using devsim::Op;
using Bytes = std::vector<uint8_t>;

// The helpers build the request structs and leave the answer's block to the test, which gives it
// back with xdmrWrapFree. Methods and sets go by binding, listing goes by session, since the
// session's address type also decides the packet size.
class WrapOpsRequestTest : public WrapOpsFixture {
protected:
    XdmrStatus execute(uint64_t binding, uint32_t object, uint16_t method, const Bytes& params,
                       XdmrWrapMethodAnswer& answer) {
        const XdmrWrapMethodRequest request{object, method, params.empty() ? nullptr : params.data(),
                                            static_cast<uint16_t>(params.size())};
        return xdmrWrapExecuteMethod(binding, control_, &request, &answer);
    }
    XdmrStatus set(uint64_t binding, uint32_t object, uint16_t id, const Bytes& value) {
        const XdmrWrapSetRequest request{object, id, value.data(), 0, static_cast<uint16_t>(value.size())};
        XdmrWrapAttributeAnswer answer{};
        return xdmrWrapSet(binding, control_, &request, &answer);
    }
    XdmrStatus list(const Session& session, uint32_t object, const std::vector<uint16_t>& ids,
                    XdmrWrapListAttributesAnswer& answer) {
        XdmrWrapListAttributesRequest request{0, 0, 1, object, static_cast<uint16_t>(ids.size()), ids.data()};
        return xdmrWrapListAttributes(session.get(), control_, &request, &answer);
    }
};

// One row gives both sides of a conversion: glue is what the host passes, deviceReceives what must
// arrive. An empty deviceReceives doubles as the claim that the wrapper refused before sending.
struct MethodCase {
    const char* name;
    uint16_t method;
    Bytes glue;
    XdmrStatus status;
    Bytes deviceReceives;  // the parameters in device form; empty: nothing sent
    uint8_t kind;          // 104: the block's kind
};

TEST_F(WrapOpsRequestTest, MethodParametersReachTheDeviceInDeviceForm) {
    Bytes preInfo(23);
    for (size_t i = 0; i < preInfo.size(); ++i) {
        preInfo[i] = static_cast<uint8_t>(i + 1);
    }
    // The swaps show the fields: bytes 1 to 4 reversed, 5 to 7 alone, 8 and 9 swapped, 10 to 13
    // and 14 to 17 reversed, 18 and 19 alone, 20 and 21 swapped, 22 and 23 alone. Reversing the
    // whole buffer, or one field too many, would fail here.
    Bytes preInfoDevice = {4, 3, 2, 1, 5, 6, 7, 9, 8, 13, 12, 11, 10, 17, 16, 15, 14, 18, 19, 21, 20, 22, 23};
    // The device form is longer than the Glue form: the 23 converted bytes are followed by 32 zero
    // bytes, 55 in all.
    preInfoDevice.resize(55, 0);
    // For the paper amount, 1 2 3 4 turns into 4 3 2 1, 5 6 into 6 5, 7 8 into 8 7, and the single
    // 9 stays. Head cleaning starts with a kind and a text length: {2, 3, 'x', 'y', 'z'} sends
    // kind 2 apart from the three text bytes. With {2, 9, 'x'} the length claims nine bytes where
    // one follows, so the call ends before the device sees it.
    const std::vector<MethodCase> cases = {
        {"paper amount", 16391, {1, 2, 3, 4, 5, 6, 7, 8, 9}, kXdmrSuccess, {4, 3, 2, 1, 6, 5, 8, 7, 9}, 0},
        {"pre-information", 16394, preInfo, kXdmrSuccess, preInfoDevice, 0},
        {"head cleaning", 104, {2, 3, 'x', 'y', 'z'}, kXdmrSuccess, {'x', 'y', 'z'}, 2},
        {"test print", 103, {1}, kXdmrSuccess, {1}, 0},
        {"no conversion", 9999, {1, 2}, kXdmrMethodNotConvertible, {}, 0},
        {"head cleaning with a wrong length", 104, {2, 9, 'x'}, kXdmrNotStarted, {}, 0},
    };
    for (const MethodCase& c : cases) {
        // Without the clear, last() would find the previous row's request and a refused row would
        // look as if it had been sent.
        log().clear();
        XdmrWrapMethodAnswer answer{};
        EXPECT_EQ(execute(b1_, devsim::kClassPrinter, c.method, c.glue, answer), c.status) << c.name;
        const auto sent = log().last(Op::ExecuteMethod);
        ASSERT_EQ(sent.has_value(), !c.deviceReceives.empty()) << c.name;
        if (sent) {
            EXPECT_EQ(sent->bytes, c.deviceReceives) << c.name;
            EXPECT_EQ(sent->cls, c.kind) << c.name;
            EXPECT_EQ(answer.object, devsim::kClassPrinter) << c.name;
            EXPECT_EQ(answer.method, c.method) << c.name;
        }
        xdmrWrapFree(answer.block);
    }
    // The device stored the paper amount in its own byte order.
    EXPECT_EQ(v1_->state().stored(devsim::kClassPrinter, 16391), (Bytes{4, 3, 2, 1, 6, 5, 8, 7, 9}));
}

TEST_F(WrapOpsRequestTest, MethodResultsComeBackLittleEndianOrUnchanged) {
    XdmrWrapMethodAnswer answer{};
    ASSERT_EQ(execute(b1_, devsim::kClassPrinter, 16391, {1, 2, 3, 4, 5, 6, 7, 8, 9}, answer), kXdmrSuccess);
    EXPECT_EQ(bytesOf(answer.read, answer.length), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(answer.read, answer.block);
    xdmrWrapFree(answer.block);

    // The numbered-item query is little-endian on the device: its result is copied as it is.
    Bytes query(32, 0);
    const uint32_t words[8] = {700, 0, 20, 1, 1, 0, 0, 0};
    for (size_t i = 0; i < 8; ++i) {
        platform::StoreU32LE(query.data(), i * 4, words[i]);
    }
    ASSERT_EQ(execute(b1_, devsim::kClassPrinter, 8211, query, answer), kXdmrSuccess);
    ASSERT_EQ(answer.length, 27);
    EXPECT_EQ(platform::LoadU32LE(answer.read, 8), 0u);
    EXPECT_EQ(platform::LoadU32LE(answer.read, 12), 0u) << "the item status";
    EXPECT_EQ(platform::LoadU32LE(answer.read, 16), 9u) << "the value word";
    EXPECT_EQ(platform::LoadU32LE(answer.read, 20), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.read) + 24, 3), "SIM");
    xdmrWrapFree(answer.block);

    // A result whose count does not fit its length stays as the device gave it.
    v1_->on(Op::ExecuteMethod).method(16391).answer({1, 2, 3});
    ASSERT_EQ(execute(b1_, devsim::kClassPrinter, 16391, {}, answer), kXdmrSuccess);
    EXPECT_EQ(bytesOf(answer.read, answer.length), (Bytes{1, 2, 3}));
    xdmrWrapFree(answer.block);

    // A method the object does not have: the device's 14, and nothing kept.
    EXPECT_EQ(execute(b1_, devsim::kClassDevice, 16391, {1, 2, 3, 4, 5, 6, 7, 8, 9}, answer), kXdmrMethodNotConvertible);
    EXPECT_EQ(answer.block, nullptr);
}

TEST_F(WrapOpsRequestTest, ASetTextIsReadBackAndRefusedValuesSendNothing) {
    ASSERT_EQ(set(b1_, devsim::kClassDevice, 1017, glueText("Room 7", 3)), kXdmrSuccess);
    const Session session(b1_, XDMR_ADDR_IP);
    XdmrWrapListAttributesAnswer answer{};
    // 1017 is 0x03F9, so the id comes as F9 03. The length that follows the code is two bytes with
    // the high one first, 0 6, unlike the id.
    ASSERT_EQ(list(session, devsim::kClassDevice, {1017}, answer), kXdmrSuccess);
    // Id 1017 little-endian, then code 3, length 6 and the text.
    EXPECT_EQ(bytesOf(answer.read, answer.length), (Bytes{0xF9, 0x03, 3, 0, 6, 'R', 'o', 'o', 'm', ' ', '7'}));
    xdmrWrapFree(answer.block);

    struct Refused {
        const char* name;
        uint16_t id;
        Bytes value;
        XdmrStatus status;
        bool sent;
    };
    // The last value reads as code 0 and length 9 with only one text byte behind it, so copying by
    // the length would run past the value.
    const Refused cases[] = {
        {"a text the device does not let the host set", 4, glueText("x"), XDMR_DENIED, true},
        {"an attribute that is no text parameter", 115, {1}, kXdmrNotConvertible, false},
        {"a length that does not match", 1017, {0, 0, 9, 'a'}, kXdmrNotStarted, false},
    };
    for (const Refused& c : cases) {
        log().clear();
        EXPECT_EQ(set(b1_, devsim::kClassDevice, c.id, c.value), c.status) << c.name;
        EXPECT_EQ(log().count(Op::Set), c.sent ? 1u : 0u) << c.name;
    }
}

TEST_F(WrapOpsRequestTest, Set2OnABoxWithAPasswordNeedsItAsExtraBytes) {
    const Bytes name = glueText("Renamed");
    uint8_t password[4];
    platform::StoreU32LE(password, 0, kBoxPassword);
    XdmrWrapSet2Request request{0, 0, nullptr, kBox, 10601, name.data(), 0, static_cast<uint16_t>(name.size())};
    XdmrWrapAttributeAnswer answer{};
    EXPECT_EQ(xdmrWrapSet2(b2_, control_, &request, &answer), XDMR_REFUSED);
    // flags and extraLength announce four extra bytes while extra is still null. The wrapper must
    // catch this itself, because there is nothing to read behind the pointer.
    request.flags = 1;
    request.extraLength = 4;
    EXPECT_EQ(xdmrWrapSet2(b2_, control_, &request, &answer), kXdmrBadArgument) << "a count without bytes";
    request.extra = password;
    ASSERT_EQ(xdmrWrapSet2(b2_, control_, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(answer.object, kBox);
    EXPECT_EQ(answer.attribute, 10601);
    EXPECT_EQ(v2_->attribute(kBox, 10601)->bytes, "Renamed");
    // Two of the three calls got as far as the device: the refused one and the successful one. The
    // call with a null extra sent nothing.
    EXPECT_EQ(log().count(Op::Set2), 2u);
}

TEST_F(WrapOpsRequestTest, ListAttributesAnswersThoseTheObjectHasInGlue) {
    const Session session(b1_, XDMR_ADDR_IP);
    XdmrWrapListAttributesAnswer answer{};
    // Unknown ids alone are an error, but known ids beside them turn the call into a success that
    // leaves the unknown ones out: 115, 4242 and 1056 give a count of 2.
    EXPECT_EQ(list(session, devsim::kClassDevice, {4242, 4243}, answer), XDMR_UNKNOWN_ATTRIBUTE);
    EXPECT_EQ(answer.block, nullptr);
    ASSERT_EQ(list(session, devsim::kClassDevice, {115, 4242, 1056}, answer), kXdmrSuccess);
    EXPECT_EQ(answer.attributeCount, 2);
    EXPECT_EQ(answer.object, devsim::kClassDevice);
    const std::string model = "SimPrinter-1";
    // 115 0 is the first id and 4 its one-byte value. 0x20 0x04 is 1056, then comes text code 0
    // and the length 0 12, high byte first, for the twelve characters appended below.
    Bytes expected = {115, 0, 4, 0x20, 0x04, 0, 0, static_cast<uint8_t>(model.size())};
    expected.insert(expected.end(), model.begin(), model.end());
    EXPECT_EQ(bytesOf(answer.read, answer.length), expected);
    xdmrWrapFree(answer.block);
    // The request carried the binding's packet size: 480 over IP, 1024 for a local port.
    EXPECT_EQ(log().last(Op::ListAttributes)->maxSize, 480);
    const Session local(b1_, XDMR_ADDR_USB);
    ASSERT_EQ(list(local, devsim::kClassDevice, {115}, answer), kXdmrSuccess);
    EXPECT_EQ(log().last(Op::ListAttributes)->maxSize, 1024);
    xdmrWrapFree(answer.block);
}

TEST_F(WrapOpsRequestTest, ListAttributesOverTheCheckSizeIsLoggedAndCopiesNothing) {
    TempFolder folder;
    const std::string host = folder.File("host.exe");
    // The settings and the log are looked for beside the host executable, so the path is moved to
    // the temporary folder and the ini file written before xdmrLogSwitch takes them up.
    platform::SetHostExecutablePathForTest(host.c_str());
    WriteTextFile(folder.File("PXdmr.ini"), "[Log]\nLog=1\n");
    xdmrLogSwitch();
    std::vector<devsim::Value> words;
    // 200 values of four bytes make 800 bytes. The log line below reports 806, these 800 and 6
    // more, well over the limit of 512.
    for (uint32_t i = 0; i < 200; ++i) {
        words.push_back(devsim::V::u32(i));
    }
    devsim::Device& device = net().add(devsim::profileV1().noAddresses().ip("192.0.2.21").attr(
        devsim::kClassDevice, 2018, devsim::V::list16(words)));
    const uint64_t binding = wrapBind(ipAddress("192.0.2.21"));
    const Session session(binding, XDMR_ADDR_IP);
    XdmrWrapListAttributesAnswer answer{};
    // The device refuses an entry larger than the request's size itself.
    EXPECT_EQ(list(session, devsim::kClassDevice, {2018}, answer), XDMR_TOO_LARGE);
    device.on(Op::ListAttributes).ignoreMaxSize();
    EXPECT_EQ(list(session, devsim::kClassDevice, {2018}, answer), kXdmrBufferOverSize);
    EXPECT_EQ(answer.block, nullptr);
    EXPECT_EQ(answer.attributeCount, 0);
    const std::vector<std::string> lines = ReadLines(folder.File("PXdmr.Log"));
    // One line for two failed calls: the device's refusal is not logged, only the wrapper's own
    // check is.
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected =
        "********** Buffer Over Size:806 <CheckSize:512 PacketSize:512> ********** XdmrWrapOps.cpp(";
    EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
    EXPECT_EQ(net().counters().arenas, 0);
    // Logging is switched again under an empty path, away from the temporary folder, before the
    // override is dropped; the log must not stay tied to a folder that goes away with this test.
    platform::SetHostExecutablePathForTest("");
    xdmrLogSwitch();
    platform::SetHostExecutablePathForTest(nullptr);
}

TEST_F(WrapOpsRequestTest, TheSizeCheckTakesTheSmallerOfCheckSizeAndPacketSize) {
    const Session session(b1_, XDMR_ADDR_IP);
    XdmrPluginHooks hooks = xdmrWrapPluginHooks(kXdmrPluginV2);
    hooks.packetSize = [](uint64_t) -> uint32_t { return 600; };
    xdmrWrapSetPluginHooks(kXdmrPluginV2, hooks);
    struct Case {
        uint32_t length;
        uint32_t checkSize;
        XdmrStatus v1;
        XdmrStatus v2;
    };
    // The limit itself passes: 512 of 512 succeeds, 513 does not. A check size of 0 sets no limit
    // of its own, so 2048 passes and 2049 fails in the first version, while the second is held to
    // the hook's 600 and refuses both. 700 against 4000 shows the same split: 600 is the smaller
    // number there.
    const Case cases[] = {
        {512, 512, kXdmrSuccess, kXdmrSuccess},        {513, 512, kXdmrBufferOverSize, kXdmrBufferOverSize},
        {2048, 0, kXdmrSuccess, kXdmrBufferOverSize},  {700, 4000, kXdmrSuccess, kXdmrBufferOverSize},
        {2049, 0, kXdmrBufferOverSize, kXdmrBufferOverSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xdmrWrapCheckBufferSize(session.get(), c.length, c.checkSize, "t", 1), c.v1) << c.length;
        EXPECT_EQ(xdmrWrapCheckBufferSizeV2(session.get(), c.length, c.checkSize, "t", 1), c.v2) << c.length;
    }
    EXPECT_EQ(xdmrWrapCheckBufferSize(nullptr, 1, 0, "t", 1), kXdmrBadArgument);
}

// first carries the answer's opening byte, or 0 when there is none; data is filled only when there
// is more than that byte. So the level 16 comes back in first with data null, while "yes" gives
// 'y' in first and all three bytes in data.
TEST_F(WrapOpsRequestTest, EchoCopiesOnlyAnswersLongerThanOneByte) {
    const std::string question(devsim::kVersion2Question);
    struct Case {
        const char* name;
        uint64_t binding;
        std::string data;
        std::optional<Bytes> fault;
        uint8_t first;
        std::string copy;
    };
    const Case cases[] = {
        {"empty echo: the protocol level alone", b1_, "", std::nullopt, 16, ""},
        {"the version-2 question", b2_, question, std::nullopt, 'y', "yes"},
        {"an answer without data", b2_, "", Bytes{}, 0, ""},
    };
    for (const Case& c : cases) {
        if (c.fault) {
            (c.binding == b1_ ? v1_ : v2_)->on(Op::Echo).answer(*c.fault);
        }
        const XdmrWrapEchoRequest request{reinterpret_cast<const uint8_t*>(c.data.data()),
                                          static_cast<uint32_t>(c.data.size())};
        XdmrWrapEchoAnswer answer{};
        ASSERT_EQ(xdmrWrapEcho(c.binding, control_, &request, &answer), kXdmrSuccess) << c.name;
        EXPECT_EQ(answer.first, c.first) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data), answer.data ? answer.length : 0), c.copy)
            << c.name;
        EXPECT_EQ(answer.data == nullptr, c.copy.empty()) << c.name;
        xdmrWrapFree(answer.data);
    }
}

TEST_F(WrapOpsRequestTest, ReserveAsksForTheTransportKindOfTheBoundAddress) {
    struct Case {
        uint16_t boundType;
        XdmrStatus status;
        uint8_t kind;  // the byte at 8 the device receives
    };
    const Case cases[] = {
        {XDMR_ADDR_IP, kXdmrSuccess, 1},       {XDMR_ADDR_IPX, kXdmrSuccess, 4},
        {XDMR_ADDR_PORT, kXdmrSuccess, 6},     {XDMR_ADDR_USB, kXdmrSuccess, 15},
        {XDMR_ADDR_IEEE1394_JOB, kXdmrSuccess, 16}, {XDMR_ADDR_IEEE1394, kXdmrSuccess, 17},
        {XDMR_ADDR_OTHER, kXdmrBadArgument, 0}, {XDMR_ADDR_IP_RESERVED, kXdmrBadArgument, 0},
    };
    for (const Case& c : cases) {
        log().clear();
        const Session session(b2_, c.boundType);
        XdmrWrapReserveRequest request{devsim::kClassReservation, 0, devsim::kClassReservation, 0};
        XdmrWrapReserveAnswer answer{};
        ASSERT_EQ(xdmrWrapReserve(session.get(), control_, &request, &answer), c.status) << c.boundType;
        if (c.status != kXdmrSuccess) {
            EXPECT_EQ(log().count(Op::Reserve), 0u) << c.boundType;
            continue;
        }
        // The wrapper writes the kind into the caller's request: the struct is built alike for all
        // rows, yet holds the row's kind afterwards.
        EXPECT_EQ(request.transportKind, c.kind);
        EXPECT_EQ(log().last(Op::Reserve)->state, c.kind);
        EXPECT_EQ(v2_->reservations(), 1u);
        // The answer as the client gave it: the channel's address at 8, released by Unreserve.
        XDMR_UNRESERVE_REQUEST release{answer.address};
        uint64_t released = 0;
        ASSERT_EQ(xdmrWrapUnreserve(b2_, control_, &release, &released), kXdmrSuccess) << c.boundType;
        // Each round has to give its channel back, or the next Reserve would be answered as busy.
        EXPECT_EQ(v2_->reservations(), 0u);
    }
    const Session session(b2_, XDMR_ADDR_IP);
    XdmrWrapReserveRequest request{devsim::kClassReservation, 0, devsim::kClassReservation, 0};
    XdmrWrapReserveAnswer answer{};
    // Here the null arguments give kXdmrNotStarted, not kXdmrBadArgument as an unsupported bound
    // type does. The bare session has a binding but a null first member and counts as missing too.
    XdmrWrapSession bare{nullptr, b2_};
    EXPECT_EQ(xdmrWrapReserve(nullptr, control_, &request, &answer), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapReserve(&bare, control_, &request, &answer), kXdmrNotStarted);
    EXPECT_EQ(xdmrWrapReserve(session.get(), control_, nullptr, &answer), kXdmrNotStarted);
    // A second reservation while the channel is held is the device's busy answer.
    ASSERT_EQ(xdmrWrapReserve(session.get(), control_, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(platform::LoadU16LE(answer.address.bytes, 0), XDMR_ADDR_IP_RESERVED);
    XdmrWrapReserveAnswer second{};
    EXPECT_EQ(xdmrWrapReserve(session.get(), control_, &request, &second), devsim::kReserveBusy);
    XDMR_UNRESERVE_REQUEST release{answer.address};
    uint64_t released = 0;
    EXPECT_EQ(xdmrWrapUnreserve(b2_, control_, &release, &released), kXdmrSuccess);
}

TEST_F(WrapOpsRequestTest, DeleteFilesHandsOnOnlyTheResultsItsDataHolds) {
    // One stored job and one id the device does not hold: the results are 1 and 8, failed is 1,
    // and two four-byte words make the length 8. The call as a whole still succeeds.
    const uint32_t stored[2] = {v2_->addStoredJob(kOpenBox, {}), 0x9999};
    XdmrWrapDeleteFilesRequest request{2, 0, stored};
    XdmrWrapDeleteFilesAnswer answer{};
    ASSERT_EQ(xdmrWrapDeleteFiles(b2_, control_, &request, &answer), kXdmrSuccess);
    EXPECT_EQ(answer.resultCount, 2);
    EXPECT_EQ(answer.failed, 1);
    ASSERT_EQ(answer.length, 8);
    EXPECT_EQ(platform::LoadU32LE(answer.read, 0), 1u);
    EXPECT_EQ(platform::LoadU32LE(answer.read, 4), 8u);
    xdmrWrapFree(answer.block);

    const uint32_t more[1] = {v2_->addStoredJob(kOpenBox, {})};
    request = XdmrWrapDeleteFilesRequest{1, 0, more};
    // One job gives one word, four bytes, yet the count now claims 3, which would need twelve. The
    // wrapper fails the whole call and clears the count of 2 left in answer from before.
    v2_->on(Op::DeleteFiles).lieLength(devsim::Field::Count, 3);
    EXPECT_EQ(xdmrWrapDeleteFiles(b2_, control_, &request, &answer), kXdmrBadArgument);
    EXPECT_EQ(answer.block, nullptr);
    EXPECT_EQ(answer.resultCount, 0);

    // Moving stored jobs into a box with a password needs it as the second password.
    const uint32_t moved[1] = {v2_->addStoredJob(kOpenBox, {})};
    // password2 is not filled in yet. The refusal shows up as the file's own result while the call
    // returns success, so a caller has to look at the results and not just the status.
    XdmrWrapReplaceFilesRequest replace{1, kBox, 0, 1, moved};
    XdmrWrapReplaceFilesAnswer replaced{};
    ASSERT_EQ(xdmrWrapReplaceFiles(b2_, control_, &replace, &replaced), kXdmrSuccess);
    EXPECT_EQ(replaced.box, kBox);
    EXPECT_EQ(platform::LoadU32LE(replaced.read, 0), uint32_t{XDMR_REFUSED});
    xdmrWrapFree(replaced.block);
    replace.password2 = kBoxPassword;
    ASSERT_EQ(xdmrWrapReplaceFiles(b2_, control_, &replace, &replaced), kXdmrSuccess);
    EXPECT_EQ(replaced.failed, 0);
    xdmrWrapFree(replaced.block);
}

}  // namespace

namespace {

// Lengths in the answers have 16 bits. 70000 cut to that would be 4464, a plausible but wrong
// length, so the wrapper has to compare before it narrows.
TEST_F(WrapOpsRequestTest, AnAnswerLongerThanSixteenBitsGivesFiveAndCopiesNothing) {
    const Bytes huge(70000, 0x5A);
    v2_->on(Op::Echo).answer(huge);
    const XdmrWrapEchoRequest echo{nullptr, 0};
    XdmrWrapEchoAnswer echoed{};
    EXPECT_EQ(xdmrWrapEcho(b2_, control_, &echo, &echoed), kXdmrBufferOverSize);
    EXPECT_EQ(echoed.first, 0);
    EXPECT_EQ(echoed.data, nullptr);

    v1_->on(Op::ExecuteMethod).method(103).answer(huge);
    XdmrWrapMethodAnswer answer{};
    EXPECT_EQ(execute(b1_, devsim::kClassPrinter, 103, {1}, answer), kXdmrBufferOverSize);
    EXPECT_EQ(answer.block, nullptr);
    EXPECT_EQ(answer.object, 0u);
    EXPECT_EQ(net().counters().arenas, 0);
}

}  // namespace

namespace {

TEST_F(WrapOpsRequestTest, ListAttributesSizesItsBlockByItsOwnWritingNotByTheClientsLength) {
    const Session session(b1_, XDMR_ADDR_IP);
    // The honest answer is taken before the fault is set up, to serve as the yardstick for the
    // second call.
    XdmrWrapListAttributesAnswer honest{};
    ASSERT_EQ(list(session, devsim::kClassDevice, {1017, 1018, 1056}, honest), kXdmrSuccess);
    // The client understates its data length; the Glue form still comes out whole, inside its block.
    v1_->on(Op::ListAttributes).lieLength(devsim::Field::DataLength, -40);
    XdmrWrapListAttributesAnswer lied{};
    ASSERT_EQ(list(session, devsim::kClassDevice, {1017, 1018, 1056}, lied), kXdmrSuccess);
    EXPECT_EQ(lied.attributeCount, 3);
    // Equal bytes and length show that the client's figure, 40 too small, decided neither the
    // block's size nor the reported length.
    EXPECT_EQ(bytesOf(lied.read, lied.length), bytesOf(honest.read, honest.length));
    xdmrWrapFree(honest.block);
    xdmrWrapFree(lied.block);
}

}  // namespace
